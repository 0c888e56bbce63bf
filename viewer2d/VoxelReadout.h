#pragma once

#include "loading/QXData.h"
#include "viewer2d/SlicePlacement.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <optional>

// What lies under the pointer in the 2D view: the voxel's column and row (from 0 at the
// slice's top left, as the rows are stored), its slice (from 1, as the slice label counts),
// the pointer's position in millimetres (x to the right and y down from the slice's top
// left corner, z along the slices from the first) and the stored value.
struct VoxelReadout {
    std::uint64_t column = 0;
    std::uint64_t row = 0;
    int slice = 0;
    QPointF inPlane;  // millimetres, x right, y down
    double z = 0;
    QString value;    // "1425 HU", "37", or "RGB 12, 40, 200"

    // One line for the view's readout label.
    QString text() const;
};

// The voxel of slice `z` (from 0) under `viewPoint`, with the slice placed by `placement`;
// empty outside the slice or when the volume does not hold it. Grey values carry `unit`
// ("HU" for CT); photometric code 0 reads blue, green, red, 255 voxels.
std::optional<VoxelReadout> readVoxel(const QXData& volume, int z, int photometric, const SlicePlacement& placement,
                                      QPointF viewPoint, const QString& unit);
