// When frames are drawn and at what quality: fast while things change, after 0.2 s of rest
// the full-quality passes of one picture, one per tick, then nothing at rest.
#include "viewer3d/InteractiveQuality.h"

#include <gtest/gtest.h>

#include <optional>

TEST(InteractiveQualityTest, FastWhileChangingThenTheFullQualityPasses) {
    using Q = InteractiveQuality::Quality;
    constexpr int kPasses = InteractiveQuality::kRefinementPasses;
    struct Tick {
        double time;
        bool changed;
        std::optional<Q> drawn;
        int repeat = 1;  // ticks 1 ms apart
    };
    const Tick ticks[] = {
        {0.000, true, Q::Interactive},   // first frame
        {0.016, false, std::nullopt},
        {0.100, true, Q::Interactive},   // a drag event
        {0.250, false, std::nullopt},    // a pause between two drag events is not rest
        {0.280, true, Q::Interactive},
        {0.470, false, std::nullopt},
        {0.481, false, Q::Full, kPasses},  // 0.2 s after the last change
        {0.500, false, std::nullopt},      // at rest
        {5.000, false, std::nullopt},
        {5.010, true, Q::Interactive},
        {5.300, false, Q::Full, 2},
        {5.310, true, Q::Interactive},   // a change in the middle of the passes ends them
        {5.400, false, std::nullopt},
        {5.600, false, Q::Full, kPasses},
        {5.700, false, std::nullopt},
    };
    InteractiveQuality quality;
    EXPECT_EQ(quality.current(), Q::Full);
    for (const Tick& t : ticks) {
        for (int i = 0; i < t.repeat; ++i) {
            const double now = t.time + 0.001 * i;
            EXPECT_EQ(quality.tick(t.changed, now), t.drawn) << "at " << now;
            if (t.drawn) {
                EXPECT_EQ(quality.current(), *t.drawn) << "at " << now;
            }
        }
    }
    EXPECT_EQ(quality.current(), Q::Full);
}
