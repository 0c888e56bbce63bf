/*
 * Decides whether any stored value in a range gets opacity. The greyscale case compares against
 * the window, and the colour case checks whether any curve segment is above zero over the range. A
 * block grid uses the answer to mark blocks empty.
 */
#include "viewer3d/VolumeTransferFunction.h"

#include <algorithm>

namespace {

// A linear segment is positive somewhere on an interval when it is at one of its ends.
bool curvePositiveIn(const CLUTSlot& slot, float lo, float hi) {
    for (int i = 0; i < 3; ++i) {
        const float x0 = slot.x[i], x1 = slot.x[i + 1];
        // Skips segments of zero or negative width, and NaN ends, because `!(x1 > x0)` also
        // rejects them; this also prevents division by zero below.
        if (!(x1 > x0))
            continue;
        // Clips the segment to the interval; for a segment 100 ... 200 and a range 250 ... 300, a
        // = 250 > b = 200, so there is no overlap.
        const float a = std::max(lo, x0), b = std::min(hi, x1);
        if (a > b)
            continue;
        const auto at = [&](float v) { return slot.y[i] + (slot.y[i + 1] - slot.y[i]) * ((v - x0) / (x1 - x0)); };
        if (at(a) > 0 || at(b) > 0)
            return true;
    }
    return false;
}

}  // namespace

VolumeTransferFunction::VolumeTransferFunction(std::int64_t clutmode, std::int32_t wl, std::int32_t ww,
                                               const std::array<CLUTSlot, 3>& slots,
                                               const std::optional<CLUTSlot>& opacity)
    : greyscale_((clutmode & 0xFF) == 1), level_(static_cast<float>(wl)), width_(static_cast<float>(ww)),
      slots_(slots), opacity_(opacity) {}

bool VolumeTransferFunction::isVisibleInRange(float lo, float hi) const {
    // The grey rises with the value, so only `hi` matters: with level 1300 and width 1600, a block
    // shows once hi > 500.
    if (greyscale_)
        return width_ < 1 ? hi >= level_ : hi > level_ - 0.5f * width_;
    // When an opacity curve is set, it alone decides, and the colour slots are not consulted.
    if (opacity_)
        return curvePositiveIn(*opacity_, lo, hi);
    return std::any_of(slots_.begin(), slots_.end(), [&](const CLUTSlot& s) { return curvePositiveIn(s, lo, hi); });
}
