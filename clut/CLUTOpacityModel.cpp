/*
 * Holds the transfer-function editor's state and turns each user action into undoable curve edits,
 * followed by a redisplay and an export. Edits run inside an UndoManager::Grouping, so one action
 * is one undo step. A method then ends in one of two ways, which decides what the renderer sees.
 * updateView redisplays and exports only the selected curve when curves_ reports a changed CLUT.
 * exportEveryCurve clears that flag and sends all curves at once. The curve-to-view transform is
 * rebuilt on each call from the histogram axis, the drawing rectangle and the zoom fields, so it
 * follows them without caching.
 */
#include "clut/CLUTOpacityModel.h"

#include "clut/VoxelValueCounts.h"
#include "kit/core/Log.h"
#include "loading/QXData.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Four greys in equal steps from black to white, which changeColorToBW gives curve 0.
const CurveColors kBlackAndWhite{QColor::fromRgbF(0, 0, 0), QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3),
                                 QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3), QColor::fromRgbF(1, 1, 1)};
// Black, red, yellow and white, which changeColorToDefault gives curve 0.
const CurveColors kDefaultColors{QColor::fromRgbF(0, 0, 0), QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(1, 1, 0),
                                 QColor::fromRgbF(1, 1, 1)};

}  // namespace

// export_ keeps a reference to curves_; curves_ is declared before export_, so it is already built
// when export_ takes it.
CLUTOpacityModel::CLUTOpacityModel(kit::DelayedCall& delayedCalls) : export_(curves_, delayedCalls) {
    qCDebug(qxClut, "initcoder@CLUTOpacityView");
}

// With zoomFactor_ 1 and zoomFixedPoint_ 0, HUmin lands on the rectangle's left edge and HUmax on
// its right. The zoom stretches x, and zoomFixedPoint_ shifts it left by zoomFactor_ times its
// value in view units. y is scaled by the rectangle's height and offset by its top. Example: axis
// -1000 ... 3000, rectangle at x 0 and 400 wide, no zoom: scaleX is 0.1 and dx is 100, so value
// 1000 maps to 200.
QTransform CLUTOpacityModel::transform() const {
    const double range = double(histogram_.HUmax()) - double(histogram_.HUmin());
    const double width = drawingRect_.width();
    const double scaleX = zoomFactor_ * width / range;
    const double dx = drawingRect_.x() + zoomFactor_ * (-width * histogram_.HUmin() / range - zoomFixedPoint_);
    return QTransform(scaleX, 0, 0, drawingRect_.height(), dx, drawingRect_.y());
}

void CLUTOpacityModel::updateView() {
    Q_EMIT displayNeeded();
    // The export's provisional state comes from vrViewLowResolution_. Clearing the flag afterwards
    // keeps the next updateView from sending the same curve again.
    if (curves_.clutChanged())
        setCLUTtoVRView();
    curves_.setClutChanged(false);
}

std::optional<QPointF> CLUTOpacityModel::curvePointForViewPoint(QPointF view) const {
    bool invertible = false;
    const QTransform inverse = transform().inverted(&invertible);
    // A drawing rectangle of zero width or height makes the determinant zero, so there is no
    // inverse.
    if (!invertible)
        return std::nullopt;
    return inverse.map(view);
}

QPointF CLUTOpacityModel::controlPointForCurveAtIndex(qint32 index) const {
    // A missing curve gives a default-constructed point, (0, 0), not an empty result.
    if (!curves_.hasCurve(index))
        return {};
    return transform().map(CLUTCurves::controlPoint(curves_.curves()[index]));
}

void CLUTOpacityModel::selectCurveAtIndex(qint32 index) {
    if (!curves_.hasCurve(index))
        return;
    curves_.setSelectedCurveIndex(index);
    selection_.setSelectedPoint(controlPointForCurveAtIndex(index));
}

void CLUTOpacityModel::unselectPoints() {
    selection_.unselectPoints();
    // Clearing the flag first makes the updateView below a pure redisplay, so deselecting never
    // exports.
    curves_.setClutChanged(false);
    updateView();
}

