#pragma once

#include "viewer3d/CLUTSlot.h"

#include <array>
#include <cstdint>

// How stored values become colour and opacity in the volume rendering, as the fragment
// shader applies them. Mode 1 is a greyscale through the window: grey 0 at level -
// width/2 up to 1 at level + width/2 (a width below 1 thresholds at the level), and the
// grey is also the opacity. Every other mode uses the three slots as the red, green and
// blue channels, each a piecewise-linear function through its four points and zero
// outside them; the opacity is the largest of the three; the window takes no part.
// Opacities are per reference length of ray (see VolumeRayCasting).
class VolumeTransferFunction {
public:
    VolumeTransferFunction(std::int64_t clutmode, std::int32_t wl, std::int32_t ww,
                           const std::array<CLUTSlot, 3>& slots);

    bool usesWindow() const { return greyscale_; }
    // Opacity at one stored value.
    float opacity(float value) const;
    // True when some value in lo ... hi gets an opacity above 0 (a block of the volume
    // whose values all lie outside is empty and may be leapt over).
    bool isVisibleInRange(float lo, float hi) const;

private:
    bool greyscale_;
    float level_, width_;
    std::array<CLUTSlot, 3> slots_;
};
