/*
 * Turns pointer events into model edits and keeps the gesture's state between them. mouseDown
 * opens an undo group, and endGesture closes it on release, on the next press or on destruction. A
 * press tries the side bar first, then a point, a control point and a segment. A drag either pans
 * or lets each curve in index order move what is selected. A release runs the hot-spot action and
 * sends the curves to the 3D view when the gesture changed them. gestureOpen_ and pressInSideBar_
 * carry a gesture from press to release.
 */
#include "clut/editor/CLUTMouse.h"

#include "clut/editor/CLUTDrag.h"
#include "clut/editor/CLUTHitTest.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/editor/Localized.h"
#include "kit/ui/Event.h"

#include <algorithm>
#include <climits>
#include <cmath>

CLUTMouse::CLUTMouse(CLUTOpacityModel& model, CLUTSideBar& sideBar, HotSpotAction hotSpotAction)
    : model_(model), sideBar_(sideBar), hotSpotAction_(std::move(hotSpotAction)) {}

// Closes a gesture still open, so no undo group stays open.
CLUTMouse::~CLUTMouse() {
    endGesture();
}

bool CLUTMouse::selectPointAtPosition(QPointF p) {
    // The point diameter is the tolerance, so the hit square is twice the diameter wide.
    const CLUTHitTest hits(model_.curves().curves(), model_.transform(), model_.appearance().pointDiameter);
    const auto hit = hits.pointAt(p);
    if (hit) {
        model_.selection().setSelectedPoint(model_.curves().curves()[hit->curve][hit->point]);
        model_.curves().setSelectedCurveIndex(hit->curve);
        // Clears the change flag: merely selecting a point is not an edit to export at release.
        model_.curves().setClutChanged(false);
        model_.updateView();
    }
    // A press on a point sends its curve at once; a miss sends the curve selected before.
    model_.setCLUTtoVRView(false);
    return bool(hit);
}

bool CLUTMouse::selectControlPointAtPosition(QPointF p) {
    const CLUTHitTest hits(model_.curves().curves(), model_.transform(), model_.appearance().pointDiameter);
    const auto curve = hits.controlPointAt(p);
    if (!curve)
        return false;
    model_.selectCurveAtIndex(*curve);
    model_.updateView();
    return true;
}

// Needs both a curve place for p and a segment under p. It marks the curves changed, so the
// release exports them.
bool CLUTMouse::clickOnLineAtPosition(QPointF p) {
    const CLUTHitTest hits(model_.curves().curves(), model_.transform(), model_.appearance().pointDiameter);
    const auto place = model_.curvePointForViewPoint(p);
    if (!place || !hits.segmentAt(p))
        return false;
    model_.curves().setClutChanged(true);
    model_.selection().setSelectedPoint(*place);
    model_.updateView();
    return true;
}

void CLUTMouse::mouseDown(const kit::Event&, QPointF location) {
    // A press whose release never came (the pointer grabbed elsewhere) ends its step here.
    endGesture();
    // Resets the flag so that only this gesture's edits trigger the export in mouseUp.
    model_.curves().setClutChanged(false);
    model_.beginUndoGrouping();
    gestureOpen_ = true;
    // Full resolution during a press; dragging switches to low resolution until the release.
    model_.setVrViewLowResolution(false);
    // The side bar hides the curves under it, and its hot spots act on the selection.
    pressInSideBar_ = sideBar_.clickInSideBarAtPosition(location);
    if (pressInSideBar_ || selectPointAtPosition(location))
        return;
    // Cleared before the remaining tests, so a press on empty space leaves nothing selected and a
    // drag then pans.
    model_.unselectPoints();
    if (!selectControlPointAtPosition(location))
        clickOnLineAtPosition(location);
}

void CLUTMouse::mouseDragged(const kit::Event& event, QPointF location) {
    if (pressInSideBar_)
        return;
    // With nothing selected, a mostly horizontal drag moves the zoom's fixed point against the
    // pointer. deltaX 20 at zoom 4 moves it by -5. A mostly vertical drag only redraws.
    if (!model_.selection().isAnyPointSelected()) {
        if (std::abs(event.deltaX) > std::abs(event.deltaY))
            model_.setZoomFixedPoint(float(model_.zoomFixedPoint() - event.deltaX / model_.zoomFactor()));
        model_.updateView();
        return;
    }
    const auto pointer = model_.curvePointForViewPoint(location);
    if (!pointer)
        return;
    model_.setVrViewLowResolution(true);
    model_.curves().setClutChanged(true);
    model_.setMousePositionX(float(pointer->x()));
    // Index order; the first curve dragged whole ends the event.
    for (qint32 i = 0; i < model_.curves().count(); ++i)
        if (dragCurve(i, event, *pointer))
            return;
}

