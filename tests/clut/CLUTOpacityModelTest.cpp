/*
 * Tests CLUTOpacityModel, which joins the curve list, histogram, selection, exporter and undo. It
 * covers the empty start, the view transform and control points, preset curves and where they go,
 * window fits and group moves, point and curve removal, colour changes, undo and redo with the
 * renderer following, and volume hand-over. The fixture gives the model a DelayedCall on a manual
 * clock, a RecordingDelegate and a 600 by 200 drawing rectangle. It counts displayNeeded signals
 * in redraws.
 */
#include "clut/CLUTOpacityModel.h"

#include "RecordingDelegate.h"
#include "VolumeFixture.h"
#include "ChannelColours.h"
#include "CurveExpectations.h"
#include "PresetCurves.h"

#include <gtest/gtest.h>

#include <functional>

using namespace std::chrono_literals;

namespace {



// Every value of the CT range, the higher ones more often, so that no pass trims the axis.
QXData ctRangeVolume() {
    // Value v is repeated 1 + (v + 1024) / 100 times: -1024 once, 3071 41 times.
    std::vector<std::int16_t> voxels;
    for (int v = -1024; v <= 3071; ++v)
        voxels.insert(voxels.end(), std::size_t(1 + (v + 1024) / 100), std::int16_t(v));
    return volumeOf(voxels);
}

// The clock and calls are declared before the model so they exist when it is built from them.
struct ModelFixture : ::testing::Test {
    kit::DelayedCall::ManualClock clock;
    kit::DelayedCall calls{clock};
    CLUTOpacityModel model{calls};
    RecordingDelegate delegate;
    int redraws = 0;

    ModelFixture() {
        model.setDelegate(&delegate);
        model.setDrawingRect(QRectF(0, 0, 600, 200));
        QObject::connect(&model, &CLUTOpacityModel::displayNeeded, [this] { ++redraws; });
    }

    // Blue (0), green (1), red (2), as after a hand-over; nothing to undo, nothing sent.
    void addColourCurves() {
        // After these three the order is blue 0, green 1, red 2.
        model.newCurveR();
        model.newCurveG();
        model.newCurveB();
        // Clears the undo steps, sends and redraws from the setup so each test counts only its
        // own.
        model.curves().undoManager().removeAllActions();
        delegate.exports.clear();
        redraws = 0;
    }
    void addCurve(const CurvePoints& points, const QColor& color) {
        // Appends at the end with every point in one colour.
        model.curves().addCurveAtindex(qint32(model.curves().count()), points, CurveColors(points.size(), color));
    }
    // Points and colours together, compared whole after undo.
    std::pair<QList<CurvePoints>, QList<CurveColors>> state() const {
        return {model.curves().curves(), model.curves().pointColors()};
    }
};

}  // namespace

TEST_F(ModelFixture, StartsEmptyOnTheWideAxis) {
    CLUTOpacityModel fresh(calls);
    EXPECT_EQ(fresh.curves().count(), 0);
    EXPECT_EQ(fresh.histogram().HUmin(), -100000);
    EXPECT_EQ(fresh.histogram().HUmax(), 100000);
    EXPECT_FALSE(fresh.histogram().hasHistogram());
    // The selected point (0, -1) stands for no selection here, as isAnyPointSelected is false
    // elsewhere after unselecting.
    EXPECT_EQ(fresh.selection().selectedPoint(), QPointF(0, -1));
    EXPECT_EQ(fresh.selectedCurveIndex(), 0);
    EXPECT_EQ(fresh.zoomFactor(), 1.0f);
    EXPECT_EQ(fresh.zoomFixedPoint(), 0);
    EXPECT_EQ(fresh.mousePositionX(), CLUTOpacityModel::kNoMousePosition) << "no hover marker before the pointer came";
    EXPECT_FALSE(fresh.vrViewLowResolution());
    EXPECT_FALSE(fresh.curves().clutChanged());
    EXPECT_EQ(fresh.appearance().pointDiameter, 8);
    EXPECT_EQ(fresh.appearance().lineWidth, 3);
    EXPECT_EQ(fresh.appearance().pointBorder, 2);
    EXPECT_EQ(fresh.appearance().histogramOpacity, 0.25f);
    EXPECT_EQ(fresh.delegate(), nullptr);
}