void CLUTOpacityModel::removePointAtIndex(qint32 pointIndex, qint32 curveIndex) {
    if (!curves_.hasCurve(curveIndex))
        return;
    UndoManager::Grouping group(curves_.undoManager());
    const qsizetype n = curves_.curves()[curveIndex].size();
    // A curve of three points or fewer is removed whole. On a longer curve the first and last
    // points are kept, and a failed take returns before the selection is cleared; a curve of 5
    // points accepts point indexes 1 to 3.
    if (n <= 3)
        curves_.deleteCurveAtIndex(curveIndex);
    else if (pointIndex == 0 || pointIndex == n - 1 || !curves_.takePointAtIndex(pointIndex, curveIndex))
        return;
    unselectPoints();
}

std::optional<CLUTOpacityModel::PointIndex> CLUTOpacityModel::selectedPointIndex() const {
    if (!selection_.isAnyPointSelected())
        return std::nullopt;
    const qint32 count = qint32(curves_.count());
    // The search starts at the selected curve (curve 0 when none is valid) and wraps around, so
    // the selected curve wins when several curves hold a matching point. Example: with 4 curves
    // and curve 2 selected, the order is 2, 3, 0, 1. With no curves the loop never runs.
    const qint32 first = curves_.hasCurve(curves_.selectedCurveIndex()) ? curves_.selectedCurveIndex() : 0;
    for (qint32 k = 0; k < count; ++k) {
        const qint32 i = (first + k) % count;
        const CurvePoints& curve = curves_.curves()[i];
        for (qint32 j = 0; j < curve.size(); ++j)
            if (selection_.matches(curve[j]))
                return PointIndex{i, j};
    }
    return std::nullopt;
}

void CLUTOpacityModel::selectPointAtIndex(PointIndex index) {
    if (!curves_.hasPoint(index.point, index.curve))
        return;
    curves_.setSelectedCurveIndex(index.curve);
    selection_.setSelectedPoint(curves_.curves()[index.curve][index.point]);
    // The flag is cleared so updateView only redisplays. The call after it then sends the selected
    // curve as a final export, whatever vrViewLowResolution_ holds.
    curves_.setClutChanged(false);
    updateView();
    setCLUTtoVRView(false);
}

QPointF CLUTOpacityModel::movePointAtIndex(PointIndex index, QPointF to) {
    if (!curves_.hasPoint(index.point, index.curve))
        return {};
    // The point stored, selected and returned is the result of legalizePoint against its own
    // curve, which may differ from `to`.
    const QPointF moved = CLUTCurves::legalizePoint(to, curves_.curves()[index.curve], index.point);
    {
        // The grouping closes here, so only the replacement belongs to this undo step.
        UndoManager::Grouping group(curves_.undoManager());
        curves_.replacePointAtIndex(index.point, index.curve, moved);
    }
    curves_.setSelectedCurveIndex(index.curve);
    selection_.setSelectedPoint(moved);
    exportEveryCurve();
    return moved;
}

bool CLUTOpacityModel::removeSelectedPoint() {
    const auto index = selectedPointIndex();
    if (!index)
        return false;
    const qint32 last = qint32(curves_.curves()[index->curve].size()) - 1;
    // A curve of three points or fewer keeps every point, and the two ends are never taken; a
    // curve of 4 points allows only points 1 and 2.
    if (last < 3 || index->point == 0 || index->point == last)
        return false;
    {
        UndoManager::Grouping group(curves_.undoManager());
        if (!curves_.takePointAtIndex(index->point, index->curve))
            return false;
    }
    selection_.unselectPoints();
    exportEveryCurve();
    return true;
}

void CLUTOpacityModel::addCurveIfNeeded() {
    if (curves_.count() == 0)
        newCurve();
}

