#pragma once

#include "viewer3d/CLUTSlot.h"

#include <array>
#include <cstdint>
#include <optional>

// Which stored values the volume rendering shows, by the fragment shader's rules. Mode 1 is
// a greyscale through the window: grey 0 at level - width/2 up to 1 at level + width/2 (a
// width below 1 thresholds at the level), the opacity a tenth of the grey. Every other
// mode uses the three slots as the red, green and blue channels, each a piecewise-linear
// function through its four points and zero outside them; the opacity is the largest of
// the three, or the opacity curve's when there is one; the window takes no part.
class VolumeTransferFunction {
public:
    VolumeTransferFunction(std::int64_t clutmode, std::int32_t wl, std::int32_t ww,
                           const std::array<CLUTSlot, 3>& slots,
                           const std::optional<CLUTSlot>& opacity = std::nullopt);

    // True when some value in lo ... hi gets an opacity above 0 (a block of the volume
    // whose values all lie outside is empty and may be leapt over).
    bool isVisibleInRange(float lo, float hi) const;

private:
    bool greyscale_;
    float level_, width_;
    std::array<CLUTSlot, 3> slots_;
    std::optional<CLUTSlot> opacity_;
};
