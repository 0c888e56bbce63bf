#pragma once

#include <QPointF>

class QMouseEvent;
class QWheelEvent;
class QWidget;

namespace kit {

enum ModifierFlag : unsigned {
    ModifierShift = 1u << 0,
    ModifierControl = 1u << 1,
    ModifierOption = 1u << 2,  // Alt
    ModifierCommand = 1u << 3, // Meta
};

// A mouse or scroll event in the platform's terms: the location in points in the window's
// content view, origin bottom left, y up; movements in points, y down; one wheel notch is
// a scroll of 1, away from the user positive.
struct Event {
    enum class Type {
        LeftMouseDown,
        LeftMouseDragged,
        LeftMouseUp,
        RightMouseDown,
        RightMouseDragged,
        RightMouseUp,
        OtherMouseDown,  // the middle button
        OtherMouseDragged,
        OtherMouseUp,
        MouseMoved,
        ScrollWheel,
    };
    Type type = Type::MouseMoved;
    QPointF locationInWindow;
    double deltaX = 0;
    double deltaY = 0;
    double scrollingDeltaY = 0;
    unsigned modifierFlags = 0;
    int clickCount = 0;
};

// The window's content view: the central widget of a main window, else the window.
const QWidget* contentView(const QWidget* widget);

// A point of the window's content (y up) in the coordinates of `view` (y up), as the
// platform's convertPoint:fromView:nil does.
QPointF convertPointFromWindow(const QWidget* view, QPointF locationInWindow);

// Turns Qt's events for one widget into Events: keeps the last pointer position for the
// movements and carries wheel fractions over from one event to the next.
class EventTranslator {
public:
    Event mouse(Event::Type type, const QMouseEvent& event, const QWidget& receiver);
    Event wheel(const QWheelEvent& event, const QWidget& receiver);

private:
    QPointF lastGlobal_;
    int scrollCarry_ = 0;  // eighths of a degree, less than a notch
};

}  // namespace kit
