// When frames are drawn and at what quality: fast while things change, one full frame
// after 0.2 s of rest, nothing at rest.
#include "viewer3d/InteractiveQuality.h"

#include <gtest/gtest.h>

#include <optional>

TEST(InteractiveQualityTest, FastWhileChangingThenOneFullFrame) {
    using Q = InteractiveQuality::Quality;
    struct Tick {
        double time;
        bool changed;
        std::optional<Q> drawn;
    };
    const Tick ticks[] = {
        {0.000, true, Q::Interactive},   // first frame
        {0.016, false, std::nullopt},
        {0.100, true, Q::Interactive},   // a drag event
        {0.250, false, std::nullopt},    // a pause between two drag events is not rest
        {0.280, true, Q::Interactive},
        {0.470, false, std::nullopt},
        {0.481, false, Q::Full},         // 0.2 s after the last change
        {0.500, false, std::nullopt},    // at rest
        {5.000, false, std::nullopt},
        {5.010, true, Q::Interactive},
        {5.300, false, Q::Full},
    };
    InteractiveQuality quality;
    EXPECT_EQ(quality.current(), Q::Full);
    for (const Tick& t : ticks) {
        EXPECT_EQ(quality.tick(t.changed, t.time), t.drawn) << "at " << t.time;
        if (t.drawn) {
            EXPECT_EQ(quality.current(), *t.drawn) << "at " << t.time;
        }
    }
    EXPECT_EQ(quality.current(), Q::Full);
}
