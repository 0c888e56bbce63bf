#pragma once

#include <optional>

// Decides at what quality a frame is drawn. While the picture keeps changing (the view
// moves, a curve or the window is dragged) frames are drawn fast at interactive quality;
// once nothing has changed for kRestSeconds, kRefinementPasses frames are drawn at full
// quality, one per tick (the renderer refines one picture with them), and then nothing
// until the next change. A short pause between two drag events is not rest.
class InteractiveQuality {
public:
    enum class Quality { Full, Interactive };
    static constexpr double kRestSeconds = 0.2;
    static constexpr int kRefinementPasses = 8;

    // One tick of the frame clock at time `now` (seconds): whether the state changed since
    // the last tick. Returns the quality of the frame to draw, or nothing when the picture
    // on screen is still the right one.
    std::optional<Quality> tick(bool changed, double now);
    // The quality that a frame drawn now has (for a redraw that the view itself asks for).
    Quality current() const { return moving_ ? Quality::Interactive : Quality::Full; }

private:
    bool moving_ = false;
    double lastChange_ = 0;
    // Full-quality frames still to draw at rest.
    int passesLeft_ = 0;
};
