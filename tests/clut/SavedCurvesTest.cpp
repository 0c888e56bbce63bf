/*
 * Checks that saved curves survive a round trip through the standard user defaults under
 * SavedCurves::kKey. save stores a CLUTCurves, and load returns its curves, point colours and
 * opacity flags, or nothing. The fixture clears the key before and after each test, so the shared
 * store never carries one test's curves into another. The refusal cases spell out the rules a
 * stored set must keep to be loaded.
 */
#include "clut/editor/SavedCurves.h"

#include "kit/core/UserDefaults.h"
#include "ChannelColours.h"

#include <gtest/gtest.h>

namespace {


struct SavedCurvesFixture : ::testing::Test {
    kit::UserDefaults& defaults = kit::UserDefaults::standard();
    CLUTCurves curves;

    SavedCurvesFixture() { defaults.removeObjectForKey(SavedCurves::kKey); }
    ~SavedCurvesFixture() override { defaults.removeObjectForKey(SavedCurves::kKey); }

    // Appends after the last curve, with one colour for every point.
    void add(const CurvePoints& points, const QColor& color) {
        curves.addCurveAtindex(qint32(curves.count()), points, CurveColors(points.size(), color));
    }
};

}  // namespace

TEST_F(SavedCurvesFixture, NothingSavedGivesNothing) {
    EXPECT_FALSE(SavedCurves::load(defaults));
}

TEST_F(SavedCurvesFixture, CurvesAndColoursComeBackExactly) {
    add({{50, 0.157}, {130, 0.371}, {232, 0.5}, {532, 0.713}}, kBlue);
    add({{50.25, 0.41}, {214, 0.748}, {390, 0.58}, {532, 0.571}}, kGreen);
    add({{-1000.125, 0}, {85, 0.999}, {532, 0.443}}, kRed);
    // A fractional colour with partial alpha checks that colour components come back exactly, not
    // just whole-valued ones.
    curves.setColorForPointAtIndex(QColor::fromRgbF(1.0f / 3, 0.5f, 0.25f, 0.75f), 1, 2);
    curves.setCurveDrivesOpacity(1, true);
    SavedCurves::save(curves, defaults);

    const auto loaded = SavedCurves::load(defaults);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->curves, curves.curves());
    EXPECT_EQ(loaded->pointColors, curves.pointColors());
    // Only the curve set above drives opacity; the others read back false.
    EXPECT_EQ(loaded->drivesOpacity, (QList<bool>{false, true, false}));
}

TEST_F(SavedCurvesFixture, UnsoundSavedCurvesAreRefused) {
    const QString three = R"({"points": [[0, 0.1], [20, 0.5]], "colors": [[1, 0, 0, 1], [1, 0, 0, 1]]},
                             {"points": [[0, 0.1], [20, 0.5]], "colors": [[0, 1, 0, 1], [0, 1, 0, 1]]})";
    const auto withThird = [&](const char* third) { return QStringLiteral("[%1, %2]").arg(three, third); };
    struct Case {
        const char* what;
        QString text;
    };
    // The refusals imply these rules: a list of at least three curves, and at least two points per
    // curve. Each point needs one colour, and a point is two numbers. Colour components must be at
    // most 1. x's must rise and lie at least 10 apart, so 0 and 9 is refused while 0 and 20 loads.
    // Opacities must stay below 1.
    const Case cases[] = {
        {"not JSON", "[{\"points\": "},
        {"not a list", "{\"points\": []}"},
        {"two curves", QStringLiteral("[%1]").arg(three)},
        {"one point", withThird(R"({"points": [[0, 0.1]], "colors": [[0, 0, 1, 1]]})")},
        {"colours missing", withThird(R"({"points": [[0, 0.1], [20, 0.5]], "colors": [[0, 0, 1, 1]]})")},
        {"a point of three numbers", withThird(R"({"points": [[0, 0.1, 2], [20, 0.5]],
                                                  "colors": [[0, 0, 1, 1], [0, 0, 1, 1]]})")},
        {"a point as text", withThird(R"({"points": [["0", 0.1], [20, 0.5]],
                                          "colors": [[0, 0, 1, 1], [0, 0, 1, 1]]})")},
        {"a colour above 1", withThird(R"({"points": [[0, 0.1], [20, 0.5]],
                                           "colors": [[0, 0, 2, 1], [0, 0, 1, 1]]})")},
        {"points out of order", withThird(R"({"points": [[20, 0.1], [0, 0.5]],
                                              "colors": [[0, 0, 1, 1], [0, 0, 1, 1]]})")},
        {"points too close", withThird(R"({"points": [[0, 0.1], [9, 0.5]],
                                           "colors": [[0, 0, 1, 1], [0, 0, 1, 1]]})")},
        {"an opacity of 1", withThird(R"({"points": [[0, 0.1], [20, 1]],
                                          "colors": [[0, 0, 1, 1], [0, 0, 1, 1]]})")},
    };
    // A sound three-curve set is stored first, so each refusal comes from that case's single
    // change.
    defaults.setObject(withThird(R"({"points": [[0, 0.1], [20, 0.5]], "colors": [[0, 0, 1, 1], [0, 0, 1, 1]]})"),
                       SavedCurves::kKey);
    ASSERT_TRUE(SavedCurves::load(defaults)) << "the sound set that the cases spoil";
    for (const Case& c : cases) {
        defaults.setObject(c.text, SavedCurves::kKey);
        EXPECT_FALSE(SavedCurves::load(defaults)) << c.what;
    }
}
