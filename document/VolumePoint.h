#pragma once

#include "loading/VolumeGeometry.h"

// The point the user is at: a voxel position (column, row, slice, from 0; fractions
// allowed) and the same point in the patient's millimetres.
struct VolumePoint {
    Vector3 voxel{0, 0, 0};
    Vector3 millimetres{0, 0, 0};
    bool operator==(const VolumePoint&) const = default;
};
