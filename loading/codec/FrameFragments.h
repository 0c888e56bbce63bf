#pragma once

#include <dcmtk/dcmdata/dctypes.h>
#include <dcmtk/ofstd/ofcond.h>

#include <cstddef>
#include <vector>

class DcmPixelSequence;

// One frame's compressed stream: where it lies in its one fragment, or joined from the
// fragments it spans. Not copyable: `data` may point into `joined`.
struct FrameStream {
    FrameStream() = default;
    FrameStream(const FrameStream&) = delete;
    FrameStream& operator=(const FrameStream&) = delete;

    const Uint8* data = nullptr;
    std::size_t size = 0;
    std::vector<Uint8> joined;
};

// Finds the stream of frame `frameNo` of `numberOfFrames` in encapsulated pixel data whose
// streams end with the marker 0xFFD9 (JPEG-LS's end of image, JPEG 2000's end of codestream).
// The frame starts at fragment `startFragment`, or where the offset table (else the markers)
// say when that is 0; `startFragment` is set to the first fragment after it. A single frame
// owns every fragment; with one fragment per frame each is a frame; otherwise a frame's last
// fragment ends with the marker, before the even-length pad byte, if any. An error when the
// frame's fragments cannot be found or read; an empty stream when they hold no bytes.
OFCondition findFrameStream(DcmPixelSequence& sequence, Uint32 numberOfFrames, Uint32 frameNo, Uint32& startFragment,
                            FrameStream& stream);
