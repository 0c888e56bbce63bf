#pragma once

#include "document/SlicePlane.h"
#include "viewer2d/PlaneSlab.h"

#include <array>
#include <cstdint>

// What the plane's fragment shader needs to find its voxels in the volume texture: the
// texture coordinate of the picture's top left corner on the slice shown, how it moves
// across and down the picture (texture coordinates from 0 to 1 each way), the step from one
// slice to the next along the normal, and the slab: the slices it reaches on each side, its
// mode (0 maximum, 1 minimum, 2 mean), the slice shown and the plane's slices (so that the
// slab stops at the volume's ends). Laid out as the shader's std140 block.
struct PlaneShaderInputs {
    std::array<float, 4> origin{0, 0, 0, 0};
    std::array<float, 4> across{0, 0, 0, 0};
    std::array<float, 4> down{0, 0, 0, 0};
    std::array<float, 4> step{0, 0, 0, 0};
    std::array<std::int32_t, 4> slab{0, 0, 0, 1};

    static PlaneShaderInputs of(const SlicePlane& plane, int slice, const PlaneSlab& slab);
};
static_assert(sizeof(PlaneShaderInputs) == 80);
