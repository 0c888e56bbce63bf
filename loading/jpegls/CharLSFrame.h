#pragma once

#include "loading/codec/FrameGeometry.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// Decodes a JPEG-LS stream (lossless or near-lossless, any interleave mode) with CharLS 2
// into `out`, which holds at least frameBytes(geometry) bytes: 8 or 16 bits a sample in the
// machine's byte order (samples of up to 8 bits widened to words when 16 bits are
// allocated), colour by plane when `planar`, else by pixel, whatever the stream's interleave
// mode. The stream's header is checked against the geometry (size, components, bits per
// sample within the allocated bits) before anything is decoded or allocated. Returns the
// reason when the frame is refused (CharLS's own for a damaged or truncated stream), with
// `out` in an unspecified state; nothing on success.
std::optional<std::string> decodeJpegLsFrame(const std::uint8_t* stream, std::size_t size,
                                             const FrameGeometry& geometry, bool planar, void* out);
