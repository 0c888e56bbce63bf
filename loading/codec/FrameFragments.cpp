/*
 * Locates one frame's compressed bytes among the fragments of encapsulated pixel data. It points
 * into a lone fragment, or copies the fragments a frame spans into one joined buffer.
 */
#include "loading/codec/FrameFragments.h"

#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcerror.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>

namespace {

bool endsWithEndMarker(const Uint8* data, Uint32 length) {
    const bool marker = length >= 2 && data[length - 2] == 0xFF && data[length - 1] == 0xD9;
    const bool padded = length >= 3 && data[length - 3] == 0xFF && data[length - 2] == 0xD9 && data[length - 1] == 0;
    return marker || padded;
}

}  // namespace

OFCondition findFrameStream(DcmPixelSequence& sequence, Uint32 numberOfFrames, Uint32 frameNo, Uint32& startFragment,
                            FrameStream& stream) {
    Uint32 fragment = startFragment;
    // A start of 0 means unknown: for several frames DCMTK determines the start, and a single
    // frame starts at fragment 1, after the offset table item.
    if (fragment == 0) {
        const Sint32 frames = static_cast<Sint32>(numberOfFrames);
        if (numberOfFrames > 1 && DcmCodec::determineStartFragment(frameNo, frames, &sequence, fragment).bad())
            return EC_CannotChangeRepresentation;
        if (numberOfFrames <= 1)
            fragment = 1;
    }
    const unsigned long count = sequence.card();
    // One item per frame plus the offset table item means each fragment is a whole frame.
    const bool fragmentPerFrame = count == numberOfFrames + 1ul;
    stream.data = nullptr;
    stream.size = 0;
    stream.joined.clear();
    for (; fragment < count; ++fragment) {
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        if (sequence.getItem(item, fragment).bad() || !item || item->getUint8Array(data).bad())
            return EC_CannotChangeRepresentation;
        const Uint32 length = data ? item->getLength() : 0;
        // The first non-empty fragment is used in place; only a second non-empty fragment makes
        // the stream copy into joined.
        if (!stream.data && length > 0) {
            stream.data = data;
            stream.size = length;
        } else if (length > 0) {
            if (stream.joined.empty())
                stream.joined.assign(stream.data, stream.data + stream.size);
            stream.joined.insert(stream.joined.end(), data, data + length);
            stream.data = stream.joined.data();
            stream.size = stream.joined.size();
        }
        // Stepping past the frame's last fragment before leaving makes startFragment the next
        // frame's start; a single frame never breaks and takes every fragment.
        if (numberOfFrames > 1 && (fragmentPerFrame || (length > 0 && endsWithEndMarker(data, length)))) {
            ++fragment;
            break;
        }
    }
    startFragment = fragment;
    return EC_Normal;
}
