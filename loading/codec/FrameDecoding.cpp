/*
 * Decodes encapsulated DICOM frames with a per-frame decoder supplied by the caller.
 * decodeEveryFrame allocates one uncompressed buffer for all frames in the pixel element and fills
 * it frame by frame. It carries the fragment position from one frame to the next, so each search
 * starts where the last one ended. decodeOneFrame checks the frame number and buffer size, then
 * decodes a single frame. Both find a frame's stream with findFrameStream before decoding.
 */
#include "loading/codec/FrameDecoding.h"

#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcvrpobw.h>

#include <limits>

namespace {

OFCondition createUncompressedFrames(DcmPolymorphOBOW& pixels, const EncapsulatedImage& image, Uint8*& out) {
    const std::uint64_t total = frameBytes(image.geometry) * image.numberOfFrames;
    // A DICOM value length of 0xFFFFFFFF means undefined length, so the largest storable value is
    // one byte less.
    if (total > std::numeric_limits<Uint32>::max() - 1)
        return EC_CannotChangeRepresentation;
    // Sixteen-bit frames are allocated as words and handed back as bytes; the byte total halves
    // exactly because each sample is two bytes.
    if (image.geometry.bitsAllocated != 16)
        return pixels.createUint8Array(static_cast<Uint32>(total), out);
    Uint16* words = nullptr;
    const OFCondition status = pixels.createUint16Array(static_cast<Uint32>(total / 2), words);
    out = reinterpret_cast<Uint8*>(words);
    return status;
}

OFCondition decodeFrameAt(DcmPixelSequence& sequence, const EncapsulatedImage& image, Uint32 frameNo,
                          Uint32& startFragment, void* out, const FrameStreamDecoder& decode) {
    FrameStream stream;
    if (const OFCondition status = findFrameStream(sequence, image.numberOfFrames, frameNo, startFragment, stream);
        status.bad())
        return status;
    return decode(stream, out);
}

}  // namespace

OFCondition decodeEveryFrame(DcmPolymorphOBOW& pixels, DcmPixelSequence& sequence, const EncapsulatedImage& image,
                             const FrameStreamDecoder& decode) {
    Uint8* out = nullptr;
    if (const OFCondition status = createUncompressedFrames(pixels, image, out); status.bad())
        return status;
    const std::uint64_t frame = frameBytes(image.geometry);
    Uint32 startFragment = 0;
    // Frame f starts at f times the frame size; for example, frame 2 of 512 x 512 16-bit frames
    // starts at byte 1048576.
    for (Uint32 f = 0; f < image.numberOfFrames; ++f)
        if (const OFCondition status = decodeFrameAt(sequence, image, f, startFragment, out + f * frame, decode);
            status.bad())
            return status;
    return EC_Normal;
}

OFCondition decodeOneFrame(DcmPixelSequence& sequence, const EncapsulatedImage& image, Uint32 frameNo,
                           Uint32& startFragment, void* buffer, Uint32 bufferSize, const FrameStreamDecoder& decode) {
    if (frameNo >= image.numberOfFrames || frameBytes(image.geometry) > bufferSize)
        return EC_IllegalCall;
    return decodeFrameAt(sequence, image, frameNo, startFragment, buffer, decode);
}
