#pragma once

#include "loading/codec/FrameGeometry.h"

#include <cstddef>
#include <cstdint>

// Decodes a JPEG 2000 codestream (raw or in a JP2 box) with OpenJPEG into `out`, which
// holds at least frameBytes(geometry) bytes: samples interleaved by pixel, 8 or 16 bits in
// the machine's byte order, signed values in two's complement. False, with `out` in an
// unspecified state, when the stream does not decode, when OpenJPEG reports an error (also
// one it would go on after), when it ends early, when a tile of its grid is missing or
// comes twice, or when its header does not match the geometry (size, components, precision
// within the allocated bits, decomposition levels that fit its tiles). OpenJPEG's warnings
// are logged. OpenJPEG uses `threads` threads for the frame, one per processor when 0.
bool decodeJ2KFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry, int threads,
                    void* out);
