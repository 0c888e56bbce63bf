/*
 * Holds the table of new-curve presets and computes each one's four points and colours. points
 * starts from the preset's x values, turns window fractions into values for WindowOrRange, and for
 * computed presets falls back to a spot near the middle of the axis when the values do not fit or
 * no volume gives the axis; it then shifts the curve right until its ends clear those of existing
 * curves. Anchored presets skip both steps.
 */
#include "clut/CurvePreset.h"

namespace {

using X = std::array<double, 4>;
using Rgb = std::array<float, 3>;
using P = CurvePreset::Placement;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{1, 0, 0};
constexpr Rgb kGreen{0, 1, 0};
constexpr Rgb kBlue{0, 0, 1};
constexpr Rgb kYellow{1, 1, 0};
constexpr Rgb kWhite{1, 1, 1};
constexpr Rgb kGrey1{1.0f / 3, 1.0f / 3, 1.0f / 3};
constexpr Rgb kGrey2{2.0f / 3, 2.0f / 3, 2.0f / 3};

// Values for FixedOrRange presets; kFixedStep is the shift used while they stay in place.
constexpr X kFixedX{12, 202, 404, 549};
constexpr double kFixedStep = 40;
constexpr X kWindowFractions{0, 0.33519553, 0.59590317, 1};
constexpr X kWindowThirds{0, 1.0 / 3, 2.0 / 3, 1};

// True when this curve's first x lies strictly within step of some existing curve's first x, or
// its last x within step of that curve's last; middle points are not compared.
bool overlaps(const X& x, double step, const QList<CurvePoints>& existing) {
    for (const CurvePoints& curve : existing) {
        const double first = curve.first().x();
        const double last = curve.last().x();
        if ((x[0] > first - step && x[0] < first + step) || (x[3] > last - step && x[3] < last + step))
            return true;
    }
    return false;
}

}  // namespace

// Fields in order: placement, x, y, colours, insertAt, selectAt, logLine, logsCurveCount.
const CurvePreset CurvePreset::newCurve{
    P::FixedOrRange, kFixedX, {0, 0.16431676725154984, 0.3646916505762094, 0.8258329128825032},
    {kBlack, kRed, kYellow, kWhite}, 0, 0, "newcurve@CLUTOpacityView", false};
const CurvePreset CurvePreset::newCurveWithWL{
    P::WindowOrRange, kWindowFractions, {0, 0, 0.25, 0.5},
    {kRed, kRed, kRed, kRed}, 0, 0, "newcurveWith@CLUTOpacityView", true};
const CurvePreset CurvePreset::newCurve1WithWL{
    P::WindowOrRange, kWindowFractions, {0.1, 0.2, 0.6, 0.4},
    {kGreen, kGreen, kGreen, kGreen}, 1, 1, "newcurve1With@CLUTOpacityView", false};
const CurvePreset CurvePreset::newCurve2WithWL{
    P::WindowOrRange, kWindowFractions, {0.1, 0.15, 0.55, 0.45},
    {kBlue, kBlue, kBlue, kBlue}, 2, 2, nullptr, false};
const CurvePreset CurvePreset::newCurveBWWithWL{
    P::WindowOrRange, kWindowThirds, {0, 0.3, 0.6, 0.9},
    {kBlack, kGrey1, kGrey2, kWhite}, 1, 0, "newcurveWith@CLUTOpacityView", false};
const CurvePreset CurvePreset::newCurveR{
    P::Anchored, {50, 85, 395, 532}, {0.618, 0.868, 0.766, 0.443},
    {kRed, kRed, kRed, kRed}, 0, 0, nullptr, false};
const CurvePreset CurvePreset::newCurveG{
    P::Anchored, {50, 214, 390, 532}, {0.41, 0.748, 0.58, 0.571},
    {kGreen, kGreen, kGreen, kGreen}, 0, 0, nullptr, false};
const CurvePreset CurvePreset::newCurveB{
    P::Anchored, {50, 130, 232, 532}, {0.157, 0.371, 0.5, 0.713},
    {kBlue, kBlue, kBlue, kBlue}, 0, 0, nullptr, false};

CurvePoints CurvePreset::points(std::optional<Window> window, float HUmin, float HUmax, bool axisFromVolume,
                                const QList<CurvePoints>& existing) const {
    X xs = x;
    double step = 0;
    if (placement == Placement::WindowOrRange) {
        const Window w = window.value_or(Window{0, 0});
        // Example: level 40, width 400 gives left -160, and the thirds fractions give -160, -26.7,
        // 106.7, 240.
        const double left = double(w.level) - double(w.width) / 2;
        for (std::size_t i = 0; i < xs.size(); ++i)
            xs[i] = left + x[i] * double(w.width);
    }
    if (placement != Placement::Anchored) {
        step = kFixedStep;
        // Before any volume the axis spans 200,000 units, on which the fixed curve would
        // be a sliver: it is placed on the range instead.
        const bool needsVolume = placement == Placement::FixedOrRange;
        if ((needsVolume && !axisFromVolume) || xs[0] < HUmin || xs[3] > HUmax) {
            const float range = HUmax - HUmin;
            const float middle = (HUmin + HUmax) / 2;
            // Example: axis -1000 ... 3000 gives range 4000 and middle 1000, so x 800, 1000, 1200,
            // 1400 and a step of 40.
            xs = {middle - 0.05 * range, middle, middle + 0.05 * range, middle + 0.1 * range};
            step = static_cast<float>(range * 0.01);
        }
        // Each pass moves all four points by one step, keeping their spacing.
        while (overlaps(xs, step, existing))
            for (double& v : xs)
                v += step;
    }
    CurvePoints result;
    for (std::size_t i = 0; i < xs.size(); ++i)
        result.append(QPointF(xs[i], y[i]));
    return result;
}

CurveColors CurvePreset::colors() const {
    CurveColors result;
    // Every colour is opaque; opacity comes from the points' y.
    for (const Rgb& c : rgb)
        result.append(QColor::fromRgbF(c[0], c[1], c[2], 1.0f));
    return result;
}
