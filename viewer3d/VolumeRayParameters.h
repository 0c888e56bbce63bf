#pragma once

#include "viewer3d/Float4x4.h"

#include <cstdint>

// How the ray caster marches, sent beside the uniforms (std140 on the GPU side).
struct alignas(16) VolumeRayParameters {
    Float4 extentsAndStep{0, 0, 0, 0};  // physical extents in mm, step between samples in mm
    float referenceLength = 1;          // mm of ray over which a curve's opacity applies
    std::int32_t skipEmptySpace = 1;    // leap over blocks that the map marks empty
    std::int32_t jitterStart = 1;       // offset each pixel's first sample by a fraction of a step
    std::int32_t blockSize = 16;        // voxels per side of a block of the map
};
static_assert(sizeof(VolumeRayParameters) == 32);