// x maps to left + 600 * (x - HUmin) / (HUmax - HUmin) - zoomFixedPoint, and y to top + 200 *
// opacity. For (1000, 0.25) that is 30 + 600 * 2024 / 4095 - 50 and 7 + 50.
TEST_F(ModelFixture, MapsCurveCoordinatesToTheViewAndBack) {
    model.histogram().setHUmin(-1024, 3071);
    model.setDrawingRect(QRectF(30, 7, 600, 200));
    model.setZoomFixedPoint(50);
    const QTransform t = model.transform();
    const QPointF view = t.map(QPointF(1000, 0.25));
    EXPECT_NEAR(view.x(), 30 + (600.0 * (1000 + 1024) / 4095 - 50), 1e-9);
    EXPECT_NEAR(view.y(), 7 + 50, 1e-12);  // from the rectangle's bottom (y up)
    const QPointF back = t.inverted().map(view);
    EXPECT_NEAR(back.x(), 1000, 1e-9);
    EXPECT_NEAR(back.y(), 0.25, 1e-12);

    model.setZoomFixedPoint(0);
    addCurve({{0, 0.1}, {100, 0.2}, {200, 0.6}, {300, 0.4}}, kRed);
    addCurve({{0, 0.1}, {100, 0.8}, {300, 0.4}}, kRed);
    // Control x is the midpoint of the first and last x, 150. The + 50 is there because t was
    // taken with zoomFixedPoint 50 and it is now 0. y is a quarter of 0.2 + 0.6 opacity: 0.2, or
    // 40 points.
    const QPointF even = model.controlPointForCurveAtIndex(0);
    EXPECT_NEAR(even.x(), t.map(QPointF(150, 0)).x() + 50, 1e-9);
    EXPECT_NEAR(even.y(), 7 + 200 * (0.2 + 0.6) * 0.25, 1e-12);
    // With three points the one middle opacity is halved: 0.8 gives 0.4, 80 points.
    EXPECT_NEAR(model.controlPointForCurveAtIndex(1).y(), 7 + 200 * 0.8 * 0.5, 1e-12);
}

// Without a volume the first preset spans -10000 to 20000 in steps of 10000. The second goes in at
// index 0 and sits 2000 to the right, pushing the first to index 1.
TEST_F(ModelFixture, PresetPositionsWithAndWithoutAVolume) {
    model.newCurve();
    model.newCurve();
    EXPECT_EQ(xsOf(model.curves().curves()[0]), (std::vector<double>{-8000, 2000, 12000, 22000}));
    EXPECT_EQ(xsOf(model.curves().curves()[1]), (std::vector<double>{-10000, 0, 10000, 20000}));

    CLUTOpacityModel withVolume(calls);
    withVolume.updateVolumeDataWithQXData(ctRangeVolume());
    ASSERT_EQ(withVolume.histogram().HUmin(), -1024);
    ASSERT_EQ(withVolume.histogram().HUmax(), 3071);
    // The red, green and blue curves start at 50: the fixed placement at 12 steps twice.
    withVolume.newCurve();
    EXPECT_EQ(xsOf(withVolume.curves().curves()[0]), (std::vector<double>{92, 282, 484, 629}));
}

