/*
 * Tests the editor's mouse handling through MouseFixture: presses that select points, control
 * points or segments, drags that pan, move, raise or stretch curves, hover text and side bar hot
 * spots, export timing and undo grouping. The fixture supplies the model with the blue, green and
 * red presets at indexes 0, 1 and 2, a recording renderer, a side bar, a manual clock and press,
 * dragBy and release helpers. viewOf maps curve coordinates to view points.
 */
#include "MouseFixture.h"
#include "CurveExpectations.h"
#include "PresetCurves.h"

using namespace std::chrono_literals;
using HotSpot = CLUTSideBar::HotSpot;

namespace {


}  // namespace

// Same 8-point square as CLUTHitTest. A hit selects the point and makes its curve, blue at 0, the
// selected one; a miss leaves index 2.
TEST_F(MouseFixture, APressSelectsAPointWithinEightPoints) {
    struct Case {
        QPointF offset;
        bool selects;
    };
    const Case cases[] = {{{8, 0}, true}, {{0, -8}, true}, {{0, 8.5}, false}, {{-8.5, 0}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << ", " << c.offset.y());
        model.unselectPoints();
        model.curves().setSelectedCurveIndex(2);
        press(viewOf(kBluePreset[1]) + c.offset);
        release();
        EXPECT_EQ(model.selection().matches(kBluePreset[1]), c.selects);
        EXPECT_EQ(model.selectedCurveIndex(), c.selects ? 0 : 2);
    }
}

// The press sends the red curve to slot 0 at once, without waiting for a drag.
TEST_F(MouseFixture, APressOnAPointExportsItsCurveAtOnce) {
    model.curves().setSelectedCurveIndex(0);
    renderer.exports.clear();
    press(viewOf(kRedPreset[2]));
    ASSERT_EQ(renderer.slotIndexes(), std::vector<qint32>{0});
    EXPECT_EQ(renderer.exports[0].points, kRedPreset);
    EXPECT_EQ(model.selection().selectedPoint(), kRedPreset[2]);
    EXPECT_EQ(model.selectedCurveIndex(), 2);
}

// A drag from empty space 25 points right sets zoomFixedPoint to -25, so the drawing follows the
// pointer. The drag of 2 across and 20 down is mostly vertical and does not pan, and no curve
// moves.
TEST_F(MouseFixture, DraggingFromEmptySpacePansOnlyAlongTheValueAxis) {
    press({450, 10});
    EXPECT_FALSE(model.selection().isAnyPointSelected());
    const QPointF before = viewOf(kBluePreset[1]);
    dragBy(25, 3);
    EXPECT_EQ(model.zoomFixedPoint(), -25);
    EXPECT_EQ(viewOf(kBluePreset[1]), before + QPointF(25, 0)) << "the drawing moves with the pointer";
    dragBy(2, 20);
    EXPECT_EQ(model.zoomFixedPoint(), -25) << "a mostly vertical drag does not pan";
    release();
    EXPECT_EQ(curve(0), kBluePreset);
}

TEST_F(MouseFixture, AMiddlePointStopsTenUnitsShortOfItsNeighbour) {
    press(viewOf(kBluePreset[1]));
    // A move of 170 to the right would pass the next point at 232, so x stops at 222. The -10
    // raises the point 10 view points, 0.05 opacity at 200 points per unit.
    dragBy(300 - 130, -10);
    EXPECT_EQ(curve(0)[1], QPointF(222, (74.2 + 10) / 200)) << "x stopped 10 short of 232";
    EXPECT_EQ(model.selection().selectedPoint(), curve(0)[1]);
    // Dragging far left stops at 60, 10 right of the first point at 50.
    dragBy(-400, 0);
    EXPECT_EQ(curve(0)[1].x(), 60) << "and 10 right of the first point";
    release();
    EXPECT_EQ(xsOf(curve(0)), (std::vector<double>{50, 60, 232, 532}));
}

// Dragging the control point up 20 raises points 1 to 3 by 20 view points and leaves point 0. The
// further 200 clamps them at 0.999, and release restores no x.
TEST_F(MouseFixture, DraggingAControlPointUpRaisesAllButTheFirstPointAndClamps) {
    const QPointF control = model.controlPointForCurveAtIndex(0);
    press(control);
    ASSERT_TRUE(model.selection().matches(control)) << "the blue curve is selected";
    dragBy(0, -20);
    for (qint32 j = 0; j < 4; ++j)
        EXPECT_NEAR(viewOf(curve(0)[j]).y(), viewOf(kBluePreset[j]).y() + (j == 0 ? 0 : 20), 1e-9) << j;
    EXPECT_EQ(curve(0)[0], kBluePreset[0]);
    EXPECT_EQ(model.selection().selectedPoint(), model.controlPointForCurveAtIndex(0)) << "the curve stays selected";
    dragBy(0, -200);
    EXPECT_EQ(curve(0)[1].y(), 0.999);
    EXPECT_EQ(curve(0)[3].y(), 0.999);
    EXPECT_EQ(curve(0)[0], kBluePreset[0]);
    release();
    EXPECT_EQ(xsOf(curve(0)), xsOf(kBluePreset));
    EXPECT_EQ(curve(1)[1].y(), 0.748) << "the green curve did not move";
}

