#pragma once

#include "loading/VolumeGeometry.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

// The unit normal of slices with this ImageOrientationPatient (row direction cross column
// direction); none when the two directions give none.
std::optional<Vector3> sliceNormal(const std::array<double, 6>& orientation);

// What the steps between slices in ascending order along their normal say: the slice spacing
// (the median step, robust against a missing slice) and what is odd, each as a sentence that
// says how large: a step much larger than the median (slices missing), steps that differ from
// it by more than a tenth (uneven), and positions that drift across the plane (a gantry tilt).
struct SliceSteps {
    double median = 0;
    QStringList warnings;
};

// `along` holds each slice's distance along the normal, ascending and distinct; `positions`
// the ImagePositionPatients in the same order. At least two slices.
SliceSteps surveySliceSteps(const std::vector<double>& along, const std::vector<Vector3>& positions,
                            const Vector3& normal);
