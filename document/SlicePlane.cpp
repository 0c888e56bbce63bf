/*
 * Matches each reading plane's fixed screen frame to the volume's axes through pairAxes, which
 * also chooses which axes run backwards. SlicePlane then maps plane positions to voxels and back
 * and letters its edges with directionLetters, leaving them empty for an unoriented volume.
 * asStored replaces the pairing with the stored axis order.
 */
#include "document/SlicePlane.h"

#include <algorithm>
#include <cmath>

namespace {

// Screen right, screen down and the viewing direction of each plane, in the patient's
// coordinates (x towards the left, y posterior, z superior).
struct ScreenFrame {
    Vector3 right, down, into;
};

// Axial looks along +z with +x, the patient's left, to the right; the last return only serves an
// out-of-range kind.
ScreenFrame screenFrame(PlaneKind kind) {
    switch (kind) {
    case PlaneKind::Axial:
        return {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    case PlaneKind::Coronal:
        return {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}};
    case PlaneKind::Sagittal:
        return {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}};
    }
    return {};
}

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector3 scaled(const Vector3& v, double factor) { return {v[0] * factor, v[1] * factor, v[2] * factor}; }

// Gives each screen direction the volume axis closest to it, each axis once: of the six
// ways to pair them, the one whose directions agree best.
std::array<PlaneAxis, 3> pairAxes(const ScreenFrame& frame, const std::array<Vector3, 3>& directions) {
    const std::array<Vector3, 3> screen{frame.right, frame.down, frame.into};
    std::array<int, 3> order{0, 1, 2};
    std::array<int, 3> best = order;
    double bestAgreement = -1;
    // A volume stored as coronal slices (columns +x, rows -z, slices +y) scores 3 under the axial
    // frame only for the order (0, 2, 1). That gives across the columns, down the slices, and into
    // the screen the rows, reversed.
    do {
        double agreement = 0;
        for (std::size_t i = 0; i < 3; ++i)
            agreement += std::fabs(dot(screen[i], directions[static_cast<std::size_t>(order[i])]));
        // Starting from -1, the first order always wins; after that only a gain beyond rounding
        // replaces it, so among tied orders the earliest, the stored order first, is kept.
        if (agreement > bestAgreement + 1e-9) {
            bestAgreement = agreement;
            best = order;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    std::array<PlaneAxis, 3> axes;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto axis = static_cast<std::size_t>(best[i]);
        // An axis pointing against its screen direction is walked backwards.
        axes[i] = {best[i], dot(screen[i], directions[axis]) < 0};
    }
    return axes;
}

}  // namespace

QString planeName(PlaneKind kind) {
    switch (kind) {
    case PlaneKind::Axial:
        return QStringLiteral("Axial");
    case PlaneKind::Coronal:
        return QStringLiteral("Coronal");
    case PlaneKind::Sagittal:
        return QStringLiteral("Sagittal");
    }
    return {};
}

PlaneKind planeAcross(int volumeAxis, const VolumeGeometry& geometry) {
    const Vector3& d = geometry.directions[static_cast<std::size_t>(std::clamp(volumeAxis, 0, 2))];
    // Ties go to Axial, then Coronal: a direction of (0.6, 0.6, 0.6) gives Axial.
    if (std::fabs(d[2]) >= std::max(std::fabs(d[0]), std::fabs(d[1])))
        return PlaneKind::Axial;
    return std::fabs(d[1]) >= std::fabs(d[0]) ? PlaneKind::Coronal : PlaneKind::Sagittal;
}

QString directionLetters(const Vector3& direction) {
    // Below this a component is rounding in the file's cosines, not a tilt (0.6 degrees).
    constexpr double kTrace = 0.01;
    static constexpr char kPositive[] = {'L', 'P', 'S'};
    static constexpr char kNegative[] = {'R', 'A', 'I'};
    std::array<std::size_t, 3> axes{0, 1, 2};
    // Stable, so equal components keep x, y, z order: (0.7, -0.7, 0.005) gives "LA", with the z
    // trace dropped.
    std::stable_sort(axes.begin(), axes.end(),
                     [&](std::size_t a, std::size_t b) { return std::fabs(direction[a]) > std::fabs(direction[b]); });
    QString letters;
    for (const std::size_t axis : axes)
        if (std::fabs(direction[axis]) > kTrace)
            letters += QLatin1Char(direction[axis] > 0 ? kPositive[axis] : kNegative[axis]);
    return letters;
}

SlicePlane::SlicePlane(PlaneKind kind, const std::array<std::uint64_t, 3>& sizes, const VolumeGeometry& geometry)
    : kind_(kind), sizes_(sizes), spacing_(geometry.spacing), oriented_(geometry.oriented) {
    axes_ = pairAxes(screenFrame(kind), geometry.directions);
    letterEdges(geometry);
}

SlicePlane SlicePlane::asStored(const std::array<std::uint64_t, 3>& sizes, const VolumeGeometry& geometry) {
    SlicePlane plane(planeAcross(2, geometry), sizes, geometry);
    // The constructor's pairing is replaced by the stored order, so the edge letters must be
    // worked out again from these axes.
    plane.axes_ = {{{0, false}, {1, false}, {2, false}}};
    plane.letterEdges(geometry);
    return plane;
}

void SlicePlane::letterEdges(const VolumeGeometry& geometry) {
    letters_ = {};
    if (!oriented_)
        return;
    const auto screenDirection = [&](const PlaneAxis& axis) {
        return scaled(geometry.directions[static_cast<std::size_t>(axis.volumeAxis)], axis.reversed ? -1 : 1);
    };
    const Vector3 right = screenDirection(across());
    const Vector3 below = screenDirection(down());
    // The left edge faces against screen right and the top against screen down, hence the negated
    // directions.
    letters_ = {directionLetters(scaled(right, -1)), directionLetters(right), directionLetters(scaled(below, -1)),
                directionLetters(below)};
}

Vector3 SlicePlane::voxel(const Vector3& planePosition) const {
    Vector3 v{0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const PlaneAxis& axis = axes_[i];
        const auto volumeAxis = static_cast<std::size_t>(axis.volumeAxis);
        const double last = static_cast<double>(sizes_[volumeAxis]) - 1;
        // A reversed axis counts from the far end: with 512 columns reversed, plane column 0 is
        // voxel column 511.
        v[volumeAxis] = axis.reversed ? last - planePosition[i] : planePosition[i];
    }
    return v;
}

Vector3 SlicePlane::planePosition(const Vector3& voxel) const {
    Vector3 p{0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
        const PlaneAxis& axis = axes_[i];
        const auto volumeAxis = static_cast<std::size_t>(axis.volumeAxis);
        const double last = static_cast<double>(sizes_[volumeAxis]) - 1;
        p[i] = axis.reversed ? last - voxel[volumeAxis] : voxel[volumeAxis];
    }
    return p;
}

int SlicePlane::sliceThrough(const Vector3& voxel) const {
    const double last = std::max(static_cast<double>(slices()) - 1, 0.0);
    // Rounded and clamped to 0 through the last slice; the max keeps the bound at 0 when the plane
    // has no slices.
    const double slice = std::clamp(std::round(planePosition(voxel)[2]), 0.0, last);
    return static_cast<int>(slice);
}
