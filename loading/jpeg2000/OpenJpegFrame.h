#pragma once

#include "loading/jpeg2000/J2KFrame.h"

// decodeJ2KFrame with OpenJPEG, which uses `threads` threads for the frame (one per processor
// when 0) outside the loader's workers.
bool decodeOpenJpegFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry, int threads,
                         void* out);
