#pragma once

#include <array>

// One corner of the volume cube: model-space position (-0.5 ... 0.5) and texture
// coordinate (position + 0.5), each padded to four floats.
struct VolumeVertex {
    float position[3];
    float pad0;
    float texCoord[3];
    float pad1;
};
static_assert(sizeof(VolumeVertex) == 32);

// The unit cube as twelve triangles, two per face, in the order z = -0.5, z = +0.5,
// x = -0.5, x = +0.5, y = +0.5, y = -0.5.
extern const std::array<VolumeVertex, 36> kVolumeCube;
static_assert(sizeof(kVolumeCube) == 1152);
