#pragma once

#include "loading/codec/FrameGeometry.h"

#include <cstddef>
#include <cstdint>

// The frame harnesses' input: four bytes give the frame the data set would describe (rows and
// columns 1 to 256; one or three samples, by plane when bit 1 of the third byte is set; 8 or 16
// bits allocated), the rest is the compressed stream.
struct FuzzedFrame {
    static constexpr std::size_t kHeaderBytes = 4;

    FrameGeometry geometry;
    bool planar = false;
    const std::uint8_t* stream = nullptr;
    std::size_t size = 0;

    // Needs at least kHeaderBytes of `data`.
    FuzzedFrame(const std::uint8_t* data, std::size_t bytes)
        : geometry{std::uint32_t{data[0]} + 1, std::uint32_t{data[1]} + 1,
                   static_cast<std::uint16_t>(data[2] & 1 ? 3 : 1), static_cast<std::uint16_t>(data[3] & 1 ? 16 : 8)},
          planar((data[2] & 2) != 0),
          stream(data + kHeaderBytes),
          size(bytes - kHeaderBytes) {}
};
