/*
 * Checks one RLE-compressed frame before it is decoded. It answers a message for the first fault
 * found, or an empty string when the frame holds enough data. rleFrameProblem reads the header's
 * segment count and offsets and compares the count with the image's. It then checks each segment's
 * byte range and runs decodedBytes over the segment, counting the bytes its PackBits runs would
 * give without writing any.
 */
#include "loading/dicom/RleFrame.h"

namespace {

constexpr std::size_t kHeaderBytes = 64;  // a segment count and fifteen offsets
constexpr std::uint32_t kMaxSegments = 15;

std::uint32_t littleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// The bytes a PackBits segment decodes to, up to `wanted`; fewer when it ends early or a
// literal run reaches past its end.
std::size_t decodedBytes(std::span<const std::uint8_t> segment, std::size_t wanted) {
    std::size_t out = 0;
    std::size_t i = 0;
    // Controls 0 to 127 copy control + 1 literal bytes, -1 to -127 repeat the next byte 1 -
    // control times (-3 gives 4), and -128 is skipped. Counting stops at wanted, so trailing
    // padding is ignored.
    while (out < wanted && i < segment.size()) {
        const auto control = static_cast<std::int8_t>(segment[i++]);
        if (control >= 0) {
            const std::size_t literal = static_cast<std::size_t>(control) + 1;
            if (segment.size() - i < literal)
                return out + (segment.size() - i);
            i += literal;
            out += literal;
        } else if (control != -128) {
            if (i == segment.size())
                return out;
            ++i;
            out += static_cast<std::size_t>(1 - control);
        }
    }
    return out;
}

}  // namespace

QString rleFrameProblem(std::span<const std::uint8_t> frame, std::uint32_t segments, std::size_t segmentBytes) {
    if (frame.size() < kHeaderBytes)
        return QStringLiteral("the header holds %1 of %2 bytes").arg(frame.size()).arg(kHeaderBytes);
    const std::uint32_t count = littleEndian32(frame.data());
    // A count above 15 is rejected because the header has room for only fifteen offsets.
    if (count != segments || count > kMaxSegments)
        return QStringLiteral("the header names %1 segments where the image has %2").arg(count).arg(segments);
    for (std::uint32_t s = 0; s < count; ++s) {
        const std::size_t begin = littleEndian32(frame.data() + 4 * (s + 1));
        // The last segment runs to the frame's end, and each earlier one ends where the next
        // begins. Offsets 64 and 1064 in a 2000-byte frame give the ranges 64–1064 and 1064–2000.
        const std::size_t end = s + 1 < count ? littleEndian32(frame.data() + 4 * (s + 2)) : frame.size();
        if (begin < kHeaderBytes || begin > end || end > frame.size())
            return QStringLiteral("segment %1 lies at bytes %2 to %3 of a frame of %4")
                .arg(s + 1)
                .arg(begin)
                .arg(end)
                .arg(frame.size());
        const std::size_t decoded = decodedBytes(frame.subspan(begin, end - begin), segmentBytes);
        if (decoded < segmentBytes)
            return QStringLiteral("segment %1 decodes to %2 of %3 bytes").arg(s + 1).arg(decoded).arg(segmentBytes);
    }
    return {};
}
