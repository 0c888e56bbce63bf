#pragma once

#include "loading/jpeg2000/J2KFrame.h"

// decodeJ2KFrame with Grok. Grok's thread pool is process-wide (grk_initialize, once); it is made
// of one thread, so that every frame decodes on its caller's thread, as the loader's workers
// decode one file each (docs/ARCHITECTURE.md has the measurements). Its messages are
// process-wide too: each decode hears those of its own thread.
bool decodeGrokFrame(const std::uint8_t* stream, std::size_t size, const FrameGeometry& geometry, void* out);