bool CLUTOpacityModel::removeSelectedCurve() {
    // Without a valid selected index, curve 0 is the candidate.
    const qint32 k = std::max(curves_.selectedCurveIndex(), 0);
    if (!selection_.isAnyPointSelected() || !curves_.hasCurve(k))
        return false;
    const QList<CurveColors>& colors = curves_.pointColors();
    // At least four curves are needed, so that three remain.
    if (colors.size() - 1 < CLUTExport::kSlotCount)
        return false;
    // Each channel slot must still be driven by another curve's first colour, by CLUTExport's own
    // test. With red, green, blue and white curves, removing the red one is allowed, as white has
    // red 1.0.
    for (qint32 slot = 0; slot < CLUTExport::kSlotCount; ++slot) {
        bool driven = false;
        for (qint32 i = 0; i < colors.size() && !driven; ++i)
            driven = i != k && CLUTExport::drivesSlot(colors[i].first(), slot);
        if (!driven)
            return false;
    }
    {
        UndoManager::Grouping group(curves_.undoManager());
        curves_.deleteCurveAtIndex(k);
    }
    selection_.unselectPoints();
    exportEveryCurve();
    return true;
}

void CLUTOpacityModel::changePointColor(const QColor& color) {
    if (!selection_.isAnyPointSelected())
        return;
    UndoManager::Grouping group(curves_.undoManager());
    // Any export that updateView sends below goes out as provisional.
    vrViewLowResolution_ = true;
    const QColor rgb = color.toRgb();
    // For each curve its points are tried before its control point. The first match recolours
    // either that point or, on a control-point match, the whole curve, and then stops.
    for (qint32 i = 0; i < curves_.count(); ++i) {
        const CurvePoints& curve = curves_.curves()[i];
        for (qint32 j = 0; j < curve.size(); ++j) {
            if (selection_.matches(curve[j])) {
                curves_.setColorForPointAtIndex(rgb, j, i);
                updateView();
                return;
            }
        }
        if (selection_.matches(controlPointForCurveAtIndex(i))) {
            curves_.setColorForCurveAtIndex(rgb, i);
            updateView();
            return;
        }
    }
}

void CLUTOpacityModel::setSelectedCurveChannel(int channel) {
    const qint32 k = std::max(curves_.selectedCurveIndex(), 0);
    if (!curves_.hasCurve(k) || channel < 0 || channel > kOpacityChannel)
        return;
    UndoManager::Grouping group(curves_.undoManager());
    // Channels 0 to 2 pass false here, so the curve is set not to drive the opacity.
    curves_.setCurveDrivesOpacity(k, channel == kOpacityChannel);
    // An opacity curve keeps its colours: they show it apart from the channel curves.
    if (channel != kOpacityChannel) {
        // A pure red, green or blue first colour is what CLUTExport's slot test routes to slot 0,
        // 1 or 2.
        const std::array<QColor, 3> channels{QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(0, 1, 0),
                                             QColor::fromRgbF(0, 0, 1)};
        curves_.setColorForCurveAtIndex(channels[std::size_t(channel)], k);
    }
    exportEveryCurve();
}

void CLUTOpacityModel::changeColorToBW() {
    UndoManager::Grouping group(curves_.undoManager());
    // Always curve 0, whatever is selected; changeColorToDefault does the same.
    curves_.replaceColorsOfCurveAtIndex(kBlackAndWhite, 0);
    updateView();
}

void CLUTOpacityModel::changeColorToDefault() {
    UndoManager::Grouping group(curves_.undoManager());
    curves_.replaceColorsOfCurveAtIndex(kDefaultColors, 0);
    updateView();
}

void CLUTOpacityModel::newCurve() {
    insertPreset(CurvePreset::newCurve);
}

void CLUTOpacityModel::newCurveWithWL(float wl, float ww) {
    insertPreset(CurvePreset::newCurveWithWL, CurvePreset::Window{wl, ww});
}

void CLUTOpacityModel::newCurve1WithWL(float wl, float ww) {
    insertPreset(CurvePreset::newCurve1WithWL, CurvePreset::Window{wl, ww});
}

void CLUTOpacityModel::newCurve2WithWL(float wl, float ww) {
    insertPreset(CurvePreset::newCurve2WithWL, CurvePreset::Window{wl, ww});
}