// Shift does what Option (Alt) does: window managers take Alt-drags for themselves.
const kit::ModifierFlag kStretchModifiers[] = {kit::ModifierOption, kit::ModifierShift};

// The first point moves from 100 to 80 while 500 stays, so the span grows from 400 to 420, a
// factor of 1.05 about 500: 300 becomes 290 and 400 becomes 395.
TEST_F(MouseFixture, OptionOrShiftDragOfTheFirstPointStretchesFromTheFarEnd) {
    for (const kit::ModifierFlag modifier : kStretchModifiers) {
        SCOPED_TRACE(testing::Message() << "modifier " << unsigned(modifier));
        useOnly({{100, 0.1}, {300, 0.5}, {400, 0.6}, {500, 0.2}});
        press(viewOf(curve(0)[0]), modifier);
        dragBy(-20, 5, modifier);
        expectXs(curve(0), {80, 290, 395, 500});
        EXPECT_EQ(curve(0)[0].y(), 0.1) << "only the x changes";
        EXPECT_EQ(model.selection().selectedPoint(), curve(0)[0]) << "the end stays selected for the next drag";
        dragBy(-20, 0, modifier);
        EXPECT_EQ(curve(0)[0].x(), 60);
        EXPECT_EQ(curve(0)[3].x(), 500);
        release();
    }
}

// Ends move symmetrically about the control x of 300: 100 to 70 and 500 to 530, a factor of 1.15,
// so 320 becomes 323.
TEST_F(MouseFixture, OptionOrShiftDragOfAControlPointStretchesSymmetrically) {
    for (const kit::ModifierFlag modifier : kStretchModifiers) {
        SCOPED_TRACE(testing::Message() << "modifier " << unsigned(modifier));
        useOnly({{100, 0.2}, {280, 0.4}, {320, 0.4}, {500, 0.2}});
        press(model.controlPointForCurveAtIndex(0));
        dragBy(30, 0, modifier);
        expectXs(curve(0), {70, 280, 323, 530});
        EXPECT_EQ(curve(0)[1].x(), 280) << "the second point lay too near the control point";
        EXPECT_EQ(model.selection().selectedPoint(), model.controlPointForCurveAtIndex(0));
        release();
    }
}

// Each 5-point move sends the red curve to slot 0 at once, 15 in all by the last. The release
// sends nothing, and the final export fires 100 + 399 + 1 = 500 ms after the last move.
TEST_F(MouseFixture, ADragExportsProvisionallyAndTheFinalExportFollowsHalfASecondAfterTheLastMove) {
    press(viewOf(kRedPreset[2]));
    renderer.exports.clear();
    for (int i = 0; i < 3; ++i) {
        dragBy(5, 0);
        clock.advance(100ms);
    }
    ASSERT_EQ(renderer.slotIndexes(), (std::vector<qint32>{0, 0, 0})) << "the red curve, once per move";
    EXPECT_EQ(renderer.exports.back().points[2].x(), 410);
    release();
    EXPECT_EQ(renderer.exports.size(), 3u) << "the release finds nothing left to send";
    clock.advance(399ms);
    EXPECT_EQ(renderer.exports.size(), 3u);
    clock.advance(1ms);
    ASSERT_EQ(renderer.exports.size(), 4u);
    EXPECT_EQ(renderer.exports.back().points, curve(2));
    clock.advance(10s);
    EXPECT_EQ(renderer.exports.size(), 4u);
}

// Two drags within one press form one step, and the control point move forms a second.
TEST_F(MouseFixture, AGestureIsOneUndoStep) {
    press(viewOf(kBluePreset[1]));
    dragBy(20, -10);
    dragBy(20, -10);
    release();
    press(model.controlPointForCurveAtIndex(2));
    dragBy(15, 0);
    release();
    const auto afterBoth = model.curves().curves();

    model.undo();
    EXPECT_EQ(curve(2), kRedPreset) << "the curve move is undone whole";
    EXPECT_NE(curve(0), kBluePreset);
    model.undo();
    EXPECT_EQ(curve(0), kBluePreset) << "the point drag is undone whole";
    EXPECT_FALSE(model.canUndo());
    model.redo();
    model.redo();
    EXPECT_EQ(model.curves().curves(), afterBoth);
    EXPECT_FALSE(model.canRedo());

    // A press and release that change nothing leave no step.
    press({450, 10});
    release();
    model.undo();
    // This undo undoes the control point move, so the empty press added no step.
    EXPECT_EQ(curve(2), kRedPreset);
}

