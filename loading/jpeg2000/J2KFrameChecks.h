#pragma once

#include "loading/jpeg2000/J2KFrame.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

// The checks every JPEG 2000 frame passes whichever library decodes it, and the one way its
// samples are laid into the frame.

// Before the library sees the stream: its SIZ marker claims the data set's size, and its
// tile-parts lie within the bytes, cover every tile of the grid once and end with the
// end-of-codestream marker (a stream that ends early is refused: neither library says so).
bool streamFitsFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry);

// What a library read from the stream's main header.
struct J2KComponentHeader {
    std::uint32_t dx = 0;
    std::uint32_t dy = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t precision = 0;
    std::uint32_t resolutions = 0;  // decomposition levels + 1
};

struct J2KHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    std::vector<J2KComponentHeader> components;
};

// Whether the header describes the frame the data set expects: its size, its number of
// components, whole-resolution components (no subsampling) whose precision fits the allocated
// bits, and no more decomposition levels than the tiles have room for (encoders refuse to write
// more; a damaged COD marker that claimed 32 had its packets read as garbage without a word).
bool headerMatches(const J2KHeader& header, const FrameGeometry& geometry);

// A rectangle of the frame, in samples from its top left corner.
struct FrameRegion {
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Lays component `component` of `region` into the frame, interleaved by pixel, each sample
// `read(x, y)` (from the region's corner) stored in the allocated bits in two's complement.
// The region lies within the frame (the caller checked it).
template <typename Read>
void placeComponent(const FrameGeometry& geometry, const FrameRegion& region, std::uint32_t component, Read read,
                    void* out) {
    const auto place = [&](auto* samples) {
        using Sample = std::remove_pointer_t<decltype(samples)>;
        const std::size_t components = geometry.samplesPerPixel;
        for (std::uint32_t y = 0; y < region.height; ++y) {
            Sample* row = samples + ((std::size_t{region.top} + y) * geometry.columns + region.left) * components + component;
            for (std::uint32_t x = 0; x < region.width; ++x)
                row[x * components] = static_cast<Sample>(read(x, y));
        }
    };
    if (geometry.bitsAllocated == 16)
        place(static_cast<std::uint16_t*>(out));
    else
        place(static_cast<std::uint8_t*>(out));
}
