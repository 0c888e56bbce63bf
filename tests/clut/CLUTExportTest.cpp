/*
 * Tests CLUTExport, which sends curves to a delegate: which slot a curve goes to, which points are
 * sent, the reentry guard, the delayed final export and the order of the initial export. The
 * fixture wires the exporter to a CLUTCurves list and a kit::DelayedCall driven by a ManualClock,
 * so scheduled work runs only when a test calls clock.advance. RecordingDelegate records each send
 * with its slot index and points.
 */
#include "clut/CLUTExport.h"

#include "RecordingDelegate.h"
#include "kit/core/DelayedCall.h"
#include "ChannelColours.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {


// Four points 10 units apart from x0, with opacities 0.1 to 0.4; curveFrom(100) gives x 100, 110,
// 120, 130.
CurvePoints curveFrom(double x0) {
    return {{x0, 0.1}, {x0 + 10, 0.2}, {x0 + 20, 0.3}, {x0 + 30, 0.4}};
}

// Members are constructed in declaration order, so the clock exists before calls is built on it,
// and curves and calls exist before exporter is built from them.
struct ExportFixture : ::testing::Test {
    kit::DelayedCall::ManualClock clock;
    kit::DelayedCall calls{clock};
    CLUTCurves curves;
    CLUTExport exporter{curves, calls};
    RecordingDelegate delegate;

    ExportFixture() { exporter.setDelegate(&delegate); }

    // Curves at x 0, 100, 200, ... with the given first colours.
    void addCurves(const QList<QColor>& firstColors) {
        // Each new curve goes to index count() with x starting at 100 times that index, so the
        // third one added is curveFrom(200) at index 2.
        for (const QColor& c : firstColors)
            curves.addCurveAtindex(qint32(curves.count()), curveFrom(100.0 * double(curves.count())),
                                   CurveColors(4, c));
    }
    // True while a delayed setCLUTtoVRViewHighRes on this exporter, the final export, is queued.
    bool finalExportPending() const { return calls.hasPendingPerform(&exporter, "setCLUTtoVRViewHighRes"); }
};

}  // namespace

// Only colour channels at exactly 1.0 select a slot (red 0, green 1, blue 2), so 0.999 red and
// grey select none, while alpha is ignored.
TEST_F(ExportFixture, SlotRuleOnTheFirstColour) {
    struct Case {
        const char* what;
        QColor first;
        std::vector<qint32> expected;
    };
    const Case cases[] = {
        {"red", kRed, {0}},
        {"green", kGreen, {1}},
        {"blue", kBlue, {2}},
        {"white", QColor::fromRgbF(1, 1, 1), {0, 1, 2}},
        {"yellow", QColor::fromRgbF(1, 1, 0), {0, 1}},
        {"cyan", QColor::fromRgbF(0, 1, 1), {1, 2}},
        {"black", QColor::fromRgbF(0, 0, 0), {}},
        {"grey", QColor::fromRgbF(0.5f, 0.5f, 0.5f), {}},
        {"almost red", QColor::fromRgbF(0.999f, 0, 0), {}},
        {"translucent red", QColor::fromRgbF(1, 0, 0, 0.25f), {0}},
    };
    // Three curves, because with fewer nothing is sent; curve 1 gets each case's first colour.
    addCurves({kGreen, kGreen, kGreen});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        delegate.exports.clear();
        // Only the first colour varies; the blue points after it add no slot, since red alone
        // expects {0}.
        curves.setColorsForCurveAtIndex(CurveColors{c.first, kBlue, kBlue, kBlue}, 1);
        curves.setSelectedCurveIndex(1);
        exporter.setCLUTtoVRView(false);
        EXPECT_EQ(delegate.slotIndexes(), c.expected);
        for (const auto& e : delegate.exports)
            EXPECT_EQ(e.points, curveFrom(100));
    }
}

// With two curves neither a provisional nor an initial export sends anything, yet the provisional
// one still queues the final export.
TEST_F(ExportFixture, NothingIsSentWithFewerThanThreeCurvesButTheFinalExportIsStillScheduled) {
    addCurves({kRed, kRed});
    exporter.setCLUTtoVRView(true);
    EXPECT_TRUE(delegate.exports.empty());
    EXPECT_TRUE(finalExportPending());
    exporter.setInitialCLUTtoVRView();
    EXPECT_TRUE(delegate.exports.empty());
}