// Each preset is checked for where it is inserted and whose control point gets selected.
// Refreshing presets redraw once and clear the low resolution flag, while the red preset does
// neither. The selected index stays 0 and clutChanged stays false throughout.
TEST_F(ModelFixture, PresetInsertionSelectionAndRefresh) {
    struct Case {
        const char* what;
        int curvesBefore;
        std::function<void(CLUTOpacityModel&)> preset;
        qint32 insertedAt;
        qint32 selectedControlPointOf;
        bool refreshes;
    };
    // Green windows go to index 1 and blue to 2, each limited to the list length, so one curve
    // puts blue at 1. Black and white goes to 1 but selects curve 0's control point.
    const Case cases[] = {
        {"newCurve", 3, [](auto& m) { m.newCurve(); }, 0, 0, true},
        {"window", 3, [](auto& m) { m.newCurveWithWL(300, 400); }, 0, 0, true},
        {"green window", 3, [](auto& m) { m.newCurve1WithWL(300, 400); }, 1, 1, true},
        {"green window, empty list", 0, [](auto& m) { m.newCurve1WithWL(300, 400); }, 0, 0, true},
        {"blue window, one curve", 1, [](auto& m) { m.newCurve2WithWL(300, 400); }, 1, 1, true},
        {"blue window", 3, [](auto& m) { m.newCurve2WithWL(300, 400); }, 2, 2, true},
        {"black and white", 3, [](auto& m) { m.newCurveBWWithWL(300, 400); }, 1, 0, true},
        {"black and white, empty list", 0, [](auto& m) { m.newCurveBWWithWL(300, 400); }, 0, 0, true},
        {"red", 3, [](auto& m) { m.newCurveR(); }, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLUTOpacityModel m(calls);
        m.setDrawingRect(QRectF(0, 0, 600, 200));
        int redrawn = 0;
        QObject::connect(&m, &CLUTOpacityModel::displayNeeded, [&] { ++redrawn; });
        for (int i = 0; i < c.curvesBefore; ++i)
            m.curves().addCurveAtindex(i, {{1000.0 * i, 0.5}, {1000.0 * i + 500, 0.5}}, CurveColors(2, kRed));
        m.curves().setSelectedCurveIndex(0);
        m.setVrViewLowResolution(true);
        c.preset(m);
        ASSERT_EQ(m.curves().count(), c.curvesBefore + 1);
        EXPECT_EQ(m.curves().curves()[c.insertedAt].size(), 4);
        EXPECT_EQ(m.selection().selectedPoint(), m.controlPointForCurveAtIndex(c.selectedControlPointOf));
        EXPECT_EQ(m.selectedCurveIndex(), 0);
        EXPECT_EQ(redrawn, c.refreshes ? 1 : 0);
        EXPECT_EQ(m.vrViewLowResolution(), !c.refreshes);
        EXPECT_FALSE(m.curves().clutChanged());
    }
}

TEST_F(ModelFixture, PresetRefreshExportsTheCurveAtTheSelectedIndex) {
    addColourCurves();
    // Curve 0 now has a black first colour, which drives no slot, so the refresh sends nothing.
    model.newCurve();  // black first colour at index 0: nothing to send
    EXPECT_TRUE(delegate.exports.empty());
    model.newCurveWithWL(300, 400);  // red, now at index 0
    ASSERT_EQ(delegate.exports.size(), 1u);
    EXPECT_EQ(delegate.exports[0].index, 0);
    EXPECT_EQ(delegate.exports[0].points, model.curves().curves()[0]);
}

TEST_F(ModelFixture, WindowFitScalesAndCentresTheSelectedCurve) {
    addColourCurves();
    model.curves().addCurveAtindex(0, {{100, 0.1}, {150, 0.2}, {250, 0.3}, {300, 0.4}}, CurveColors(4, kRed));
    // Level 300 and width 400 put the ends at 100 and 500, and the middle points move to 200 and
    // 290. The flag goes to low resolution.
    model.setWL(300, 400);
    EXPECT_EQ(model.curves().curves()[0], (CurvePoints{{100, 0.1}, {200, 0.2}, {290, 0.3}, {500, 0.4}}));
    EXPECT_TRUE(model.vrViewLowResolution());
    ASSERT_EQ(delegate.exports.size(), 1u);  // provisional, with a final export to follow
    // The final export arrives 500 ms after the provisional one.
    clock.advance(500ms);
    EXPECT_EQ(delegate.exports.size(), 2u);
}

TEST_F(ModelFixture, WindowFitNeedsACurveWithWidth) {
    // With no curve, and then with a one-point curve that has no width, setWL changes nothing and
    // asks for no redraw.
    model.setWL(300, 400);
    EXPECT_EQ(redraws, 0);
    addCurve({{100, 0.5}}, kRed);
    model.setWL(300, 400);
    EXPECT_EQ(model.curves().curves()[0], (CurvePoints{{100, 0.5}}));
    EXPECT_EQ(redraws, 0);
}

// The 3D view's right drag in colour: every curve moves and widens about the curves' common
// middle, each kept legal, the renderer gets them all, and one gesture undoes as one step.
TEST_F(ModelFixture, CurvesMoveAndWidenTogether) {
    addCurve({{100, 0.1}, {200, 0.4}, {300, 0.2}}, kRed);
    addCurve({{200, 0.3}, {260, 0.5}, {500, 0.1}}, kGreen);
    addCurve({{150, 0.2}, {400, 0.6}, {450, 0.1}}, kBlue);
    model.curves().undoManager().removeAllActions();
    const auto original = state();
    // Across all three curves x runs from 100 to 500: level 300, width 400.
    ASSERT_TRUE(model.curvesWindow());
    EXPECT_EQ(model.curvesWindow()->level, 300);
    EXPECT_EQ(model.curvesWindow()->width, 400);

    struct Case {
        const char* name;
        double levelDelta, widthDelta;
        CurvePoints first, second;
        double level, width;
    };
    // Doubling the width about 300 sends 100 to -100, 200 to 100 and 500 to 700. Narrowing to
    // nothing keeps points kPointSpacing apart, so the span ends at 290 to 315: width 25, level
    // 302.5.
    const Case cases[] = {
        {"moved up by 50", 50, 0, {{150, 0.1}, {250, 0.4}, {350, 0.2}}, {{250, 0.3}, {310, 0.5}, {550, 0.1}}, 350, 400},
        {"twice as wide", 0, 400, {{-100, 0.1}, {100, 0.4}, {300, 0.2}}, {{100, 0.3}, {220, 0.5}, {700, 0.1}}, 300, 800},
        {"narrowed to nothing keeps the points apart", 0, -1000, {{290, 0.1}, {300, 0.4}, {310, 0.2}},
         {{295, 0.3}, {305, 0.5}, {315, 0.1}}, 302.5, 25},
    };
    for (const Case& c : cases) {
        delegate.exports.clear();
        // Grouping makes the move one undo step, checked by the single undo below.
        model.beginUndoGrouping();
        model.moveAndWidenCurves(c.levelDelta, c.widthDelta);
        model.endUndoGrouping();
        EXPECT_EQ(model.curves().curves()[0], c.first) << c.name;
        EXPECT_EQ(model.curves().curves()[1], c.second) << c.name;
        for (qint32 k = 0; k < 3; ++k) {
            const CurvePoints& curve = model.curves().curves()[k];
            for (qsizetype i = 1; i < curve.size(); ++i)
                EXPECT_GE(curve[i].x() - curve[i - 1].x(), CLUTCurves::kPointSpacing) << c.name << " curve " << k;
        }
        EXPECT_NEAR(model.curvesWindow()->level, c.level, 1e-9) << c.name;
        EXPECT_NEAR(model.curvesWindow()->width, c.width, 1e-9) << c.name;
        EXPECT_EQ(delegate.exports.size(), 3u) << c.name << ": every curve to the renderer";
        model.undo();
        EXPECT_EQ(state(), original) << c.name << ": one undo step";
    }
}

TEST_F(ModelFixture, RemovePointKeepsEndsAndDeletesShortCurves) {
    const CurvePoints four{{0, 0.1}, {100, 0.2}, {200, 0.3}, {300, 0.4}};
    struct Case {
        CurvePoints curve;
        qint32 index;
        qsizetype curvesAfter;
        CurvePoints remaining;
        bool unselects;
    };
    // End points 0 and 3 and an out of range index leave the curve. A middle point is removed and
    // clears the selection. On a three-point curve any index deletes the whole curve.
    const Case cases[] = {
        {four, 0, 2, four, false},
        {four, 3, 2, four, false},
        {four, 1, 2, {{0, 0.1}, {200, 0.3}, {300, 0.4}}, true},
        {four, 2, 2, {{0, 0.1}, {100, 0.2}, {300, 0.4}}, true},
        {four, 7, 2, four, false},
        {{{0, 0.1}, {100, 0.2}, {300, 0.4}}, 1, 1, {}, true},
        {{{0, 0.1}, {100, 0.2}, {300, 0.4}}, 0, 1, {}, true},
    };
    for (const Case& c : cases) {
        CLUTOpacityModel m(calls);
        // A second curve at index 0, so deleting curve 1 still leaves one.
        m.curves().addCurveAtindex(0, {{5000, 0}, {6000, 0}}, CurveColors(2, kRed));
        m.curves().addCurveAtindex(1, c.curve, CurveColors(c.curve.size(), kRed));
        m.curves().setSelectedCurveIndex(1);
        m.selection().setSelectedPoint({100, 0.2});
        m.removePointAtIndex(c.index, 1);
        ASSERT_EQ(m.curves().count(), c.curvesAfter) << c.index;
        if (c.curvesAfter == 2) {
            EXPECT_EQ(m.curves().curves()[1], c.remaining) << c.index;
            EXPECT_EQ(m.curves().pointColors()[1].size(), c.remaining.size());
        } else {
            EXPECT_EQ(m.selectedCurveIndex(), 0);  // clamped into the shorter list
        }
        EXPECT_EQ(m.selection().isAnyPointSelected(), !c.unselects) << c.index;
    }
}

TEST_F(ModelFixture, ColourPanelColoursTheSelectedPointOrCurve) {
    addColourCurves();
    model.selection().unselectPoints();
    // With nothing selected the colour panel changes nothing and sets no low resolution.
    model.changePointColor(kWhite);
    EXPECT_EQ(model.curves().pointColors()[0], CurveColors(4, kBlue));
    EXPECT_FALSE(model.vrViewLowResolution());

    model.selection().setSelectedPoint({130.7, 0.371});  // point 1 of the blue curve
    model.changePointColor(kWhite);
    // Only the selected point is recoloured, and the blue curve is sent to slot 2.
    EXPECT_EQ(model.curves().pointColors()[0], (CurveColors{kBlue, kWhite, kBlue, kBlue}));
    EXPECT_TRUE(model.vrViewLowResolution());
    EXPECT_EQ(delegate.slotIndexes(), std::vector<qint32>{2});  // the selected curve went out

    model.selectCurveAtIndex(1);
    EXPECT_EQ(model.selectedCurveIndex(), 1);
    // With a whole curve selected every point is recoloured. The HSV form of red compares equal to
    // kRed, and the green curve, now red, goes to slot 0.
    model.changePointColor(kRed.toHsv());
    EXPECT_EQ(model.curves().pointColors()[1], CurveColors(4, kRed));
    EXPECT_EQ(delegate.slotIndexes(), (std::vector<qint32>{2, 0}));
}

TEST_F(ModelFixture, ColourSchemesOfTheFirstCurveExportNothing) {
    addColourCurves();
    // Both schemes recolour curve 0's four points; its first colour stays black, so nothing is
    // sent. One redraw is counted for each.
    model.changeColorToBW();
    EXPECT_EQ(model.curves().pointColors()[0],
              (CurveColors{kBlack, QColor::fromRgbF(1.0f / 3, 1.0f / 3, 1.0f / 3),
                           QColor::fromRgbF(2.0f / 3, 2.0f / 3, 2.0f / 3), kWhite}));
    model.changeColorToDefault();
    EXPECT_EQ(model.curves().pointColors()[0], (CurveColors{kBlack, kRed, QColor::fromRgbF(1, 1, 0), kWhite}));
    EXPECT_TRUE(delegate.exports.empty());
    EXPECT_EQ(redraws, 2);

    CLUTOpacityModel empty(calls);
    empty.changeColorToBW();
    EXPECT_EQ(empty.curves().count(), 0);
}

// Each case starts from the three colour curves, applies its setup and clears undo before the
// edit. The edit must change something, and one undo restores it and sends red, green and blue to
// slots 0, 1 and 2. Redo and undo again round trip.
TEST_F(ModelFixture, EveryEditIsUndoneAndRedoneAsOneStepAndTheRendererFollows) {
    struct Case {
        const char* what;
        std::function<void(CLUTOpacityModel&)> setup;
        std::function<void(CLUTOpacityModel&)> edit;
    };
    const auto none = [](CLUTOpacityModel&) {};
    const Case cases[] = {
        {"new curve", none, [](auto& m) { m.newCurve(); }},
        {"window preset", none, [](auto& m) { m.newCurve1WithWL(300, 400); }},
        {"black and white preset", none, [](auto& m) { m.newCurveBWWithWL(300, 400); }},
        {"delete curve", none, [](auto& m) { m.curves().deleteCurveAtIndex(1); }},
        {"move curve", none, [](auto& m) { m.curves().moveCurveAtIndex(0, 2); }},
        {"send to back", none, [](auto& m) { m.curves().sendToBackCurveAtIndex(0); }},
        {"send to front", none, [](auto& m) { m.curves().sendToFrontCurveAtIndex(2); }},
        {"add point", none, [](auto& m) { m.curves().addPoint({600, 0.5}, 4, 0, kWhite); }},
        {"remove middle point", none, [](auto& m) { m.removePointAtIndex(1, 0); }},
        {"remove point of a three-point curve", [](auto& m) { m.curves().takePointAtIndex(1, 0); },
         [](auto& m) { m.removePointAtIndex(1, 0); }},
        {"replace point", none, [](auto& m) { m.curves().replacePointAtIndex(1, 0, {140, 0.9}); }},
        {"shift curve", none, [](auto& m) { m.curves().shiftCurveAtIndex(0, 0.25f); }},
        {"curve colour", none, [](auto& m) { m.curves().setColorForCurveAtIndex(kWhite, 0); }},
        {"curve colours", none, [](auto& m) { m.curves().setColorsForCurveAtIndex({kRed, kRed, kWhite, kWhite}, 0); }},
        {"point colour", none, [](auto& m) { m.curves().setColorForPointAtIndex(kWhite, 1, 0); }},
        {"colour panel on a curve", [](auto& m) { m.selectCurveAtIndex(0); }, [](auto& m) { m.changePointColor(kRed); }},
        {"black and white colours", none, [](auto& m) { m.changeColorToBW(); }},
        {"default colours", none, [](auto& m) { m.changeColorToDefault(); }},
        {"window fit", none, [](auto& m) { m.setWL(300, 400); }},
        {"hand-over", none, [](auto& m) { m.updateVolumeDataWithQXData(ctRangeVolume()); }},
        {"every curve replaced (a preset)", none,
         [](auto& m) {
             // Replacement with a CurveSet of two-point curves.
             m.replaceCurves({{{{0, 0.1}, {20, 0.5}}, {{0, 0.2}, {30, 0.5}}, {{0, 0.3}, {40, 0.5}}},
                              {CurveColors(2, kRed), CurveColors(2, kGreen), CurveColors(2, kBlue)},
                              {}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLUTOpacityModel m(calls);
        m.setDrawingRect(QRectF(0, 0, 600, 200));
        RecordingDelegate renderer;
        m.setDelegate(&renderer);
        m.newCurveR();
        m.newCurveG();
        m.newCurveB();
        c.setup(m);
        m.curves().undoManager().removeAllActions();
        const auto before = std::make_pair(m.curves().curves(), m.curves().pointColors());

        c.edit(m);
        const auto after = std::make_pair(m.curves().curves(), m.curves().pointColors());
        ASSERT_NE(after, before);
        renderer.exports.clear();

        m.undo();
        EXPECT_EQ(std::make_pair(m.curves().curves(), m.curves().pointColors()), before);
        EXPECT_FALSE(m.canUndo());
        // Every curve is sent, red, green and blue into their slots.
        ASSERT_EQ(renderer.slotIndexes(), (std::vector<qint32>{0, 1, 2}));
        EXPECT_EQ(renderer.exports[0].points, m.curves().curves()[2]);
        // Only the prefix is compared, as a sent curve may be padded out to four points.
        EXPECT_EQ(renderer.exports[2].points.first(m.curves().curves()[0].size()), m.curves().curves()[0]);

        m.redo();
        EXPECT_EQ(std::make_pair(m.curves().curves(), m.curves().pointColors()), after);
        EXPECT_FALSE(m.canRedo());
        m.undo();
        EXPECT_EQ(std::make_pair(m.curves().curves(), m.curves().pointColors()), before);
    }
}

// An undone edit of a curve that is no longer selected still reaches the renderer.
TEST_F(ModelFixture, UndoOfAnotherCurveThanTheSelectedOneReachesTheRenderer) {
    // Undo and redo each send all three curves, not only the selected blue one.
    addColourCurves();
    model.curves().setSelectedCurveIndex(2);
    model.curves().replacePointAtIndex(1, 2, {140, 0.2});  // the red curve
    model.selectCurveAtIndex(0);                          // then the blue one is selected
    delegate.exports.clear();
    model.undo();
    ASSERT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 2}));
    EXPECT_EQ(delegate.exports[0].points, kRedPreset);
    delegate.exports.clear();
    model.redo();
    ASSERT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 2}));
    EXPECT_EQ(delegate.exports[0].points[1], QPointF(140, 0.2));
}

