/*
 * Implements the checks shared by both JPEG 2000 libraries. streamFitsFrame reads the claimed size
 * and the tile-parts straight from the raw bytes, before any library allocates. headerMatches
 * compares what a library parsed from the main header against the data set's geometry.
 */
#include "loading/jpeg2000/J2KFrameChecks.h"

#include "loading/jpeg2000/CodestreamSize.h"

#include <algorithm>

bool streamFitsFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry) {
    // Before a library allocates for what the stream claims: the data set's size, no other.
    const std::optional<CodestreamSize> claimed = codestreamSize(stream, size);
    return claimed && claimed->width == geometry.columns && claimed->height == geometry.rows &&
           tileParts(stream, size).has_value();
}

bool headerMatches(const J2KHeader& header, const FrameGeometry& geometry) {
    if (header.components.size() != geometry.samplesPerPixel || header.width != geometry.columns ||
        header.height != geometry.rows)
        return false;
    // Clipping to the frame covers a tile grid larger than the image. Example: a 512 x 512 frame
    // with 256-pixel tiles gives tileSide 256, so 9 resolutions pass (1 << 8 = 256) and 10 fail
    // (512).
    const std::uint32_t tileSide = std::min({header.tileWidth, header.tileHeight, geometry.columns, geometry.rows});
    return std::all_of(header.components.begin(), header.components.end(), [&](const J2KComponentHeader& c) {
        // The checks resolutions >= 1 and <= 32 keep the shift amount between 0 and 31, so the
        // 64-bit shift is always defined.
        return c.dx == 1 && c.dy == 1 && c.width == geometry.columns && c.height == geometry.rows &&
               c.precision >= 1 && c.precision <= geometry.bitsAllocated && c.resolutions >= 1 &&
               c.resolutions <= 32 && (std::uint64_t{1} << (c.resolutions - 1)) <= tileSide;
    });
}
