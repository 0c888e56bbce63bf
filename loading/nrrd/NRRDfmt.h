#pragma once

#include "loading/VolumeGeometry.h"
#include "loading/VoxelBuffer.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// What the viewer takes from an NRRD header and its data: the sizes in voxels, the spacing
// in millimetres, where the axes lie, the header's texts as written, and the voxels (signed 16-bit in the
// machine's byte order, x fastest, then y, then slice) once the data have been read.
struct NRRDfmt {
    QString type;
    std::uint32_t dimension = 0;
    std::uint32_t width = 0, height = 0, depth = 0;
    float cellspaceX = 0, cellspaceY = 0, cellspaceZ = 0;
    // The axes' vectors ("space directions", lengths the spacings) and the first voxel's
    // centre ("space origin"), in DICOM's patient axes (LPS) when the header names a space
    // that differs only in sign; absent when the header gives none.
    std::optional<std::array<Vector3, 3>> spaceDirections;
    std::optional<Vector3> spaceOrigin;
    QString encoding;
    QString dataFile;
    VoxelBuffer data;
};

// The window an imported volume is first shown with (level, width): NRRD headers carry none.
constexpr int kNRRDWindowLevel = 738;
constexpr int kNRRDWindowWidth = 1384;
