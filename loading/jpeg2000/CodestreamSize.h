#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// What a JPEG 2000 stream's SIZ marker claims, read before the decoder sees the stream:
// OpenJPEG's header reading allocates for whatever image and tiling the marker claims
// (0.56 GB for 60000 x 60000 inside a 256 x 256 frame) before its size can be compared with
// the data set's.
struct CodestreamSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t tiles = 0;
};

// The size of a raw codestream or of the one in a JP2 file's "jp2c" box; none when the stream
// does not begin as one does, or when its numbers contradict each other (an image offset
// outside the first tile, a tile of no pixels).
std::optional<CodestreamSize> codestreamSize(const std::uint8_t* stream, std::size_t size);
