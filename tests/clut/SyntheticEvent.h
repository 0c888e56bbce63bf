#pragma once

#include "kit/ui/Event.h"

// A mouse event as the platform would deliver it, for driving the editor without a window.
inline kit::Event syntheticEvent(kit::Event::Type type, QPointF at, double dx = 0, double dy = 0,
                                 unsigned flags = 0) {
    kit::Event e;
    e.type = type;
    e.locationInWindow = at;
    e.deltaX = dx;
    e.deltaY = dy;
    e.modifierFlags = flags;
    return e;
}
