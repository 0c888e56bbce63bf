#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <span>

// Why one frame of RLE Lossless data (its header and segments, as the frame's fragment holds
// them) cannot give `segmentBytes` bytes in each of its `segments` segments; empty when it
// can. The toolkit's decoder fills whatever a short stream lacks with zeros and reports
// success, so a file broken off in transfer would show as a picture with its lower part
// black: the stream is walked first (control bytes only, no output), which costs little
// beside decoding.
QString rleFrameProblem(std::span<const std::uint8_t> frame, std::uint32_t segments, std::size_t segmentBytes);
