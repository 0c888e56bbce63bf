#pragma once

#include "document/SlicePlane.h"

#include <array>

// What the plane's fragment shader needs to find its voxels in the volume texture: the
// texture coordinate of the picture's top left corner on the slice shown, and how it moves
// across and down the picture (texture coordinates from 0 to 1 each way). Laid out as the
// shader's std140 block.
struct PlaneShaderInputs {
    std::array<float, 4> origin{0, 0, 0, 0};
    std::array<float, 4> across{0, 0, 0, 0};
    std::array<float, 4> down{0, 0, 0, 0};

    static PlaneShaderInputs of(const SlicePlane& plane, int slice);
};
static_assert(sizeof(PlaneShaderInputs) == 48);
