#pragma once

#include "kit/ui/Event.h"

#include <functional>
#include <optional>

namespace kit {

// One view's Qt mouse and wheel events as Events, with the first-mouse rule: the press
// that activates an inactive window is swallowed, with its drag and release, unless the
// view accepts it. Empty results are swallowed events.
class MouseInput {
public:
    using AcceptsFirstMouse = std::function<bool(const Event&)>;

    std::optional<Event> press(const QMouseEvent& event, const QWidget& receiver,
                               const AcceptsFirstMouse& acceptsFirstMouse);
    std::optional<Event> move(const QMouseEvent& event, const QWidget& receiver);
    std::optional<Event> release(const QMouseEvent& event, const QWidget& receiver);
    Event wheel(const QWheelEvent& event, const QWidget& receiver) { return translator_.wheel(event, receiver); }

private:
    EventTranslator translator_;
    bool swallowingPress_ = false;
};

}  // namespace kit
