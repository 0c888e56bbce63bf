/*
 * Turns key presses into model calls. keyDown dispatches each key to one action. selectNeighbour
 * walks a flat list of every (curve, point) index. moveSelected offsets the selected point and
 * stores it through the model's movePointAtIndex. Keys that are not the editor's return false, so
 * the widget can pass them on.
 */
#include "clut/editor/CLUTKeyboard.h"

#include "clut/CLUTOpacityModel.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kOpacityStep = 0.01;
constexpr int kFarSteps = 10;

}  // namespace

bool CLUTKeyboard::keyDown(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    switch (key) {
    case Qt::Key_Tab: return selectNeighbour(shift ? -1 : 1);
    case Qt::Key_Backtab: return selectNeighbour(-1);
    case Qt::Key_Left: return moveSelected(-1, 0, shift);
    case Qt::Key_Right: return moveSelected(1, 0, shift);
    case Qt::Key_Up: return moveSelected(0, 1, shift);
    case Qt::Key_Down: return moveSelected(0, -1, shift);
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Delete removes the selected point when the model reports one, and otherwise the selected
        // curve.
        return model_.selectedPointIndex() ? model_.removeSelectedPoint() : model_.removeSelectedCurve();
    default: return false;
    }
}

// Builds the list curve by curve, then point by point. The next index wraps: with 3 points, at
// index 2, step 1 gives (2 + 1 + 3) % 3 = 0, and at index 0, step -1 gives 2. Adding count keeps
// the left operand non-negative. With no current point, forward picks the first and backward the
// last.
bool CLUTKeyboard::selectNeighbour(int step) {
    const QList<CurvePoints>& curves = model_.curves().curves();
    std::vector<CLUTOpacityModel::PointIndex> order;
    for (qint32 i = 0; i < curves.size(); ++i)
        for (qint32 j = 0; j < curves[i].size(); ++j)
            order.push_back({i, j});
    if (order.empty())
        return false;
    const auto current = model_.selectedPointIndex();
    const auto at = current ? std::find(order.begin(), order.end(), *current) : order.end();
    const auto count = std::ptrdiff_t(order.size());
    std::ptrdiff_t next = 0;
    if (at != order.end())
        next = ((at - order.begin()) + step + count) % count;
    else if (step < 0)
        next = count - 1;
    model_.selectPointAtIndex(order[std::size_t(next)]);
    return true;
}

bool CLUTKeyboard::moveSelected(int dx, int dy, bool far) {
    const auto index = model_.selectedPointIndex();
    if (!index)
        return false;
    // About one pixel of the value axis, in whole stored values (points keep whole values).
    const double pixel = 1 / std::max(model_.transform().m11(), 1e-9);
    const double valueStep = std::max(1.0, std::round(pixel));
    // With Shift the step is ten times as large: 40 values, or 0.1 of opacity.
    const double factor = far ? kFarSteps : 1;
    const QPointF point = model_.curves().curves()[index->curve][index->point];
    model_.movePointAtIndex(*index, point + QPointF(dx * valueStep * factor, dy * kOpacityStep * factor));
    return true;
}
