#pragma once

#include "clut/editor/CLUTSideBar.h"

#include <QPointF>
#include <QString>

#include <functional>

class CLUTOpacityModel;
namespace kit {
struct Event;
}

// The editor's mouse without its widget: a press selects a point, a curve (its control
// point) or a place on a segment; a drag moves or stretches what is selected, or pans the
// value axis when nothing is; hover names what lies under the pointer. Every gesture, press
// to release, is one undo step. Locations are in view points (y up); the events give the
// movement (y down) and the modifier keys.
class CLUTMouse {
public:
    // Runs on release for the highlighted hot spot of a press in the side bar.
    using HotSpotAction = std::function<void(CLUTSideBar::HotSpot)>;

    // The side bar is the one that the last drawing pass laid out.
    CLUTMouse(CLUTOpacityModel& model, CLUTSideBar& sideBar, HotSpotAction hotSpotAction);
    ~CLUTMouse();
    CLUTMouse(const CLUTMouse&) = delete;
    CLUTMouse& operator=(const CLUTMouse&) = delete;

    // The hit tests of a press; each selects what it hits and exports as the editor does.
    bool selectPointAtPosition(QPointF p);
    bool selectControlPointAtPosition(QPointF p);
    bool clickOnLineAtPosition(QPointF p);

    void mouseDown(const kit::Event& event, QPointF location);
    void mouseDragged(const kit::Event& event, QPointF location);
    void mouseUp(const kit::Event& event, QPointF location);
    // The pointer over the editor without a button; returns the text of the label that
    // follows the pointer: the hot spot's name over the side bar, else the value and
    // opacity under the pointer (see `labelFor`).
    QString mouseMoved(QPointF location);
    // The label while dragging: the dragged point's value and opacity, else the pointer's.
    QString dragLabel(QPointF location) const;
    // "x: <value> <unit>" over "opacity: <opacity>" for a place in curve coordinates, the
    // opacity kept within 0 ... 1.
    QString labelFor(QPointF curvePoint) const;
    // The stored values' unit ("HU" for CT), or none.
    void setValueUnit(const QString& unit) { valueUnit_ = unit; }
    // The pointer left the editor.
    void mouseExited();

private:
    void endGesture();
    bool dragCurve(qint32 index, const kit::Event& event, QPointF location);

    CLUTOpacityModel& model_;
    CLUTSideBar& sideBar_;
    HotSpotAction hotSpotAction_;
    QString valueUnit_;
    bool gestureOpen_ = false;
    bool pressInSideBar_ = false;
};