TEST_F(MouseFixture, APressWithoutItsReleaseStillEndsItsStep) {
    press(viewOf(kBluePreset[1]));
    dragBy(20, 0);
    // The second press ends the open step even though no release came between.
    press({450, 10});  // the release went elsewhere
    release();
    EXPECT_TRUE(model.canUndo());
    model.undo();
    EXPECT_EQ(curve(0), kBluePreset);
}

// x is cut to a whole number (300.7 shows 300), and view height 50 of 200 gives opacity 0.250;
// below the plot it shows 0.000. At x 10 the side bar names its hot spots by height, and
// mousePositionX falls back to -9999 there and on exit.
TEST_F(MouseFixture, HoverNamesTheValueOrTheHotSpot) {
    EXPECT_EQ(mouse.mouseMoved({300.7, 50}), "x: 300\nopacity: 0.250");
    EXPECT_EQ(model.mousePositionX(), 300.7f);
    mouse.setValueUnit("HU");
    EXPECT_EQ(mouse.mouseMoved({300.7, -5}), "x: 300 HU\nopacity: 0.000") << "below the plot";
    EXPECT_EQ(mouse.mouseMoved({10, 140}), "Remove");
    EXPECT_EQ(model.mousePositionX(), -9999);
    EXPECT_EQ(mouse.mouseMoved({10, 160}), "Add");
    EXPECT_EQ(mouse.mouseMoved({10, 180}), "Close");
    EXPECT_EQ(mouse.mouseMoved({10, 15}), "Save");
    EXPECT_EQ(mouse.mouseMoved({10, 100}), "") << "the side bar between its hot spots";
    mouse.mouseExited();
    EXPECT_EQ(model.mousePositionX(), -9999);
}

TEST_F(MouseFixture, RemoveStaysHighlightedWhenTheHoverGoesStraightOntoAdd) {
    mouse.mouseMoved({10, 140});
    EXPECT_TRUE(sideBar.isHighlighted(HotSpot::Remove));
    mouse.mouseMoved({10, 160});
    EXPECT_TRUE(sideBar.isHighlighted(HotSpot::Add));
    EXPECT_TRUE(sideBar.isHighlighted(HotSpot::Remove)) << "Add is tested first and ends the search";
    press({10, 160});
    release();
    // The release reports Remove, the spot still highlighted, not Add, the one under the pointer.
    EXPECT_EQ(released, std::vector<HotSpot>{HotSpot::Remove}) << "the release still removes";
    EXPECT_FALSE(sideBar.isHighlighted(HotSpot::Remove));

    // Between the hot spots every test runs and misses.
    mouse.mouseMoved({10, 140});
    mouse.mouseMoved({10, 100});
    EXPECT_FALSE(sideBar.isHighlighted(HotSpot::Remove));
}

// Leaving the side bar clears the highlight, and a press on a point triggers no hot spot.
TEST_F(MouseFixture, HotSpotsActOnlyForAPressInTheSideBar) {
    model.selectCurveAtIndex(1);
    mouse.mouseMoved({10, 140});
    mouse.mouseMoved({300, 100});
    EXPECT_FALSE(sideBar.isHighlighted(HotSpot::Remove)) << "the pointer left the side bar";
    press(viewOf(curve(0)[1]));
    release();
    EXPECT_TRUE(released.empty()) << "a click on a point removes nothing";

    // A press on a hot spot keeps the selection that it acts on, and does not drag it.
    model.selectCurveAtIndex(1);
    const QPointF selected = model.selection().selectedPoint();
    mouse.mouseMoved({10, 180});
    // The press on Close keeps the green curve's selection, and the drag moves nothing.
    press({10, 180});
    dragBy(200, -30);
    EXPECT_EQ(model.selection().selectedPoint(), selected);
    EXPECT_EQ(curve(1)[1].y(), 0.748);
    release();
    EXPECT_EQ(released, std::vector<HotSpot>{HotSpot::Close});
}

TEST_F(MouseFixture, APressOnASegmentSelectsThatPlace) {
    model.curves().setSelectedCurveIndex(1);
    // Halfway between the view heights 74.2 and 100 of blue's second segment.
    const QPointF onBlue(180, (74.2 + 100) / 2);  // halfway along the second segment
    renderer.exports.clear();
    press(onBlue);
    EXPECT_TRUE(model.selection().isAnyPointSelected());
    EXPECT_EQ(model.selectedCurveIndex(), 1) << "the selected curve stays";
    // Slot 1 is the green curve, still selected, sent once for the press and once for the segment
    // hit.
    EXPECT_EQ(renderer.slotIndexes(), (std::vector<qint32>{1, 1})) << "the press and the segment hit send it";
    dragBy(10, 10);
    EXPECT_EQ(curve(0), kBluePreset) << "nothing matches the place";
    renderer.exports.clear();
    release();
    EXPECT_EQ(renderer.slotIndexes(), std::vector<qint32>{1}) << "but the release sends the selected curve";
}
