#pragma once

#include "loading/codec/FrameFragments.h"
#include "loading/codec/FrameGeometry.h"

#include <functional>

class DcmPixelSequence;
class DcmPolymorphOBOW;

// Decodes one frame's stream into `out`, which holds frameBytes of the image's geometry.
using FrameStreamDecoder = std::function<OFCondition(const FrameStream& stream, void* out)>;

// What a codec's decode() does with every frame: makes `pixels` hold every frame of the
// image uncompressed (as words when 16 bits are allocated) and decodes the frames into it in
// order. An error when the frames together would not fit a DICOM value or cannot be
// allocated, or the first frame's that is not found or not decoded.
OFCondition decodeEveryFrame(DcmPolymorphOBOW& pixels, DcmPixelSequence& sequence, const EncapsulatedImage& image,
                             const FrameStreamDecoder& decode);

// What a codec's decodeFrame() does: decodes frame `frameNo` into `buffer`, its stream
// starting at fragment `startFragment` (0 when unknown), which is then set to the first
// fragment after it. EC_IllegalCall when the image has no such frame or the buffer is too
// small for it.
OFCondition decodeOneFrame(DcmPixelSequence& sequence, const EncapsulatedImage& image, Uint32 frameNo,
                           Uint32& startFragment, void* buffer, Uint32 bufferSize, const FrameStreamDecoder& decode);
