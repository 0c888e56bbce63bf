/*
 * Checks where CurvePreset::points places a new four-point curve. The inputs are an optional
 * window, the value axis, whether a volume is loaded, and the curves already present. The test
 * also checks each preset's opacities and colours. Curves are reduced to their four x's, since
 * placement moves only x.
 */
#include "clut/CurvePreset.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Xs = std::array<double, 4>;

Xs fourXsOf(const CurvePoints& points) {
    EXPECT_EQ(points.size(), 4);
    return {points[0].x(), points[1].x(), points[2].x(), points[3].x()};
}

// The y's are zero because placement looks only at the existing curves' x's.
CurvePoints curveAt(const Xs& x) {
    return {{x[0], 0}, {x[1], 0}, {x[2], 0}, {x[3], 0}};
}

void expectFourXs(const Xs& actual, const Xs& expected) {
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-9) << "x" << i;
}

using W = CurvePreset::Window;

}  // namespace

// Each new curve is placed with the ones before it already in the list.
TEST(CurvePresetTest, PlacementsAndOverlapSteps) {
    struct Case {
        const char* what;
        const CurvePreset& preset;
        std::optional<W> window;
        float HUmin, HUmax;
        bool volume;
        QList<Xs> existing;
        Xs expected;
    };
    // Range placement puts the x's at 0.45, 0.5, 0.55 and 0.6 of the axis. On -1024 to 3071 (span
    // 4095), 0.45 gives -1024 + 1842.75 = 818.75. Without a volume this holds even where the fixed
    // 12 to 549 placement would fit. On the fixed placement, a first or last x closer than 40 to
    // another curve's pushes the curve 40 further right. A distance of exactly 40 is no conflict.
    // A last x of 560 is 11 from 549 and 29 from 589, so the curve moves twice, to 629. A window
    // of centre 300 and width 400 spans 100 to 500. A window reaching past 3071 falls back to
    // range placement, stepping 1% of the axis.
    const Case cases[] = {
        {"no volume: range placement", CurvePreset::newCurve, {}, -100000, 100000, false, {}, {-10000, 0, 10000, 20000}},
        {"no volume, second curve: one step of 2000", CurvePreset::newCurve, {}, -100000, 100000, false,
         {{-10000, 0, 10000, 20000}}, {-8000, 2000, 12000, 22000}},
        {"no volume yet: the fixed placement fits but waits for a volume", CurvePreset::newCurve, {}, -1024, 3071,
         false, {}, {818.75, 1023.5, 1228.25, 1433}},
        {"CT axis: fixed placement", CurvePreset::newCurve, {}, -1024, 3071, true, {}, {12, 202, 404, 549}},
        {"CT axis, second curve: 40 further right", CurvePreset::newCurve, {}, -1024, 3071, true,
         {{12, 202, 404, 549}}, {52, 242, 444, 589}},
        {"CT axis, third curve", CurvePreset::newCurve, {}, -1024, 3071, true,
         {{52, 242, 444, 589}, {12, 202, 404, 549}}, {92, 282, 484, 629}},
        {"exactly one step away is no conflict", CurvePreset::newCurve, {}, -1024, 3071, true,
         {{52, 100, 200, 2000}, {-28, 100, 200, 3000}}, {12, 202, 404, 549}},
        {"last x within a step of another last x", CurvePreset::newCurve, {}, -1024, 3071, true,
         {{500, 520, 540, 560}}, {92, 282, 484, 629}},
        {"fixed placement needs 12 ... 549 on the axis", CurvePreset::newCurve, {}, 13, 3071, true, {},
         {1389.1, 1542, 1694.9, 1847.8}},
        {"window placement", CurvePreset::newCurveWithWL, W{300, 400}, -1024, 3071, false, {},
         {100, 100 + 0.33519553 * 400, 100 + 0.59590317 * 400, 500}},
        {"window thirds", CurvePreset::newCurveBWWithWL, W{300, 300}, -1024, 3071, false, {}, {150, 250, 350, 450}},
        {"window past the axis: range placement, step 1% of the axis", CurvePreset::newCurve1WithWL, W{3000, 400},
         -1024, 3071, true, {{818.75, 900, 1000, 1100}}, {818.75 + double(40.95f), 1023.5 + double(40.95f),
                                                   1228.25 + double(40.95f), 1433 + double(40.95f)}},
        {"window at the axis edges fits", CurvePreset::newCurve2WithWL, W{1023.5f, 4095}, -1024, 3071, true, {},
         {-1024, -1024 + 0.33519553 * 4095, -1024 + 0.59590317 * 4095, 3071}},
        {"red preset: fixed points, no overlap avoidance", CurvePreset::newCurveR, {}, -1024, 3071, true,
         {{50, 85, 395, 532}}, {50, 85, 395, 532}},
        {"green preset", CurvePreset::newCurveG, {}, -100000, 100000, false, {}, {50, 214, 390, 532}},
        {"blue preset", CurvePreset::newCurveB, {}, 0, 1, false, {}, {50, 130, 232, 532}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<CurvePoints> existing;
        for (const Xs& x : c.existing)
            existing.append(curveAt(x));
        // Each case builds its existing curves afresh, so one case's list never leaks into the
        // next.
        expectFourXs(fourXsOf(c.preset.points(c.window, c.HUmin, c.HUmax, c.volume, existing)), c.expected);
    }
}

TEST(CurvePresetTest, OpacitiesAndColoursInPointOrder) {
    const QColor black = QColor::fromRgbF(0, 0, 0), red = QColor::fromRgbF(1, 0, 0),
                 yellow = QColor::fromRgbF(1, 1, 0), white = QColor::fromRgbF(1, 1, 1);
    // The y's are compared exactly, so any rounding change in the preset's opacities shows here.
    const CurvePoints points = CurvePreset::newCurve.points({}, -1024, 3071, true, {});
    EXPECT_EQ(points[0].y(), 0);
    EXPECT_EQ(points[1].y(), 0.16431676725154984);
    EXPECT_EQ(points[2].y(), 0.3646916505762094);
    EXPECT_EQ(points[3].y(), 0.8258329128825032);
    EXPECT_EQ(CurvePreset::newCurve.colors(), (CurveColors{black, red, yellow, white}));

    const CurveColors bw = CurvePreset::newCurveBWWithWL.colors();
    // The black-and-white preset's two middle colours sit at thirds between black and white.
    EXPECT_FLOAT_EQ(bw[1].redF(), 1.0f / 3);
    EXPECT_FLOAT_EQ(bw[2].blueF(), 2.0f / 3);
    for (const QColor& c : CurvePreset::newCurveR.colors())
        EXPECT_EQ(c, red);
    // The red preset gives the same fixed opacities even on a 0 to 1 axis.
    const CurvePoints r = CurvePreset::newCurveR.points({}, 0, 1, false, {});
    EXPECT_EQ(r[0].y(), 0.618);
    EXPECT_EQ(r[3].y(), 0.443);
}
