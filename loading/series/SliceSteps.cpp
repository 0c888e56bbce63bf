#include "loading/series/SliceSteps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// A step this many times the median leaves room for at least one slice: slices are missing.
constexpr double kGapFactor = 1.5;
// Steps may differ from the median by this fraction before they are called uneven (scanners
// round positions to a hundredth of a millimetre or so).
constexpr double kUnevenFraction = 0.1;
// A drift across the plane below this angle is rounding, not a tilted gantry.
constexpr double kTiltDegrees = 0.1;

QString millimetres(double value) { return QString::number(value, 'g', 4) + QStringLiteral(" mm"); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

std::optional<Vector3> sliceNormal(const std::array<double, 6>& d) {
    const Vector3 normal{d[1] * d[5] - d[2] * d[4], d[2] * d[3] - d[0] * d[5], d[0] * d[4] - d[1] * d[3]};
    const double length = std::hypot(normal[0], normal[1], normal[2]);
    if (!(length > 1e-6) || !std::isfinite(length))
        return std::nullopt;
    return Vector3{normal[0] / length, normal[1] / length, normal[2] / length};
}

SliceSteps surveySliceSteps(const std::vector<double>& along, const std::vector<Vector3>& positions,
                            const Vector3& normal) {
    SliceSteps survey;
    std::vector<double> steps;
    for (std::size_t k = 1; k < along.size(); ++k)
        steps.push_back(along[k] - along[k - 1]);
    if (steps.empty())
        return survey;
    survey.median = median(steps);

    QStringList gaps;
    double smallest = steps.front(), largest = steps.front();
    for (std::size_t k = 0; k < steps.size(); ++k) {
        if (steps[k] > kGapFactor * survey.median) {
            const long missing = std::lround(steps[k] / survey.median) - 1;
            gaps << QStringLiteral("%1 between %2 and %3 (about %4 %5)")
                        .arg(millimetres(steps[k]), millimetres(along[k]), millimetres(along[k + 1]))
                        .arg(std::max(1L, missing))
                        .arg(missing > 1 ? QStringLiteral("slices missing") : QStringLiteral("slice missing"));
            continue;
        }
        smallest = std::min(smallest, steps[k]);
        largest = std::max(largest, steps[k]);
    }
    if (!gaps.isEmpty())
        survey.warnings << QStringLiteral("Slices are missing: the positions jump by %1, where the other steps are %2; "
                                          "the volume is stacked without the gap, so distances across it are too short.")
                               .arg(gaps.join(QStringLiteral(", ")), millimetres(survey.median));
    if (largest - smallest > kUnevenFraction * survey.median)
        survey.warnings << QStringLiteral("The slices are unevenly spaced: steps from %1 to %2 (median %3); "
                                          "the volume is stacked at the median.")
                               .arg(millimetres(smallest), millimetres(largest), millimetres(survey.median));

    // How far the last slice has drifted across the plane from the first, against how far it
    // lies along the normal: the angle of a tilted gantry.
    const Vector3& a = positions.front();
    const Vector3& b = positions.back();
    const Vector3 d{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double normalPart = d[0] * normal[0] + d[1] * normal[1] + d[2] * normal[2];
    const double across = std::hypot(d[0] - normalPart * normal[0], d[1] - normalPart * normal[1],
                                      d[2] - normalPart * normal[2]);
    const double degrees = std::atan2(across, std::abs(normalPart)) * 180 / std::numbers::pi;
    if (degrees > kTiltDegrees)
        survey.warnings << QStringLiteral("The slices are tilted by %1 degrees (a gantry tilt): their positions drift "
                                          "%2 across the plane; the volume is stacked straight, so it is sheared.")
                               .arg(QString::number(degrees, 'f', 1), millimetres(across));
    return survey;
}
