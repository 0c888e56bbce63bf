/*
 * Turns Qt mouse presses, moves and releases into platform events, returning an empty optional
 * when the event should not reach a handler. A press that only brings an inactive window forward,
 * when the view does not accept the first mouse, is swallowed: the drags after it are dropped too,
 * and the release returns nothing and clears the flag, so the next press starts fresh.
 */
#include "kit/MouseInput.h"

#include <QMouseEvent>
#include <QWidget>

namespace kit {

std::optional<Event> MouseInput::press(const QMouseEvent& event, const QWidget& receiver,
                                       const AcceptsFirstMouse& acceptsFirstMouse) {
    const bool right = event.button() == Qt::RightButton;
    const Event e = translator_.mouse(right ? Event::Type::RightMouseDown : Event::Type::LeftMouseDown, event, receiver);
    // Only an inactive window can swallow a press; acceptsFirstMouse gets the translated event to
    // decide.
    swallowingPress_ = !receiver.window()->isActiveWindow() && !acceptsFirstMouse(e);
    if (swallowingPress_)
        return std::nullopt;
    return e;
}

std::optional<Event> MouseInput::move(const QMouseEvent& event, const QWidget& receiver) {
    // With both buttons held, the left button wins and the event is a left drag.
    Event::Type type = Event::Type::MouseMoved;
    if (event.buttons() & Qt::LeftButton)
        type = Event::Type::LeftMouseDragged;
    else if (event.buttons() & Qt::RightButton)
        type = Event::Type::RightMouseDragged;
    const Event e = translator_.mouse(type, event, receiver);
    // Plain moves still pass while a press is swallowed; only the drags of that click are dropped.
    if (swallowingPress_ && type != Event::Type::MouseMoved)
        return std::nullopt;
    return e;
}

std::optional<Event> MouseInput::release(const QMouseEvent& event, const QWidget& receiver) {
    const bool right = event.button() == Qt::RightButton;
    const Event e = translator_.mouse(right ? Event::Type::RightMouseUp : Event::Type::LeftMouseUp, event, receiver);
    if (swallowingPress_) {
        swallowingPress_ = false;
        return std::nullopt;
    }
    return e;
}

}  // namespace kit
