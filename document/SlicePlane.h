#pragma once

#include "loading/VolumeGeometry.h"

#include <QString>

#include <array>
#include <cstdint>

enum class PlaneKind { Axial, Coronal, Sagittal };

// "Axial", "Coronal", "Sagittal".
QString planeName(PlaneKind kind);

// One direction of a plane on the screen: the axis of the volume it walks (0 columns,
// 1 rows, 2 slices), backwards when `reversed`.
struct PlaneAxis {
    int volumeAxis = 0;
    bool reversed = false;
    bool operator==(const PlaneAxis&) const = default;
};

// The patient's directions at the four edges of a plane on the screen ("R", "A", "LP" for an
// oblique one); all empty when the volume's orientation is unknown.
struct EdgeLetters {
    QString left, right, top, bottom;
    bool operator==(const EdgeLetters&) const = default;
};

// One of the three planes through a volume, turned the way radiologists read them whatever
// the order of the stored columns, rows and slices: axial seen from the feet (the patient's
// right on the screen's left, anterior up), coronal from the front (right on the left,
// superior up), sagittal from the patient's left (anterior on the left, superior up). Each
// screen direction walks the volume axis closest to it; an oblique volume is cut along its
// own axes and labelled with mixed letters. Slices are counted from the viewer's side: axial
// from the feet, coronal from the front, sagittal from the left. A volume without
// orientation is taken as stored along the patient's axes and gets no letters.
//
// Plane positions are (column, row, slice) in the plane's voxels: column from the screen's
// left, row from the top, slice along the viewing direction, all from 0 at voxel centres.
class SlicePlane {
public:
    SlicePlane(PlaneKind kind, const std::array<std::uint64_t, 3>& sizes, const VolumeGeometry& geometry);
    // The slices as they are stored, unturned: columns to the right, rows down, slices in
    // their stored order (as the slice view draws them), named after the plane whose viewing
    // direction is closest to the slices' and lettered from the geometry.
    static SlicePlane asStored(const std::array<std::uint64_t, 3>& sizes, const VolumeGeometry& geometry);

    PlaneKind kind() const { return kind_; }
    QString name() const { return planeName(kind_); }
    bool oriented() const { return oriented_; }
    // The volume's columns, rows and slices that the plane was made for.
    const std::array<std::uint64_t, 3>& volumeSizes() const { return sizes_; }
    // Screen right, screen down, and into the screen.
    const PlaneAxis& across() const { return axes_[0]; }
    const PlaneAxis& down() const { return axes_[1]; }
    const PlaneAxis& normal() const { return axes_[2]; }

    std::uint64_t columns() const { return count(0); }
    std::uint64_t rows() const { return count(1); }
    std::uint64_t slices() const { return count(2); }
    // Millimetres between neighbouring columns, rows and slices of the plane.
    double columnSpacing() const { return spacing(0); }
    double rowSpacing() const { return spacing(1); }
    double sliceSpacing() const { return spacing(2); }
    // The plane's physical size: its columns and rows times their spacings.
    double widthMillimetres() const { return static_cast<double>(columns()) * columnSpacing(); }
    double heightMillimetres() const { return static_cast<double>(rows()) * rowSpacing(); }

    // The volume's voxel position (column x, row y, slice z) of a plane position.
    Vector3 voxel(const Vector3& planePosition) const;
    // The plane position of a voxel position; the inverse of `voxel`.
    Vector3 planePosition(const Vector3& voxel) const;
    // The plane's slice through a voxel position, rounded to the nearest and kept within
    // the volume.
    int sliceThrough(const Vector3& voxel) const;

    EdgeLetters letters() const { return letters_; }

private:
    void letterEdges(const VolumeGeometry& geometry);
    std::uint64_t count(int screenAxis) const { return sizes_[static_cast<std::size_t>(axes_[screenAxis].volumeAxis)]; }
    double spacing(int screenAxis) const { return spacing_[static_cast<std::size_t>(axes_[screenAxis].volumeAxis)]; }

    PlaneKind kind_;
    std::array<std::uint64_t, 3> sizes_;
    Vector3 spacing_;
    bool oriented_;
    std::array<PlaneAxis, 3> axes_;
    EdgeLetters letters_;
};

// The plane whose slices are cut across a volume axis (0 columns, 1 rows, 2 slices): the
// one whose viewing direction is the patient's axis closest to the volume axis.
PlaneKind planeAcross(int volumeAxis, const VolumeGeometry& geometry);

// The letters of a direction in the patient's coordinates (LPS): one per axis it leans
// along by more than a trace, the strongest first ("L", "LA", "SLP").
QString directionLetters(const Vector3& direction);
