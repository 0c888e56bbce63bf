/*
 * Converts Qt mouse and wheel events into Events whose window locations use the content view's
 * bottom-left origin, and maps such locations back into a view. EventTranslator carries state from
 * one call to the next: the last global pointer position, for movement deltas, and the wheel
 * remainder below one notch. One translator should therefore see one widget's events in order.
 */
#include "kit/ui/Event.h"

#include <QMainWindow>
#include <QMouseEvent>
#include <QWheelEvent>

namespace kit {

namespace {

unsigned modifierFlags(Qt::KeyboardModifiers m) {
    unsigned flags = 0;
    if (m & Qt::ShiftModifier) flags |= ModifierShift;
    if (m & Qt::ControlModifier) flags |= ModifierControl;
    if (m & Qt::AltModifier) flags |= ModifierOption;
    if (m & Qt::MetaModifier) flags |= ModifierCommand;
    return flags;
}

// Maps the point into the content view, then flips y: in a content view 400 high, a point 100
// below the top becomes y 300.
QPointF locationInWindow(const QWidget& receiver, QPointF local) {
    const QWidget* content = contentView(&receiver);
    const QPointF p = receiver.mapTo(content, local);
    return {p.x(), content->height() - p.y()};
}

}  // namespace

const QWidget* contentView(const QWidget* widget) {
    const QWidget* window = widget->window();
    if (const auto* main = qobject_cast<const QMainWindow*>(window); main && main->centralWidget())
        return main->centralWidget();
    return window;
}

// Undoes the flip into the content's y-down coordinates, maps the point into the view, then flips
// it again by the view's own height.
QPointF convertPointFromWindow(const QWidget* view, QPointF locationInWindow) {
    const QWidget* content = contentView(view);
    const QPointF qtInContent(locationInWindow.x(), content->height() - locationInWindow.y());
    const QPointF local = view == content ? qtInContent : view->mapFrom(content, qtInContent);
    return {local.x(), view->height() - local.y()};
}

Event EventTranslator::mouse(Event::Type type, const QMouseEvent& event, const QWidget& receiver) {
    Event e;
    e.type = type;
    e.locationInWindow = locationInWindow(receiver, event.position());
    const QPointF global = event.globalPosition();
    // A press reports no movement, because lastGlobal_ may still hold where an earlier gesture
    // ended.
    const bool starts = type == Event::Type::LeftMouseDown || type == Event::Type::RightMouseDown ||
                        type == Event::Type::OtherMouseDown;
    if (!starts) {
        e.deltaX = global.x() - lastGlobal_.x();
        e.deltaY = global.y() - lastGlobal_.y();
    }
    lastGlobal_ = global;
    e.modifierFlags = modifierFlags(event.modifiers());
    e.clickCount = starts ? 1 : 0;
    return e;
}

Event EventTranslator::wheel(const QWheelEvent& event, const QWidget& receiver) {
    Event e;
    e.type = Event::Type::ScrollWheel;
    e.locationInWindow = locationInWindow(receiver, event.position());
    // A notch is 120 eighths of a degree; touchpads send fractions of it, which add up. The
    // carry stays in eighths, so that fractions make whole notches without rounding error.
    const int eighths = scrollCarry_ + event.angleDelta().y();
    const double amount = eighths / 120.0;
    e.scrollingDeltaY = amount;
    // The C++ remainder keeps the sign of eighths, so a backward scroll of -150 leaves a carry of
    // -30.
    scrollCarry_ = eighths % 120;
    e.deltaY = amount;
    e.modifierFlags = modifierFlags(event.modifiers());
    return e;
}

}  // namespace kit
