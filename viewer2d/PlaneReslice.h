#pragma once

#include "document/SlicePlane.h"
#include "loading/QXData.h"
#include "viewer2d/PlaneSlab.h"

#include <cstdint>
#include <vector>

// A plane's slice as stored values, computed on the CPU: columns x rows, first row at the
// top, each value the voxel the plane's position falls on (the plane's axes walk the
// volume's), or the slab's fold of the voxels along the normal (slices outside the volume
// are left out; the mean is rounded to the nearest value). Empty when the volume does not
// hold its voxels, is not grey (16-bit) or the slice lies outside it.
std::vector<std::int16_t> resliceImage(const QXData& volume, const SlicePlane& plane, int slice,
                                       const PlaneSlab& slab = {});
