/*
 * Keeps the curves, their per-point colours and their opacity flags as three lists that stay index
 * for index, changing them only through the edits below. Each edit first registers a closure that
 * calls the opposite edit with captured indices or copies of the old values, and only then changes
 * the lists. Edits that touch curves or colours may set the changed flag. The static helpers only
 * compute new points and never touch the lists or the undo manager.
 */
#include "clut/CLUTCurves.h"

#include <algorithm>

namespace {

// Compares the 16-bit red, green and blue after conversion to RGB, so alpha is ignored and colours
// held in another colour spec still match.
bool sameRgb(const QColor& a, const QColor& b) {
    const QRgba64 ca = a.toRgb().rgba64();
    const QRgba64 cb = b.toRgb().rgba64();
    return ca.red() == cb.red() && ca.green() == cb.green() && ca.blue() == cb.blue();
}

}  // namespace

bool CLUTCurves::hasPoint(qint32 pointIndex, qint32 curveIndex) const {
    return hasCurve(curveIndex) && pointIndex >= 0 && pointIndex < curves_[curveIndex].size();
}

bool CLUTCurves::addCurveAtindex(qint32 index, CurvePoints points, CurveColors colors, bool drivesOpacity) {
    if (index < 0 || index > curves_.size() || points.isEmpty() || points.size() != colors.size())
        return false;
    // The inverse deletes whatever sits at this index; an index equal to count appends, so its
    // undo deletes the last curve.
    undoManager_.registerUndo([this, index] { deleteCurveAtIndex(index); });
    curves_.insert(index, std::move(points));
    pointColors_.insert(index, std::move(colors));
    drivesOpacity_.insert(index, drivesOpacity);
    return true;
}

void CLUTCurves::deleteCurveAtIndex(qint32 index) {
    if (!hasCurve(index))
        return;
    clutChanged_ = true;
    // The closure holds copies of the three entries, so the undo re-inserts the same curve at the
    // same index.
    undoManager_.registerUndo(
        [this, index, points = curves_[index], colors = pointColors_[index], opacity = drivesOpacity_[index]] {
            addCurveAtindex(index, points, colors, opacity);
        });
    curves_.removeAt(index);
    pointColors_.removeAt(index);
    drivesOpacity_.removeAt(index);
    // Keeps the selection inside the shortened list, e.g. 3 selected with 3 curves left becomes 2;
    // with no curves left, or a negative selection, it becomes 0.
    selectedCurveIndex_ = std::clamp<qint32>(selectedCurveIndex_, 0, std::max<qint32>(curves_.size() - 1, 0));
}

void CLUTCurves::moveCurveAtIndex(qint32 from, qint32 to) {
    if (!hasCurve(from) || !hasCurve(to) || from == to)
        return;
    // After a move the element stands at `to`, so moving it back from `to` to `from` restores the
    // order, e.g. move(0, 3) is undone by move(3, 0).
    undoManager_.registerUndo([this, from, to] { moveCurveAtIndex(to, from); });
    curves_.move(from, to);
    pointColors_.move(from, to);
    drivesOpacity_.move(from, to);
}

void CLUTCurves::sendToBackCurveAtIndex(qint32 index) {
    const qint32 last = curves_.size() - 1;
    if (!hasCurve(index) || index == last)
        return;
    clutChanged_ = false;
    moveCurveAtIndex(index, last);
}

void CLUTCurves::sendToFrontCurveAtIndex(qint32 index) {
    if (!hasCurve(index) || index == 0)
        return;
    clutChanged_ = false;
    moveCurveAtIndex(index, 0);
}

void CLUTCurves::addPoint(QPointF point, qint32 pointIndex, qint32 curveIndex, const QColor& color) {
    // A point index equal to the curve's size appends the point.
    if (!hasCurve(curveIndex) || pointIndex < 0 || pointIndex > curves_[curveIndex].size())
        return;
    undoManager_.registerUndo([this, pointIndex, curveIndex] { takePointAtIndex(pointIndex, curveIndex); });
    curves_[curveIndex].insert(pointIndex, point);
    pointColors_[curveIndex].insert(pointIndex, color);
}

bool CLUTCurves::takePointAtIndex(qint32 pointIndex, qint32 curveIndex) {
    if (!hasPoint(pointIndex, curveIndex))
        return false;
    undoManager_.registerUndo([this, pointIndex, curveIndex, point = curves_[curveIndex][pointIndex],
                               color = pointColors_[curveIndex][pointIndex]] {
        addPoint(point, pointIndex, curveIndex, color);
    });
    curves_[curveIndex].removeAt(pointIndex);
    pointColors_[curveIndex].removeAt(pointIndex);
    return true;
}

void CLUTCurves::replacePointAtIndex(qint32 pointIndex, qint32 curveIndex, QPointF point) {
    if (!hasPoint(pointIndex, curveIndex))
        return;
    undoManager_.registerUndo([this, pointIndex, curveIndex, old = curves_[curveIndex][pointIndex]] {
        replacePointAtIndex(pointIndex, curveIndex, old);
    });
    curves_[curveIndex][pointIndex] = point;
}

