/*
 * Classifies Qt presses, moves and releases by button and translates them with one
 * EventTranslator. It applies the first-mouse rule through swallowingPress_, which a press sets
 * and a release clears, so a swallowed press also suppresses the drags and the release that follow
 * it.
 */
#include "kit/ui/MouseInput.h"

#include <QMouseEvent>
#include <QWidget>

namespace kit {

namespace {

// The button's own event type of a press or a release: left (and any other button but the
// right and the middle), right or other.
Event::Type typeOf(Qt::MouseButton button, Event::Type left, Event::Type right, Event::Type other) {
    if (button == Qt::RightButton)
        return right;
    return button == Qt::MiddleButton ? other : left;
}

}  // namespace

std::optional<Event> MouseInput::press(const QMouseEvent& event, const QWidget& receiver,
                                       const AcceptsFirstMouse& acceptsFirstMouse) {
    const Event e = translator_.mouse(typeOf(event.button(), Event::Type::LeftMouseDown, Event::Type::RightMouseDown,
                                             Event::Type::OtherMouseDown),
                                      event, receiver);
    // The flag is recomputed on every press, so an accepted press clears any earlier swallowing.
    swallowingPress_ = !receiver.window()->isActiveWindow() && !acceptsFirstMouse(e);
    if (swallowingPress_)
        return std::nullopt;
    return e;
}

std::optional<Event> MouseInput::move(const QMouseEvent& event, const QWidget& receiver) {
    Event::Type type = Event::Type::MouseMoved;
    if (event.buttons() & Qt::LeftButton)
        type = Event::Type::LeftMouseDragged;
    else if (event.buttons() & Qt::RightButton)
        type = Event::Type::RightMouseDragged;
    else if (event.buttons() & Qt::MiddleButton)
        type = Event::Type::OtherMouseDragged;
    // Translating before the check keeps lastGlobal_ current while drags are swallowed, so later
    // deltas start from the real position.
    const Event e = translator_.mouse(type, event, receiver);
    // Moves without a button pass even while a press is swallowed.
    if (swallowingPress_ && type != Event::Type::MouseMoved)
        return std::nullopt;
    return e;
}

std::optional<Event> MouseInput::release(const QMouseEvent& event, const QWidget& receiver) {
    const Event e = translator_.mouse(
        typeOf(event.button(), Event::Type::LeftMouseUp, Event::Type::RightMouseUp, Event::Type::OtherMouseUp), event,
        receiver);
    if (swallowingPress_) {
        swallowingPress_ = false;
        return std::nullopt;
    }
    return e;
}

}  // namespace kit
