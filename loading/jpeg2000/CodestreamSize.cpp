#include "loading/jpeg2000/CodestreamSize.h"

#include <span>
#include <vector>

namespace {

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint64_t be64(const std::uint8_t* p) { return std::uint64_t{be32(p)} << 32 | be32(p + 4); }

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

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

// The codestream itself: the stream, or the content of a JP2 file's "jp2c" box; none when the
// stream is neither or its boxes do not fit it.
std::optional<std::span<const std::uint8_t>> codestreamBytes(const std::uint8_t* stream, std::size_t size) {
    if (!stream)
        return std::nullopt;
    if (size >= 2 && stream[0] == 0xFF && stream[1] == 0x4F)
        return std::span(stream, size);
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
            return std::span(stream + at + header, static_cast<std::size_t>(boxBytes) - header);
        at += static_cast<std::size_t>(boxBytes);
    }
    return std::nullopt;
}

}  // namespace

std::optional<CodestreamSize> codestreamSize(const std::uint8_t* stream, std::size_t size) {
    const auto bytes = codestreamBytes(stream, size);
    return bytes ? sizeOfCodestream(bytes->data(), bytes->size()) : std::nullopt;
}

std::optional<TileParts> tileParts(const std::uint8_t* stream, std::size_t size) {
    const auto bytes = codestreamBytes(stream, size);
    const auto claimed = bytes ? sizeOfCodestream(bytes->data(), bytes->size()) : std::nullopt;
    // A tile-part takes at least its SOT marker segment and SOD: a grid of more tiles than
    // that leaves room for cannot be complete, however large it claims to be.
    constexpr std::size_t kSotBytes = 12, kSodBytes = 2;
    if (!claimed || claimed->tiles > bytes->size() / (kSotBytes + kSodBytes))
        return std::nullopt;
    const std::uint8_t* s = bytes->data();
    // DICOM pads a fragment to an even length: zeros after the end marker are no data.
    std::size_t end = bytes->size();
    while (end > 0 && s[end - 1] == 0)
        --end;
    if (end < 4 || s[end - 2] != 0xFF || s[end - 1] != 0xD9)
        return std::nullopt;
    const std::size_t eoc = end - 2;

    // The main header's marker segments, each a marker and a length that counts itself, up to
    // the first tile-part.
    std::size_t at = 2;
    while (true) {
        if (at + 4 > eoc || s[at] != 0xFF)
            return std::nullopt;
        if (s[at + 1] == 0x90)
            break;
        const std::uint16_t length = be16(s + at + 2);
        if (length < 2)
            return std::nullopt;
        at += 2 + std::size_t{length};
    }
    std::vector<bool> started(static_cast<std::size_t>(claimed->tiles), false);
    std::uint64_t tilesStarted = 0;
    TileParts parts;
    while (at < eoc) {
        if (eoc - at < kSotBytes + kSodBytes || s[at] != 0xFF || s[at + 1] != 0x90 || be16(s + at + 2) != 10)
            return std::nullopt;
        const std::uint16_t tile = be16(s + at + 4);
        const std::uint32_t length = be32(s + at + 6);
        const std::uint8_t part = s[at + 10];
        const std::uint8_t declaredParts = s[at + 11];
        // Psot 0: the last tile-part, up to the end marker.
        const std::size_t partBytes = length == 0 ? eoc - at : length;
        if (tile >= started.size() || partBytes < kSotBytes + kSodBytes || partBytes > eoc - at)
            return std::nullopt;
        if (declaredParts != 0 && part >= declaredParts)
            parts.countedAsDeclared = false;
        if (part == 0) {
            if (started[tile])
                return std::nullopt;
            started[tile] = true;
            ++tilesStarted;
        }
        at += partBytes;
    }
    if (tilesStarted != claimed->tiles)
        return std::nullopt;
    return parts;
}