TEST_F(ModelFixture, UndoByIndexStaysOnTheRightCurveAcrossInsertions) {
    addColourCurves();
    const auto original = state();
    // Undo is kept by index: the newCurve moves blue to 1, so the third undo must still reach
    // point 1 of the curve now back at index 0.
    model.curves().replacePointAtIndex(1, 0, {140, 0.9});  // the blue curve
    model.newCurve();                                      // pushes blue to index 1
    model.curves().replacePointAtIndex(1, 1, {150, 0.1});  // blue again
    model.undo();
    model.undo();
    EXPECT_EQ(model.curves().curves()[0][1], QPointF(140, 0.9));
    model.undo();
    EXPECT_EQ(state(), original);
}

TEST_F(ModelFixture, AGestureIsUndoneAsOneStep) {
    addColourCurves();
    const auto original = state();
    // Two point edits and a window fit within one group undo together.
    model.beginUndoGrouping();
    model.curves().replacePointAtIndex(1, 0, {140, 0.9});
    model.curves().replacePointAtIndex(2, 0, {300, 0.1});
    model.setWL(200, 300);
    model.endUndoGrouping();
    model.undo();
    EXPECT_EQ(state(), original);
    EXPECT_FALSE(model.canUndo());
}

TEST_F(ModelFixture, HandOverSetsTheAxisAndExportsRedGreenBlue) {
    // The axis comes from the volume's range, with 2048 bins over -1024 to 3071. The three presets
    // are made, sent red, green, blue, and blue's control point is selected.
    model.updateVolumeDataWithQXData(ctRangeVolume());
    EXPECT_EQ(model.histogram().HUmin(), -1024);
    EXPECT_EQ(model.histogram().HUmax(), 3071);
    EXPECT_EQ(model.histogram().histogramSize(), 2048);
    ASSERT_EQ(model.curves().count(), 3);
    EXPECT_EQ(model.curves().curves()[0], kBluePreset);
    EXPECT_EQ(model.curves().curves()[2], kRedPreset);
    ASSERT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 2}));
    EXPECT_EQ(delegate.exports[0].points, kRedPreset);
    EXPECT_EQ(delegate.exports[1].points, kGreenPreset);
    EXPECT_EQ(delegate.exports[2].points, kBluePreset);
    EXPECT_EQ(model.selection().selectedPoint(), model.controlPointForCurveAtIndex(0));

    // A second volume: new axis and histogram, three more curves in front, six sends.
    delegate.exports.clear();
    // A second volume sets a new axis and adds three curves, sending both rounds of 0, 1, 2.
    model.updateVolumeDataWithQXData(volumeOf({0, 100, 200, 300, 400}));
    EXPECT_EQ(model.histogram().HUmin(), 0);
    EXPECT_EQ(model.histogram().HUmax(), 400);
    EXPECT_EQ(model.curves().count(), 6);
    EXPECT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 2, 0, 1, 2}));
}