// One curve's turn in a drag: its selected point or end (with Option or Shift), then the
// curve itself when its control point is the selection. True when the curve was dragged whole.
// Shift does what Option does because window managers (Openbox, GNOME, KDE) take Alt-drags
// to move the window: the editor never sees them.
bool CLUTMouse::dragCurve(qint32 i, const kit::Event& event, QPointF pointer) {
    CLUTCurves& curves = model_.curves();
    if (curves.curves()[i].isEmpty())
        return false;
    CurveSelection& selection = model_.selection();
    const CLUTDrag drag(model_.transform());
    // Either Option or Shift turns a move into a stretch.
    const bool option = event.modifierFlags & (kit::ModifierOption | kit::ModifierShift);
    if (option) {
        const CurvePoints& curve = curves.curves()[i];
        const bool first = selection.matches(curve.first());
        if (first || selection.matches(curve.last())) {
            curves.replacePointsOfCurveAtIndex(i, drag.stretchFromEnd(curve, first, event.deltaX));
            // The selection is matched by point value, so it must take the end's new value, or the
            // next drag event would find no match.
            selection.setSelectedPoint(first ? curves.curves()[i].first() : curves.curves()[i].last());
            model_.updateView();
        }
    } else {
        // Each point equal to the selection follows the pointer, after CLUTCurves::legalizePoint
        // has adjusted it for its curve and index.
        for (qint32 j = 0; j < curves.curves()[i].size(); ++j) {
            if (!selection.matches(curves.curves()[i][j]))
                continue;
            const QPointF moved = CLUTCurves::legalizePoint(pointer, curves.curves()[i], j);
            curves.replacePointAtIndex(j, i, moved);
            selection.setSelectedPoint(moved);
            model_.updateView();
        }
    }
    // Tests the control point after any point moves above. A whole-curve drag uses the event's
    // deltas, not the pointer's place.
    if (!selection.matches(model_.controlPointForCurveAtIndex(i)))
        return false;
    const CurvePoints& curve = curves.curves()[i];
    curves.replacePointsOfCurveAtIndex(i, option ? drag.stretchSymmetrically(curve, event.deltaX)
                                                 : drag.move(curve, event.deltaX, event.deltaY));
    selection.setSelectedPoint(model_.controlPointForCurveAtIndex(i));
    model_.updateView();
    return true;
}

void CLUTMouse::mouseUp(const kit::Event&, QPointF) {
    // A hot spot acts only when the press began in the side bar and a spot is still highlighted at
    // release.
    if (pressInSideBar_)
        if (const auto spot = sideBar_.highlighted()) {
            hotSpotAction_(*spot);
            sideBar_.setHighlighted(*spot, false);
            model_.setNeedsDisplay();
        }
    pressInSideBar_ = false;
    // The undo group closes before the export, so the export follows the finished step.
    endGesture();
    model_.setVrViewLowResolution(false);
    if (model_.curves().clutChanged())
        model_.setCLUTtoVRView();
}

// Safe to call twice; only the first call after beginUndoGrouping ends the group.
void CLUTMouse::endGesture() {
    if (!gestureOpen_)
        return;
    gestureOpen_ = false;
    model_.endUndoGrouping();
}

QString CLUTMouse::mouseMoved(QPointF location) {
    QString label;
    // Over the side bar there is no pointer value, so the histogram's hover markers go.
    if (sideBar_.clickInSideBarAtPosition(location)) {
        if (const auto spot = sideBar_.hoverAtPosition(location))
            label = CLUTSideBar::label(*spot);
        model_.setMousePositionX(CLUTOpacityModel::kNoMousePosition);
    } else if (const auto place = model_.curvePointForViewPoint(location)) {
        // Outside the side bar its hot spots are not under the pointer.
        sideBar_.clearHighlights();
        label = labelFor(*place);
        model_.setMousePositionX(float(place->x()));
    }
    model_.updateView();
    return label;
}

QString CLUTMouse::dragLabel(QPointF location) const {
    if (const auto index = model_.selectedPointIndex())
        return labelFor(model_.curves().curves()[index->curve][index->point]);
    const auto place = model_.curvePointForViewPoint(location);
    return place ? labelFor(*place) : QString();
}

QString CLUTMouse::labelFor(QPointF curvePoint) const {
    // Truncates toward zero, then clamps before the cast so huge values stay in int range: -3.7
    // shows -3, and 1e12 shows INT_MAX.
    const double x = std::clamp(std::trunc(curvePoint.x()), double(INT_MIN), double(INT_MAX));
    QString label = localizedFormat("x: %d", int(x));
    if (!valueUnit_.isEmpty())
        label += QLatin1Char(' ') + valueUnit_;
    return label + QLatin1Char('\n') + localizedFormat("opacity: %.3f", std::clamp(curvePoint.y(), 0.0, 1.0));
}

// Drops the highlights and the pointer value, so neither survives the pointer leaving.
void CLUTMouse::mouseExited() {
    sideBar_.clearHighlights();
    model_.setMousePositionX(CLUTOpacityModel::kNoMousePosition);
    model_.updateView();
}