void CLUTCurves::replacePointsOfCurveAtIndex(qint32 curveIndex, const CurvePoints& points) {
    if (!hasCurve(curveIndex) || points.size() != curves_[curveIndex].size())
        return;
    // Unchanged points leave no undo record, so undoing this takes one step per point that moved.
    for (qint32 i = 0; i < points.size(); ++i)
        if (curves_[curveIndex][i] != points[i])
            replacePointAtIndex(i, curveIndex, points[i]);
}

void CLUTCurves::shiftCurveAtIndex(qint32 index, float shift) {
    if (!hasCurve(index))
        return;
    // Moves every opacity by the same amount without clamping to 0 ... kMaximumOpacity; the undo
    // shifts by the negated amount.
    undoManager_.registerUndo([this, index, shift] { shiftCurveAtIndex(index, -shift); });
    for (QPointF& point : curves_[index])
        point.ry() += shift;
}

QPointF CLUTCurves::legalizePoint(QPointF point, const CurvePoints& curve, qint32 index) {
    const qint32 n = curve.size();
    // Index n stands for a point appended after the last one, so it is checked only against
    // curve[n - 1].
    if (index >= 1 && index <= n && point.x() <= curve[index - 1].x() + kPointSpacing)
        point.setX(curve[index - 1].x() + kPointSpacing);
    // Index -1 stands for a point placed before curve[0]. The right check runs second, so it wins:
    // with neighbours at 100 and 105, x = 102 is first pushed to 110, then pulled back to 95.
    if (index >= -1 && index < n - 1 && point.x() >= curve[index + 1].x() - kPointSpacing)
        point.setX(curve[index + 1].x() - kPointSpacing);
    point.setY(std::clamp(point.y(), 0.0, kMaximumOpacity));
    return point;
}

CurvePoints CLUTCurves::legalized(CurvePoints curve) {
    for (qint32 i = 0; i < curve.size(); ++i)
        curve[i] = legalizePoint(curve[i], curve, i);
    return curve;
}

CurvePoints CLUTCurves::spreadApart(CurvePoints curve) {
    for (qsizetype i = 1; i < curve.size(); ++i)
        curve[i].setX(std::max(curve[i].x(), curve[i - 1].x() + kPointSpacing));
    return curve;
}

QPointF CLUTCurves::controlPoint(const CurvePoints& curve) {
    const qsizetype n = curve.size();
    if (n == 0)
        return {};
    const double x = (curve.first().x() + curve.last().x()) / 2;
    // Opacities 0.2, 0.4, 0.6, 0.8 give (0.4 + 0.6) * 0.25 = 0.25; opacities 0.2, 0.6, 1.0 give
    // 0.6 * 0.5 = 0.3.
    const double h = n % 2 == 0 ? (curve[n / 2 - 1].y() + curve[n / 2].y()) * 0.25 : curve[(n - 1) / 2].y() * 0.5;
    return {x, h};
}

void CLUTCurves::setColorForCurveAtIndex(const QColor& color, qint32 index) {
    // Builds one colour per point, so this goes through the same undo and changed-flag path as a
    // full colour list.
    if (hasCurve(index))
        setColorsForCurveAtIndex(CurveColors(curves_[index].size(), color), index);
}

void CLUTCurves::setCurveDrivesOpacity(qint32 index, bool drivesOpacity) {
    // Setting the value the curve already has leaves no undo record.
    if (!hasCurve(index) || drivesOpacity_[index] == drivesOpacity)
        return;
    undoManager_.registerUndo([this, index, old = drivesOpacity_[index]] { setCurveDrivesOpacity(index, old); });
    drivesOpacity_[index] = drivesOpacity;
    clutChanged_ = true;
}

void CLUTCurves::setColorsForCurveAtIndex(const CurveColors& colors, qint32 index) {
    if (replaceColorsOfCurveAtIndex(colors, index))
        clutChanged_ = true;
}

bool CLUTCurves::replaceColorsOfCurveAtIndex(const CurveColors& colors, qint32 index) {
    if (!hasCurve(index) || colors.size() < curves_[index].size())
        return false;
    // The undo goes through setColorsForCurveAtIndex, so undoing does set the changed flag.
    undoManager_.registerUndo([this, index, old = pointColors_[index]] { setColorsForCurveAtIndex(old, index); });
    // A longer list is cut to the curve's point count.
    pointColors_[index] = colors.first(curves_[index].size());
    return true;
}

void CLUTCurves::setColorForPointAtIndex(const QColor& color, qint32 pointIndex, qint32 curveIndex) {
    if (!hasPoint(pointIndex, curveIndex))
        return;
    const QColor old = pointColors_[curveIndex][pointIndex];
    // An edit with no visible RGB change leaves no undo record and does not set the flag.
    if (sameRgb(old, color))
        return;
    clutChanged_ = true;
    undoManager_.registerUndo([this, pointIndex, curveIndex, old] { setColorForPointAtIndex(old, pointIndex, curveIndex); });
    pointColors_[curveIndex][pointIndex] = color;
}
