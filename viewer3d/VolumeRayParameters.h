#pragma once

#include "viewer3d/Float4x4.h"

#include <cstddef>
#include <cstdint>

// How the ray caster marches, sent beside the uniforms (std140 on the GPU side).
struct alignas(16) VolumeRayParameters {
    Float4 extentsAndStep{0, 0, 0, 0};  // physical extents in mm, step between samples in mm
    float referenceLength = 1;          // mm of ray over which a curve's opacity applies
    float terminationOpacity = 0.99f;   // a ray ends once this opaque (above 1: never)
    std::int32_t skipEmptySpace = 1;    // leap over blocks that the map marks empty
    std::int32_t jitterStart = 1;       // offset each pixel's first sample by a fraction of a step
    std::int32_t blockSize = 8;         // voxels per side of a block of the map
    std::int32_t refinementPass = 0;    // which full-quality pass of one picture: varies the jitter
    float sampleOffset[2] = {0, 0};     // where in the pixel the rays pass, in clip-space units
    // Rays are cast only inside this box (texture space): where something can show.
    Float4 visibleLow{0, 0, 0, 0};
    Float4 visibleHigh{1, 1, 1, 0};
    // Gradient lighting with a headlight: ambient, diffuse, specular and its power.
    Float4 lighting{0.1f, 0.7f, 0.2f, 10};
    std::int32_t shade = 0;  // light the samples that show (compositing only)
    std::int32_t padding[3] = {};
};
static_assert(sizeof(VolumeRayParameters) == 112);
static_assert(offsetof(VolumeRayParameters, lighting) == 80);
static_assert(offsetof(VolumeRayParameters, sampleOffset) == 40);  // a vec2 on the GPU side
