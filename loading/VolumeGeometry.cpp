/*
 * Builds a VolumeGeometry from a spacing alone, from DICOM orientation and positions, or from
 * NRRD-style axis vectors, and maps voxel positions to millimetres. Each builder starts from
 * identity and replaces the origin and directions only when its input passes the checks, so a bad
 * input falls back to the unoriented default rather than failing.
 */
#include "loading/VolumeGeometry.h"

#include <cmath>

namespace {

// Lengths below this count as zero, both for directions and for how far the third axis leaves the
// plane of the first two.
constexpr double kTiny = 1e-6;

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::optional<Vector3> unit(const Vector3& v) {
    const double length = std::sqrt(dot(v, v));
    if (!std::isfinite(length) || length < kTiny)
        return std::nullopt;
    return Vector3{v[0] / length, v[1] / length, v[2] / length};
}

bool finite(const Vector3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

// Example: origin (10, 20, 30), spacing (0.5, 0.5, 2), identity directions and voxel (2, 4, 1)
// give (11, 22, 32).
Vector3 VolumeGeometry::millimetres(const Vector3& voxel) const {
    Vector3 p = origin;
    for (int axis = 0; axis < 3; ++axis)
        for (int i = 0; i < 3; ++i)
            p[i] += directions[axis][i] * spacing[axis] * voxel[axis];
    return p;
}

VolumeGeometry VolumeGeometry::identity(const Vector3& spacing) {
    VolumeGeometry g;
    g.spacing = spacing;
    return g;
}

VolumeGeometry VolumeGeometry::fromDicom(const Vector3& spacing, const std::optional<std::array<double, 6>>& orientation,
                                         const std::optional<Vector3>& firstPosition,
                                         const std::optional<Vector3>& secondPosition) {
    VolumeGeometry g = identity(spacing);
    // A non-finite position is ignored and the origin stays at 0, while the orientation may still
    // be used.
    if (firstPosition && finite(*firstPosition))
        g.origin = *firstPosition;
    if (!orientation)
        return g;
    const auto& o = *orientation;
    const auto row = unit({o[0], o[1], o[2]});
    const auto column = unit({o[3], o[4], o[5]});
    if (!row || !column)
        return g;
    const auto normal = unit(cross(*row, *column));
    if (!normal)
        return g;
    Vector3 slice = *normal;
    if (firstPosition && secondPosition) {
        const Vector3 step{(*secondPosition)[0] - (*firstPosition)[0], (*secondPosition)[1] - (*firstPosition)[1],
                           (*secondPosition)[2] - (*firstPosition)[2]};
        // Stacked by instance number, the slices may climb against the normal.
        if (dot(step, *normal) < 0)
            slice = {-slice[0], -slice[1], -slice[2]};
    }
    g.directions = {*row, *column, slice};
    g.oriented = true;
    return g;
}

VolumeGeometry VolumeGeometry::fromAxisVectors(const Vector3& spacing, const std::optional<std::array<Vector3, 3>>& axes,
                                               const std::optional<Vector3>& origin) {
    VolumeGeometry g = identity(spacing);
    if (origin && finite(*origin))
        g.origin = *origin;
    if (!axes)
        return g;
    std::array<Vector3, 3> directions;
    for (int axis = 0; axis < 3; ++axis) {
        const auto d = unit((*axes)[axis]);
        if (!d)
            return g;
        directions[axis] = *d;
    }
    // The first two directions must not be parallel, and the third must leave their plane;
    // otherwise the default axes stand. Normalising drops the vectors' lengths, so the spacing
    // comes from the argument only.
    if (!unit(cross(directions[0], directions[1])) || std::fabs(dot(cross(directions[0], directions[1]), directions[2])) < kTiny)
        return g;
    g.directions = directions;
    g.oriented = true;
    return g;
}