TEST_F(ModelFixture, IncompleteVolumeHandOverDoesNothing) {
    // A depth that does not match the data or a null data pointer leaves the model untouched.
    QXData shorter = volumeOf({1, 2, 3, 4, 5});
    shorter.setDepth(2);
    QXData missing = volumeOf({1, 2, 3});
    missing.setData(nullptr);
    for (const QXData* data : {&shorter, &missing}) {
        model.updateVolumeDataWithQXData(*data);
        EXPECT_EQ(model.curves().count(), 0);
        EXPECT_EQ(model.histogram().HUmax(), 100000);
        EXPECT_FALSE(model.histogram().hasHistogram());
        EXPECT_TRUE(delegate.exports.empty());
        EXPECT_FALSE(model.canUndo());
    }
}

TEST_F(ModelFixture, SelectionAndRefresh) {
    // Adds a curve only to an empty list, so two calls leave one.
    model.addCurveIfNeeded();
    model.addCurveIfNeeded();
    EXPECT_EQ(model.curves().count(), 1);

    addColourCurves();
    model.selectCurveAtIndex(2);
    EXPECT_EQ(model.selectedCurveIndex(), 2);
    EXPECT_EQ(model.selection().selectedPoint(), model.controlPointForCurveAtIndex(2));
    // An index past the end is ignored.
    model.selectCurveAtIndex(9);
    EXPECT_EQ(model.selectedCurveIndex(), 2);

    // updateView redraws every time but exports only while clutChanged is set, then clears it.
    // Redraws reach 3 from two updateViews and unselectPoints.
    model.curves().setClutChanged(true);
    model.updateView();
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(delegate.exports.size(), 1u);
    EXPECT_FALSE(model.curves().clutChanged());
    model.updateView();
    EXPECT_EQ(delegate.exports.size(), 1u);

    model.curves().setClutChanged(true);
    model.unselectPoints();  // clears the flag first: no export
    EXPECT_FALSE(model.selection().isAnyPointSelected());
    EXPECT_EQ(delegate.exports.size(), 1u);
    EXPECT_EQ(redraws, 3);
}

