#include "loading/jpeg2000/CodestreamSize.h"

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint64_t be64(const std::uint8_t* p) { return std::uint64_t{be32(p)} << 32 | be32(p + 4); }

// SOC, then SIZ: its length, capabilities, image end, image offset, tile size, tile offset.
constexpr std::size_t kSizBytes = 2 + 2 + 2 + 2 + 8 * 4;

std::optional<CodestreamSize> sizeOfCodestream(const std::uint8_t* s, std::size_t size) {
    if (size < kSizBytes || s[0] != 0xFF || s[1] != 0x4F || s[2] != 0xFF || s[3] != 0x51)
        return std::nullopt;
    const std::uint32_t xEnd = be32(s + 8), yEnd = be32(s + 12), x0 = be32(s + 16), y0 = be32(s + 20);
    const std::uint32_t tileWidth = be32(s + 24), tileHeight = be32(s + 28);
    const std::uint32_t tileX0 = be32(s + 32), tileY0 = be32(s + 36);
    // The first tile must hold the image's first sample, as the standard asks; otherwise the
    // tile grid could reach far beyond the image.
    if (xEnd <= x0 || yEnd <= y0 || tileWidth == 0 || tileHeight == 0 || tileX0 > x0 || tileY0 > y0 ||
        std::uint64_t{tileX0} + tileWidth <= x0 || std::uint64_t{tileY0} + tileHeight <= y0)
        return std::nullopt;
    const std::uint64_t across = (std::uint64_t{xEnd} - tileX0 + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (std::uint64_t{yEnd} - tileY0 + tileHeight - 1) / tileHeight;
    return CodestreamSize{xEnd - x0, yEnd - y0, across * down};
}

}  // namespace

std::optional<CodestreamSize> codestreamSize(const std::uint8_t* stream, std::size_t size) {
    if (!stream)
        return std::nullopt;
    if (size >= 2 && stream[0] == 0xFF && stream[1] == 0x4F)
        return sizeOfCodestream(stream, size);
    // A JP2 file: boxes of a length and a type, the codestream in "jp2c".
    std::size_t at = 0;
    while (size - at >= 8) {
        const std::uint32_t length = be32(stream + at);
        const bool codestream = stream[at + 4] == 'j' && stream[at + 5] == 'p' && stream[at + 6] == '2' &&
                                stream[at + 7] == 'c';
        std::size_t header = 8;
        std::uint64_t boxBytes = length;
        if (length == 1) {
            if (size - at < 16)
                return std::nullopt;
            boxBytes = be64(stream + at + 8);
            header = 16;
        } else if (length == 0) {
            boxBytes = size - at;
        }
        if (boxBytes < header || boxBytes > size - at)
            return std::nullopt;
        if (codestream)
            return sizeOfCodestream(stream + at + header, static_cast<std::size_t>(boxBytes) - header);
        at += static_cast<std::size_t>(boxBytes);
    }
    return std::nullopt;
}
