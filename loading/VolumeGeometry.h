#pragma once

#include <array>
#include <optional>

using Vector3 = std::array<double, 3>;

// Where the voxels lie in the patient's coordinates (DICOM's LPS, millimetres): the spacing
// along each axis of the volume, the position of the centre of voxel (0, 0, 0), and the
// unit direction in which each index grows (column x along a row, row y, slice z). Without
// directions from the file the axes are the patient's and the origin is 0.
struct VolumeGeometry {
    Vector3 spacing{1, 1, 1};
    Vector3 origin{0, 0, 0};
    std::array<Vector3, 3> directions{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    // The directions came from the file; without them the patient's sides are unknown.
    bool oriented = false;

    // The position in millimetres of a voxel position (fractions allowed).
    Vector3 millimetres(const Vector3& voxel) const;

    static VolumeGeometry identity(const Vector3& spacing);
    // A DICOM series: the rows and columns from ImageOrientationPatient, the slices along
    // its normal, towards the second slice where two ImagePositionPatients say which way
    // the stack goes, and the first slice's position as origin. An orientation that gives
    // no two independent unit directions counts as absent.
    static VolumeGeometry fromDicom(const Vector3& spacing, const std::optional<std::array<double, 6>>& orientation,
                                    const std::optional<Vector3>& firstPosition,
                                    const std::optional<Vector3>& secondPosition);
    // Directions given as vectors whose lengths are the spacings (NRRD's space directions);
    // vectors that are zero or not independent count as absent.
    static VolumeGeometry fromAxisVectors(const Vector3& spacing, const std::optional<std::array<Vector3, 3>>& axes,
                                          const std::optional<Vector3>& origin);

    bool operator==(const VolumeGeometry&) const = default;
};