void CLUTOpacityModel::newCurveBWWithWL(float wl, float ww) {
    insertPreset(CurvePreset::newCurveBWWithWL, CurvePreset::Window{wl, ww});
}

void CLUTOpacityModel::newCurveR() {
    insertPreset(CurvePreset::newCurveR);
}

void CLUTOpacityModel::newCurveG() {
    insertPreset(CurvePreset::newCurveG);
}

void CLUTOpacityModel::newCurveB() {
    insertPreset(CurvePreset::newCurveB);
}

void CLUTOpacityModel::insertPreset(const CurvePreset& preset, std::optional<CurvePreset::Window> window) {
    // count is taken before the insertion, so both clamped indexes lie within the list once the
    // curve is in. With an empty list, a preset placed at 2 goes to index 0, and index 0 is
    // selected.
    const qint32 count = qint32(curves_.count());
    if (preset.logLine)
        qCDebug(qxClut, "%s", preset.logLine);
    if (preset.logsCurveCount)
        qCDebug(qxClut, "curves count: %d", count);
    UndoManager::Grouping group(curves_.undoManager());
    // On a list shorter than the preset's place the curve goes at the end and selects itself.
    curves_.addCurveAtindex(std::min(preset.insertAt, count),
                            preset.points(window, histogram_.HUmin(), histogram_.HUmax(), histogram_.hasVolume(),
                                          curves_.curves()),
                            preset.colors());
    selection_.setSelectedPoint(controlPointForCurveAtIndex(std::min(preset.selectAt, count)));
    // Only computed presets set the changed flag and send a final export through updateView; other
    // presets are not exported here.
    if (preset.isComputed()) {
        curves_.setClutChanged(true);
        vrViewLowResolution_ = false;
        updateView();
    }
}

void CLUTOpacityModel::setWL(float wl, float ww) {
    const qint32 k = std::max(curves_.selectedCurveIndex(), 0);
    if (!curves_.hasCurve(k))
        return;
    const CurvePoints& curve = curves_.curves()[k];
    // half is half the span from the first to the last point. A zero span or NaN is left alone, as
    // the relative distance below divides by it.
    const float half = float((curve.last().x() - curve.first().x()) / 2);
    if (!(half > 0))
        return;
    const float centre = float(curve.first().x() + half);
    const float shift = wl - centre;
    // Each point moves by shift, then outward or inward by grow times g, its distance from the
    // centre relative to half (0 in the middle, 1 at the ends). Example: curve 0 ... 100 with wl
    // 200 and ww 200 gives centre 50, shift 150 and grow 50. The first point goes to 100, a middle
    // point at 50 to 200, and the last to 300.
    const float grow = ww / 2 - half;
    const qint32 n = qint32(curve.size());

    UndoManager::Grouping group(curves_.undoManager());
    for (qint32 i = 0; i < n; ++i) {
        const QPointF p = curves_.curves()[k][i];
        const float g = float(std::abs(p.x() - centre) / half);
        const double x = i < n / 2 ? p.x() + shift - g * grow : p.x() + shift + g * grow;
        curves_.replacePointAtIndex(i, k, CLUTCurves::legalizePoint(QPointF(x, p.y()), curves_.curves()[k], i));
    }
    // Each point was clamped against neighbours whose later ones had not moved yet, so the whole
    // curve is legalized once more.
    curves_.replacePointsOfCurveAtIndex(k, CLUTCurves::legalized(curves_.curves()[k]));
    curves_.setClutChanged(true);
    // The resulting export from updateView is provisional.
    vrViewLowResolution_ = true;
    updateView();
}

