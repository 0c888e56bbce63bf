#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// What a JPEG 2000 stream's SIZ marker claims, read before the decoder sees the stream: a
// library's header reading allocates for whatever image and tiling the marker claims (OpenJPEG
// took 0.56 GB for 60000 x 60000 inside a 256 x 256 frame) before its size can be compared
// with the data set's.
struct CodestreamSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t tiles = 0;
};

// The size of a raw codestream or of the one in a JP2 file's "jp2c" box; none when the stream
// does not begin as one does, or when its numbers contradict each other (an image offset
// outside the first tile, a tile of no pixels).
std::optional<CodestreamSize> codestreamSize(const std::uint8_t* stream, std::size_t size);

struct TileParts {
    // Whether every tile-part's index lies below the count of its tile's parts that its SOT
    // marker declares. GDCM wrote streams that count one part too few; OpenJPEG reads them,
    // Grok refuses them.
    bool countedAsDeclared = true;
};

// The codestream's tile-parts, when they lie within its bytes, begin every tile of its grid
// once, and are followed by the end-of-codestream marker (zeros after it, DICOM's padding,
// allowed); none otherwise: Grok decodes a stream cut short, or one whose SIZ marker claims
// tiles that never come, with no more than a warning.
std::optional<TileParts> tileParts(const std::uint8_t* stream, std::size_t size);
