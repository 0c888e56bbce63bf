#include "viewer3d/InteractiveQuality.h"

std::optional<InteractiveQuality::Quality> InteractiveQuality::tick(bool changed, double now) {
    if (changed) {
        moving_ = true;
        lastChange_ = now;
        return Quality::Interactive;
    }
    if (moving_ && now - lastChange_ >= kRestSeconds) {
        moving_ = false;
        return Quality::Full;
    }
    return std::nullopt;
}
