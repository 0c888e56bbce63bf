/*
 * Routes one view's Qt mouse and wheel events through MouseInput into Events and hands them to the
 * typed handlers. By default each handler passes its event down a chain of next responders.
 * routeEvent is the entry point from the view's event(), dispatch picks the handler, and passOn
 * forwards the event unless the next responder's widget is gone.
 */
#include "kit/ui/EventHandling.h"

#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace kit {

void EventHandling::dispatch(const Event& event) {
    switch (event.type) {
    case Event::Type::LeftMouseDown: mouseDown(event); break;
    case Event::Type::LeftMouseDragged: mouseDragged(event); break;
    case Event::Type::LeftMouseUp: mouseUp(event); break;
    case Event::Type::RightMouseDown: rightMouseDown(event); break;
    case Event::Type::RightMouseDragged: rightMouseDragged(event); break;
    case Event::Type::RightMouseUp: rightMouseUp(event); break;
    case Event::Type::OtherMouseDown: otherMouseDown(event); break;
    case Event::Type::OtherMouseDragged: otherMouseDragged(event); break;
    case Event::Type::OtherMouseUp: otherMouseUp(event); break;
    case Event::Type::MouseMoved: mouseMoved(event); break;
    case Event::Type::ScrollWheel: scrollWheel(event); break;
    }
}

// nextView_ watches the next responder's widget, so nextResponder returns null once that widget is
// destroyed instead of handing back a dangling next_.
void EventHandling::setNextResponder(EventHandling* next) {
    next_ = next;
    nextView_ = next ? &next->view_ : nullptr;
}

void EventHandling::passOn(const Event& event) const {
    if (EventHandling* next = nextResponder())
        next->dispatch(event);
}

bool EventHandling::acceptsMouseMovedEvents() const { return view_.hasMouseTracking(); }

void EventHandling::setAcceptsMouseMovedEvents(bool accepts) { view_.setMouseTracking(accepts); }

bool EventHandling::routeEvent(QEvent& event) {
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        auto e = input_.press(mouse, view_, [this](const Event& press) { return acceptsFirstMouse(press); });
        if (!e)
            break;
        // The translator gives every press a click count of 1; a Qt double-click event raises it
        // to 2.
        if (event.type() == QEvent::MouseButtonDblClick)
            e->clickCount = 2;
        dispatch(*e);
        // The menu pops up only after rightMouseDown has run, at the press's global position.
        if (e->type == Event::Type::RightMouseDown)
            if (QMenu* menu = menuForEvent(*e))
                menu->popup(mouse.globalPosition().toPoint());
        break;
    }
    case QEvent::MouseMove:
        // Qt sends moves without a button only with mouse tracking on, but a synthesised or
        // forwarded event must not slip past a view that did not ask for them either.
        if (const auto e = input_.move(static_cast<const QMouseEvent&>(event), view_);
            e && (e->type != Event::Type::MouseMoved || acceptsMouseMovedEvents()))
            dispatch(*e);
        break;
    case QEvent::MouseButtonRelease:
        if (const auto e = input_.release(static_cast<const QMouseEvent&>(event), view_))
            dispatch(*e);
        break;
    case QEvent::Wheel: dispatch(input_.wheel(static_cast<const QWheelEvent&>(event), view_)); break;
    // Events of other types are left unaccepted, so the view's base class handles them.
    default: return false;
    }
    event.accept();
    return true;
}

}  // namespace kit
