// The range test that decides which blocks of the volume are empty: whether some value of
// a block's range gets opacity from the curves (the opacity curve when there is one), or
// from the window in greyscale.
#include "viewer3d/VolumeTransferFunction.h"

#include <gtest/gtest.h>

namespace {

// The editor's red preset curve in slot 0.
std::array<CLUTSlot, 3> redOnly() {
    std::array<CLUTSlot, 3> clutSlots{};
    clutSlots[0] = {{50, 85, 395, 532}, {0.618f, 0.868f, 0.766f, 0.443f}};
    return clutSlots;
}

}  // namespace

TEST(VolumeTransferFunctionTest, RangesThatGetOpacity) {
    struct Case {
        const char* name;
        std::int64_t mode;
        std::int32_t wl, ww;
        std::array<CLUTSlot, 3> clutSlots;
        float lo, hi;
        bool visible;
        std::optional<CLUTSlot> opacity = std::nullopt;
    };
    // An opacity curve from 200 to 400: the channel curves then only colour.
    const CLUTSlot opacity{{200, 250, 350, 400}, {0, 0.5f, 0.5f, 0}};
    std::array<CLUTSlot, 3> rising{};
    rising[1] = {{0, 100, 200, 300}, {0, 0, 0.5f, 0}};  // zero up to 100, a peak at 200
    std::array<CLUTSlot, 3> unordered{};
    unordered[0] = {{300, 200, 100, 0}, {1, 1, 1, 1}};
    const Case cases[] = {
        {"air below the curve", 0, 1300, 1700, redOnly(), -1000, 49, false},
        {"soft tissue reaching the curve", 0, 1300, 1700, redOnly(), 30, 50, true},
        {"bone above the curve", 0, 1300, 1700, redOnly(), 533, 1450, false},
        {"an interface through the curve", 0, 1300, 1700, redOnly(), 45, 1400, true},
        {"inside the curve", 0, 1300, 1700, redOnly(), 100, 110, true},
        {"where the curve is zero", 0, 1300, 1700, rising, 0, 100, false},
        {"just past its zero part", 0, 1300, 1700, rising, 0, 101, true},
        {"slots all zero", 0, 1300, 1700, {}, -32768, 32767, false},
        {"points out of order hold nothing", 0, 1300, 1700, unordered, -32768, 32767, false},
        {"below the window", 1, 1300, 1700, {}, -1000, 450, false},
        {"into the window", 1, 1300, 1700, {}, -1000, 451, true},
        {"above the window", 1, 1300, 1700, {}, 3000, 3000, true},
        {"threshold", 1, 100, 0, {}, 0, 99, false},
        {"at the threshold", 1, 100, 0, {}, 0, 100, true},
        {"mode 257 is mode 1 on the GPU", 257, 1300, 1700, redOnly(), 100, 110, false},
        {"other modes use the curves", 2, 1300, 1700, redOnly(), 100, 110, true},
        {"coloured but transparent", 0, 1300, 1700, redOnly(), 100, 190, false, opacity},
        {"into the opacity curve", 0, 1300, 1700, redOnly(), 100, 210, true, opacity},
        {"opaque without colour", 0, 1300, 1700, {}, 300, 300, true, opacity},
        {"greyscale ignores the opacity curve", 1, 1300, 1700, {}, 300, 300, false, opacity},
    };
    for (const Case& c : cases) {
        const VolumeTransferFunction f(c.mode, c.wl, c.ww, c.clutSlots, c.opacity);
        EXPECT_EQ(f.isVisibleInRange(c.lo, c.hi), c.visible) << c.name;
    }
}
