/*
 * Holds the 36 vertices of the volume cube as constant data, built at compile time by a helper
 * that turns each model-space corner into a full vertex, with the texture coordinate derived from
 * the position.
 */
#include "viewer3d/VolumeCube.h"

namespace {

// The position is shifted by 0.5 per axis, so (-0.5, -0.5, -0.5) gets texture (0, 0, 0) and (0.5,
// 0.5, 0.5) gets (1, 1, 1); both paddings are zero.
constexpr VolumeVertex corner(float x, float y, float z) {
    return {{x, y, z}, 0, {x + 0.5f, y + 0.5f, z + 0.5f}, 0};
}

constexpr float h = 0.5f;

}  // namespace

// Each row is one face: two triangles that share the face's first and third vertices.
const std::array<VolumeVertex, 36> kVolumeCube{{
    corner(h, -h, -h),  corner(-h, -h, -h), corner(-h, h, -h),  corner(-h, h, -h),  corner(h, h, -h),   corner(h, -h, -h),
    corner(h, -h, h),   corner(-h, -h, h),  corner(-h, h, h),   corner(-h, h, h),   corner(h, h, h),    corner(h, -h, h),
    corner(-h, -h, -h), corner(-h, h, -h),  corner(-h, h, h),   corner(-h, h, h),   corner(-h, -h, h),  corner(-h, -h, -h),
    corner(h, -h, -h),  corner(h, h, -h),   corner(h, h, h),    corner(h, h, h),    corner(h, -h, h),   corner(h, -h, -h),
    corner(h, h, -h),   corner(-h, h, -h),  corner(-h, h, h),   corner(-h, h, h),   corner(h, h, h),    corner(h, h, -h),
    corner(h, -h, -h),  corner(-h, -h, -h), corner(-h, -h, h),  corner(-h, -h, h),  corner(h, -h, h),   corner(h, -h, -h),
}};
