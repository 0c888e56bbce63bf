#pragma once

#include "kit/ui/Event.h"
#include "kit/ui/MouseInput.h"

#include <QPointer>

class QEvent;
class QMenu;
class QWidget;

namespace kit {

// The platform's mouse handlers of one view (a QWidget that derives from this too), and the
// one place where that view's Qt mouse and wheel events become Events.
class EventHandling {
public:
    explicit EventHandling(QWidget& view) : view_(view) {}
    virtual ~EventHandling() = default;
    EventHandling(const EventHandling&) = delete;
    EventHandling& operator=(const EventHandling&) = delete;

    // The defaults pass the event on to the next responder, if there is one.
    virtual void mouseDown(const Event& event) { passOn(event); }
    virtual void mouseDragged(const Event& event) { passOn(event); }
    virtual void mouseUp(const Event& event) { passOn(event); }
    virtual void mouseMoved(const Event& event) { passOn(event); }
    virtual void rightMouseDown(const Event& event) { passOn(event); }
    virtual void rightMouseDragged(const Event& event) { passOn(event); }
    virtual void rightMouseUp(const Event& event) { passOn(event); }
    virtual void otherMouseDown(const Event& event) { passOn(event); }
    virtual void otherMouseDragged(const Event& event) { passOn(event); }
    virtual void otherMouseUp(const Event& event) { passOn(event); }
    virtual void scrollWheel(const Event& event) { passOn(event); }
    // Whether the click that activates an inactive window also acts in the view.
    virtual bool acceptsFirstMouse(const Event&) const { return false; }
    // The context menu that a right press shows after rightMouseDown; null for none. The view
    // keeps ownership.
    virtual QMenu* menuForEvent(const Event&) { return nullptr; }

    // Hands an event to the handler of its type.
    virtual void dispatch(const Event& event);

    // The view that this one passes its events on to (an overlay's view beneath); null for none.
    EventHandling* nextResponder() const { return nextView_ ? next_ : nullptr; }
    void setNextResponder(EventHandling* next);

    // Pointer motion without a button reaches mouseMoved only in views that ask for it; asking
    // turns on the widget's mouse tracking.
    bool acceptsMouseMovedEvents() const;
    void setAcceptsMouseMovedEvents(bool accepts);

protected:
    // Turns one Qt event of the view into an Event and dispatches it: presses (a double click
    // is a press) after the first-mouse rule, moves, releases and the wheel. Returns whether
    // the event was one of those; the view's event() calls this before its base class.
    bool routeEvent(QEvent& event);

private:
    void passOn(const Event& event) const;

    QWidget& view_;
    MouseInput input_;
    EventHandling* next_ = nullptr;
    // Guards next_: a view that goes away is no longer passed anything.
    QPointer<QWidget> nextView_;
};

}  // namespace kit