bool CLUTOpacityModel::updateVolumeDataWithQXData(const QXData& data,
                                                  const std::optional<CurveSet>& startingCurves) {
    // Uncountable voxels return before the undo group opens, leaving the histogram and the curves
    // untouched.
    auto counts = VoxelValueCounts::count(data);
    if (!counts)
        return false;
    UndoManager::Grouping group(curves_.undoManager());
    histogram_.setVolume(std::make_shared<const VoxelValueCounts>(std::move(*counts)));
    if (startingCurves) {
        insertCurveSet(*startingCurves);
    } else {
        newCurveR();
        newCurveG();
        newCurveB();
    }
    // All curves go to the renderer in one pass, last to first.
    setInitialCLUTtoVRView();
    Q_EMIT displayNeeded();
    return true;
}

std::optional<CLUTOpacityModel::CurvesWindow> CLUTOpacityModel::curvesWindow() const {
    std::optional<double> low, high;
    for (const CurvePoints& curve : curves_.curves())
        for (const QPointF& p : curve) {
            // value_or seeds each bound with the first point's x. Example: points at -200, 50 and
            // 300 give level 50 and width 500.
            low = std::min(low.value_or(p.x()), p.x());
            high = std::max(high.value_or(p.x()), p.x());
        }
    if (!low)
        return std::nullopt;
    return CurvesWindow{(*low + *high) / 2, *high - *low};
}

void CLUTOpacityModel::moveAndWidenCurves(double levelDelta, double widthDelta) {
    const std::optional<CurvesWindow> window = curvesWindow();
    if (!window || (levelDelta == 0 && widthDelta == 0))
        return;
    qsizetype mostPoints = 0;
    for (const CurvePoints& curve : curves_.curves())
        mostPoints = std::max(mostPoints, curve.size());
    // The width never falls below the point spacing times the gaps of the longest curve, at least
    // one gap; with 5 points and spacing s it keeps 4s.
    const double narrowest = CLUTCurves::kPointSpacing * double(std::max<qsizetype>(mostPoints - 1, 1));
    const double width = std::max(window->width + widthDelta, narrowest);
    // Curves of one value (width 0) only move.
    const double scale = window->width > 0 ? width / window->width : 1.0;
    const double level = window->level + levelDelta;

    UndoManager::Grouping group(curves_.undoManager());
    for (qint32 k = 0; k < curves_.curves().size(); ++k) {
        CurvePoints moved = curves_.curves()[k];
        for (QPointF& p : moved)
            p.setX(level + (p.x() - window->level) * scale);
        curves_.replacePointsOfCurveAtIndex(k, CLUTCurves::spreadApart(moved));
    }
    exportEveryCurve();
}

void CLUTOpacityModel::insertCurveSet(const CurveSet& set) {
    qint32 at = 0;
    // The index advances only when addCurveAtindex accepts a curve, so refused curves leave no gap
    // and the set keeps its order. Curves without a colour list are not read.
    for (qint32 i = 0; i < set.curves.size() && i < set.pointColors.size(); ++i)
        at += curves_.addCurveAtindex(at, set.curves[i], set.pointColors[i], set.drivesOpacityAt(i)) ? 1 : 0;
    selection_.setSelectedPoint(controlPointForCurveAtIndex(0));
}

void CLUTOpacityModel::replaceCurves(const CurveSet& set) {
    if (set.curves.isEmpty())
        return;
    UndoManager::Grouping group(curves_.undoManager());
    // Deleting from the last index down keeps the lower indexes valid during the loop.
    for (qint32 i = qint32(curves_.count()) - 1; i >= 0; --i)
        curves_.deleteCurveAtIndex(i);
    insertCurveSet(set);
    curves_.setSelectedCurveIndex(0);
    exportEveryCurve();
}

void CLUTOpacityModel::exportEveryCurve() {
    // Clearing the flag first keeps a later updateView from resending the selected curve on top of
    // this full export.
    curves_.setClutChanged(false);
    setInitialCLUTtoVRView();
    Q_EMIT displayNeeded();
}

void CLUTOpacityModel::undo() {
    // Nothing is exported when there is nothing to undo; redo does the same.
    if (!canUndo())
        return;
    curves_.undoManager().undo();
    exportEveryCurve();
}

void CLUTOpacityModel::redo() {
    if (!canRedo())
        return;
    curves_.undoManager().redo();
    exportEveryCurve();
}