// A selected index of -1 exports curve 0.
TEST_F(ExportFixture, SendsFourPointsOfTheSelectedCurveNegativeIndexMeaningCurveZero) {
    addCurves({kRed, kGreen, kBlue});
    curves.setSelectedCurveIndex(-1);
    exporter.setCLUTtoVRView(false);
    ASSERT_EQ(delegate.exports.size(), 1u);
    EXPECT_EQ(delegate.exports[0].index, 0);
    EXPECT_EQ(delegate.exports[0].points, curveFrom(0));

    // A curve left with three points is padded with its last; a longer one sends its first four.
    curves.takePointAtIndex(1, 1);
    // Curve 2 gets an extra point, yet its send below is still curveFrom(200).
    curves.addPoint({95, 0.9}, 4, 2, kBlue);
    delegate.exports.clear();
    curves.setSelectedCurveIndex(1);
    exporter.setCLUTtoVRView(false);
    curves.setSelectedCurveIndex(2);
    exporter.setCLUTtoVRView(false);
    ASSERT_EQ(delegate.exports.size(), 2u);
    // Curve 1 after losing point 1 is 100, 120, 130; the fourth entry repeats {130, 0.4}.
    EXPECT_EQ(delegate.exports[0].points, (QList<QPointF>{{100, 0.1}, {120, 0.3}, {130, 0.4}, {130, 0.4}}));
    EXPECT_EQ(delegate.exports[1].points, curveFrom(200));
}

// The hook calls setCLUTtoVRView(true) from inside each of the three sends for the white curve;
// each nested call returns without sending or scheduling.
TEST_F(ExportFixture, AnExportFromInsideTheDelegateCallReturnsAtOnce) {
    addCurves({QColor::fromRgbF(1, 1, 1), kGreen, kBlue});
    int nested = 0;
    delegate.hook = [&] {
        ++nested;
        exporter.setCLUTtoVRView(true);
    };
    exporter.setCLUTtoVRView(false);
    EXPECT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 2}));
    EXPECT_EQ(nested, 3);
    EXPECT_FALSE(finalExportPending());  // the nested provisional export scheduled nothing

    delegate.hook = nullptr;
    delegate.exports.clear();
    // A later call sends all three slots again, so the guard does not stay set.
    exporter.setCLUTtoVRView(false);  // and the guard was released
    EXPECT_EQ(delegate.exports.size(), 3u);
}

// After the loop the clock is 100 ms past the last export; 399 ms more makes 499 ms, and the final
// export fires at the 1 ms that reaches 500.
TEST_F(ExportFixture, ProvisionalExportsGetOneFinalExportHalfASecondAfterTheLast) {
    addCurves({kRed, kGreen, kBlue});
    for (int i = 0; i < 4; ++i) {
        exporter.setCLUTtoVRView(true);
        clock.advance(100ms);
    }
    EXPECT_EQ(delegate.exports.size(), 4u);  // each provisional export is sent at once
    clock.advance(399ms);                    // 0.499 s after the last
    EXPECT_EQ(delegate.exports.size(), 4u);
    curves.setSelectedCurveIndex(2);  // the final export sends the curve selected by then
    clock.advance(1ms);
    ASSERT_EQ(delegate.exports.size(), 5u);
    EXPECT_EQ(delegate.exports[4].index, 2);
    EXPECT_FALSE(finalExportPending());
    // The final export fires once; more time sends nothing.
    clock.advance(10s);
    EXPECT_EQ(delegate.exports.size(), 5u);
}

// The provisional send plus the immediate final one make two sends, and the queued final export is
// cancelled.
TEST_F(ExportFixture, AFinalExportCancelsThePendingOneAndSchedulesNone) {
    addCurves({kRed, kGreen, kBlue});
    exporter.setCLUTtoVRView(true);
    clock.advance(100ms);
    exporter.setCLUTtoVRView(false);
    EXPECT_FALSE(finalExportPending());
    clock.advance(10s);
    EXPECT_EQ(delegate.exports.size(), 2u);
}

TEST_F(ExportFixture, APendingFinalExportDiesWithTheEditor) {
    addCurves({kRed, kGreen, kBlue});
    {
        // Destroying this exporter drops its queued final export, so only its provisional send is
        // recorded.
        CLUTExport shortLived(curves, calls);
        shortLived.setDelegate(&delegate);
        shortLived.setCLUTtoVRView(true);
        EXPECT_TRUE(calls.hasPendingPerform(&shortLived, "setCLUTtoVRViewHighRes"));
    }
    clock.advance(10s);
    EXPECT_EQ(delegate.exports.size(), 1u);
}

TEST_F(ExportFixture, InitialExportGoesFromTheLastCurveToTheFirst) {
    addCurves({kBlue, kGreen, kRed, QColor::fromRgbF(1, 1, 0)});
    // Curves are blue 0, green 1, red 2, yellow 3: yellow sends slots 0 and 1, red 0, green 1,
    // blue 2, giving {0, 1, 0, 1, 2}.
    exporter.setInitialCLUTtoVRView();
    // Yellow (index 3) first, so red and green at lower indexes stay in force.
    EXPECT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 0, 1, 2}));
    EXPECT_EQ(delegate.exports[2].points, curveFrom(200));
    EXPECT_EQ(delegate.exports[3].points, curveFrom(100));
    EXPECT_FALSE(finalExportPending());
}

TEST_F(ExportFixture, WithoutADelegateNothingFails) {
    addCurves({kRed, kGreen, kBlue});
    // With no delegate, provisional, initial and timed exports all run without recording anything.
    exporter.setDelegate(nullptr);
    exporter.setCLUTtoVRView(true);
    exporter.setInitialCLUTtoVRView();
    clock.advance(1s);
    EXPECT_TRUE(delegate.exports.empty());
}