TEST_F(ModelFixture, TheSelectedCurveIsRemovedOnlyWhileTheRestDriveEverySlot) {
    addColourCurves();
    model.newCurve();  // black first colour, drives no slot: index 0
    model.curves().undoManager().removeAllActions();
    struct Case {
        const char* what;
        qint32 selected;
        bool removes;
    };
    // After newCurve the curves are black 0, blue 1, green 2, red 3. Red cannot go, as it alone
    // drives slot 0, while black can. Then blue, now at index 0, is the only one left for slot 2.
    const Case cases[] = {
        {"a red curve", 3, false},
        {"the black curve", 0, true},
        {"one of the three colour curves that are left", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = state();
        model.selectCurveAtIndex(c.selected);
        delegate.exports.clear();
        EXPECT_EQ(model.removeSelectedCurve(), c.removes);
        EXPECT_EQ(state() != before, c.removes);
        if (c.removes) {
            EXPECT_FALSE(model.selection().isAnyPointSelected());
            EXPECT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 2})) << "the renderer gets what is left";
        }
    }
    // Nothing selected: nothing to remove, even with curves to spare.
    model.newCurve();
    model.unselectPoints();
    EXPECT_FALSE(model.removeSelectedCurve());

    // Undone as one step.
    model.selectCurveAtIndex(0);
    const auto before = state();
    ASSERT_TRUE(model.removeSelectedCurve());
    model.undo();
    EXPECT_EQ(state(), before);
}

TEST_F(ModelFixture, AHandOverMayStartFromGivenCurves) {
    const CurveSet start{{kRedPreset, kGreenPreset, kBluePreset, {{0, 0}, {100, 0.5}}},
                         {CurveColors(4, kRed), CurveColors(4, kGreen), CurveColors(4, kBlue), {kWhite, kBlack}},
                         {}};
    // The given curves and colours are used as they stand instead of presets.
    ASSERT_TRUE(model.updateVolumeDataWithQXData(ctRangeVolume(), start));
    EXPECT_EQ(model.curves().curves(), start.curves);
    EXPECT_EQ(model.curves().pointColors(), start.pointColors);
    EXPECT_EQ(model.selection().selectedPoint(), model.controlPointForCurveAtIndex(0));
    // Last to first, the lower index winning: the white curve first, then blue, green, red.
    EXPECT_EQ(delegate.slotIndexes(), (std::vector<qint32>{0, 1, 2, 2, 1, 0}));
    // Red at index 0 goes last, so its slot 0 send stays in force.
    EXPECT_EQ(delegate.exports.back().points, kRedPreset);
}
