/*
 * Keeps three pieces of state. A change restarts motion and cancels any pending refinement. The
 * first tick after kRestSeconds of quiet arms the passes, and each later tick spends one.
 */
#include "viewer3d/InteractiveQuality.h"

std::optional<InteractiveQuality::Quality> InteractiveQuality::tick(bool changed, double now) {
    if (changed) {
        moving_ = true;
        lastChange_ = now;
        passesLeft_ = 0;
        return Quality::Interactive;
    }
    if (moving_ && now - lastChange_ >= kRestSeconds) {
        moving_ = false;
        passesLeft_ = kRefinementPasses;
    }
    if (moving_ || passesLeft_ == 0)
        return std::nullopt;
    --passesLeft_;
    return Quality::Full;
}
