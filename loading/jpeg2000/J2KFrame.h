#pragma once

#include "loading/codec/FrameGeometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The library that decodes the frames. Both decode classic and High-Throughput code-blocks and
// pass the same checks (J2KFrameChecks); both stay so that either can be measured against the
// other on the same files.
enum class J2KLibrary { Grok, OpenJpeg };

// "grok" or "openjpeg"; none for any other name.
std::optional<J2KLibrary> j2kLibraryNamed(std::string_view name);
std::string_view j2kLibraryName(J2KLibrary library);

// The library chosen by the environment variable QXVIEWER_J2K_DECODER ("grok" or "openjpeg"),
// OpenJPEG when it is unset or names neither: on these machines Grok opened a JPEG 2000 series
// no faster (docs/ARCHITECTURE.md has the figures).
J2KLibrary j2kLibraryFromEnvironment();

// Decodes a JPEG 2000 codestream (raw or in a JP2 box) with `library` into `out`, which holds
// at least frameBytes(geometry) bytes: samples interleaved by pixel, 8 or 16 bits in the
// machine's byte order, signed values in two's complement. False, with `out` in an unspecified
// state, when the stream does not decode, when the library reports an error (also one it would
// go on after), when the stream ends early, when a tile of its grid is missing or comes twice,
// or when its header does not match the geometry (size, components, precision within the
// allocated bits, decomposition levels that fit its tiles). Warnings are logged. OpenJPEG uses
// `threads` threads for the frame (one per processor when 0); Grok decodes on the calling
// thread (GrokFrame.h says why).
bool decodeJ2KFrame(J2KLibrary library, const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry,
                    int threads, void* out);
