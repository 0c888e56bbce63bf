/*
 * Checks the curve list's rules through its public calls: where a dragged point may stand, which
 * edits are refused, and how the selected index, the clutChanged flag and the undo manager
 * respond. Each curve's points and its colours are parallel lists that must keep the same length,
 * so every call that adds, moves or recolours a curve is tested for keeping them in step. The undo
 * history is cleared after the set-up add wherever a test then asks canUndo(), so that only the
 * edit under test can leave an action.
 */
#include "clut/CLUTCurves.h"
#include "ChannelColours.h"

#include <gtest/gtest.h>

namespace {


// Points 100 apart, far more than the 10-unit spacing the legalize test enforces; callers offset
// x0 by 1000 so that curves differ.
CurvePoints fourPoints(double x0) {
    return {{x0, 0.1}, {x0 + 100, 0.2}, {x0 + 200, 0.3}, {x0 + 300, 0.4}};
}

// A colour list as long as fourPoints, since an add with fewer colours than points is refused.
CurveColors four(const QColor& c) {
    return CurveColors(4, c);
}

}  // namespace

// Worked case: on wide, point 1 has neighbours at 0 and 100, so x 5 is raised to 0 + 10 and x 95
// is lowered to 100 - 10. On narrow its neighbours stand 15 apart, no x fits both, and 15 - 10 = 5
// comes out from either side. Opacity is held to the range 0 to 0.999.
TEST(CLUTCurvesTest, LegalizeKeepsTenUnitsFromNeighboursAndOpacityInRange) {
    const CurvePoints wide{{0, 0}, {50, 0}, {100, 0}};
    const CurvePoints narrow{{0, 0}, {50, 0}, {15, 0}};
    // curve refers to the named lists wide and narrow, which outlive the cases array.
    struct Case {
        const CurvePoints& curve;
        qint32 index;
        QPointF point;
        QPointF expected;
    };
    // For end points: index 0 on wide has only the neighbour at 50, so 95 becomes 40; index 2 has
    // only 50, so 45 becomes 60.
    const Case cases[] = {
        {wide, 1, {5, 0.5}, {10, 0.5}},
        {wide, 1, {95, 0.5}, {90, 0.5}},
        {wide, 1, {50, 0.5}, {50, 0.5}},
        {wide, 1, {10, 0.5}, {10, 0.5}},      // exactly at the spacing counts as too close: stays 10
        {narrow, 1, {-300, 0.5}, {5, 0.5}},   // neighbours 15 apart: the right one wins
        {narrow, 1, {300, 0.5}, {5, 0.5}},
        {wide, 0, {95, 0.5}, {40, 0.5}},      // first point: only the right neighbour
        {wide, 0, {-500, 0.5}, {-500, 0.5}},
        {wide, 2, {45, 0.5}, {60, 0.5}},      // last point: only the left neighbour
        {wide, 2, {5000, 0.5}, {5000, 0.5}},
        {wide, 1, {50, -0.2}, {50, 0}},
        {wide, 1, {50, 1.0}, {50, 0.999}},
        {wide, 1, {50, 0.999}, {50, 0.999}},
        {wide, 1, {50, 0.9989}, {50, 0.9989}},
    };
    for (const Case& c : cases) {
        const QPointF legal = CLUTCurves::legalizePoint(c.point, c.curve, c.index);
        // DOUBLE_EQ compares within a few ULPs, so the 0.999 cap must come out exact.
        EXPECT_DOUBLE_EQ(legal.x(), c.expected.x()) << c.index << " " << c.point.x();
        EXPECT_DOUBLE_EQ(legal.y(), c.expected.y()) << c.index << " " << c.point.y();
    }
}

// Refused: no points, 3 colours for 4 points, index 1 or -1 on an empty list. Index 0 equal to the
// count is accepted, so an add may append.
TEST(CLUTCurvesTest, RefusesCurvesThatWouldBreakTheParallelLists) {
    CLUTCurves curves;
    EXPECT_FALSE(curves.addCurveAtindex(0, {}, {}));
    EXPECT_FALSE(curves.addCurveAtindex(0, fourPoints(0), CurveColors(3, kRed)));
    EXPECT_FALSE(curves.addCurveAtindex(1, fourPoints(0), four(kRed)));
    EXPECT_FALSE(curves.addCurveAtindex(-1, fourPoints(0), four(kRed)));
    EXPECT_EQ(curves.count(), 0);
    // A refused add leaves no undo action behind.
    EXPECT_FALSE(curves.undoManager().canUndo());
    EXPECT_TRUE(curves.addCurveAtindex(0, fourPoints(0), four(kRed)));
    EXPECT_EQ(curves.count(), 1);
}

TEST(CLUTCurvesTest, EditsOutsideTheListsChangeNothing) {
    CLUTCurves curves;
    curves.addCurveAtindex(0, fourPoints(0), four(kRed));
    // Drops the set-up add's action so that canUndo() at the end can only come from the edits
    // below.
    curves.undoManager().removeAllActions();
    curves.deleteCurveAtIndex(1);
    curves.moveCurveAtIndex(0, 1);
    // addPoint takes the point index before the curve index: 5 is past the end of a 4-point curve,
    // and curve 1 does not exist.
    curves.addPoint({5, 5}, 5, 0, kRed);
    curves.addPoint({5, 5}, 0, 1, kRed);
    curves.replacePointAtIndex(4, 0, {1, 1});
    curves.shiftCurveAtIndex(-1, 1);
    curves.setColorForCurveAtIndex(kBlue, 3);
    curves.setColorForPointAtIndex(kBlue, 4, 0);
    EXPECT_FALSE(curves.takePointAtIndex(-1, 0));
    EXPECT_EQ(curves.curves(), QList<CurvePoints>{fourPoints(0)});
    EXPECT_EQ(curves.pointColors(), QList<CurveColors>{four(kRed)});
    EXPECT_FALSE(curves.clutChanged());
    EXPECT_FALSE(curves.undoManager().canUndo());
}

// Each add goes to index 0, so the three curves end up in reverse order.
TEST(CLUTCurvesTest, DeletingKeepsTheSelectedIndexInsideTheList) {
    CLUTCurves curves;
    for (int i = 0; i < 3; ++i)
        curves.addCurveAtindex(0, fourPoints(i * 1000), four(kRed));
    curves.setSelectedCurveIndex(2);
    // Deleting the selected last curve moves the selection onto the new last, index 1.
    curves.deleteCurveAtIndex(2);
    EXPECT_EQ(curves.selectedCurveIndex(), 1);
    EXPECT_TRUE(curves.clutChanged());
    curves.deleteCurveAtIndex(0);
    curves.deleteCurveAtIndex(0);
    // With the list empty the selected index stays at 0.
    EXPECT_EQ(curves.selectedCurveIndex(), 0);
    EXPECT_EQ(curves.count(), 0);
}

// A move to index 2 puts the curve at index 2 itself, not in front of the curve that stood there.
// "Back" means the end of the list and "front" means index 0.
TEST(CLUTCurvesTest, MovesEndAtTheTargetIndexAndFrontBackClearTheFlag) {
    CLUTCurves curves;
    const QList<CurvePoints> abc{fourPoints(0), fourPoints(1000), fourPoints(2000)};
    for (int i = 0; i < 3; ++i)
        curves.addCurveAtindex(i, abc[i], four(i == 0 ? kRed : kGreen));

    curves.moveCurveAtIndex(0, 2);
    EXPECT_EQ(curves.curves(), (QList<CurvePoints>{abc[1], abc[2], abc[0]}));
    EXPECT_EQ(curves.pointColors()[2], four(kRed));  // the colours travel with the curve
    curves.moveCurveAtIndex(2, 0);
    EXPECT_EQ(curves.curves(), abc);

    // The flag is set first so that a call that does nothing can be told apart from one that
    // clears it.
    curves.setClutChanged(true);
    curves.sendToBackCurveAtIndex(2);  // already last: nothing, flag kept
    EXPECT_TRUE(curves.clutChanged());
    curves.sendToBackCurveAtIndex(0);
    EXPECT_FALSE(curves.clutChanged());
    EXPECT_EQ(curves.curves(), (QList<CurvePoints>{abc[1], abc[2], abc[0]}));
    curves.setClutChanged(true);
    curves.sendToFrontCurveAtIndex(0);
    EXPECT_TRUE(curves.clutChanged());
    curves.sendToFrontCurveAtIndex(2);
    EXPECT_FALSE(curves.clutChanged());
    EXPECT_EQ(curves.curves(), abc);
}

TEST(CLUTCurvesTest, ColourRules) {
    CLUTCurves curves;
    curves.addCurveAtindex(0, fourPoints(0), four(kRed));
    curves.undoManager().removeAllActions();

    // Only alpha differs: nothing changes, nothing to undo.
    curves.setColorForPointAtIndex(QColor::fromRgbF(1, 0, 0, 0.5f), 1, 0);
    EXPECT_EQ(curves.pointColors()[0], four(kRed));
    EXPECT_FALSE(curves.clutChanged());
    EXPECT_FALSE(curves.undoManager().canUndo());

    // The same colour given in another colour model is the same colour.
    curves.setColorForPointAtIndex(kRed.toHsv(), 1, 0);
    EXPECT_FALSE(curves.clutChanged());

    curves.setColorForPointAtIndex(kBlue, 1, 0);
    EXPECT_TRUE(curves.clutChanged());
    EXPECT_EQ(curves.pointColors()[0], (CurveColors{kRed, kBlue, kRed, kRed}));

    curves.setClutChanged(false);
    curves.setColorForCurveAtIndex(kGreen, 0);
    EXPECT_TRUE(curves.clutChanged());
    EXPECT_EQ(curves.pointColors()[0], four(kGreen));

    // A list with fewer colours than points would leave points without a colour.
    curves.setClutChanged(false);
    // Three colours for four points is refused outright; the old colours stay.
    curves.setColorsForCurveAtIndex(CurveColors(3, kBlue), 0);
    EXPECT_FALSE(curves.clutChanged());
    EXPECT_EQ(curves.pointColors()[0], four(kGreen));
    // Five colours for four points: the extra one is dropped and the first four are taken.
    curves.setColorsForCurveAtIndex(CurveColors{kRed, kGreen, kBlue, kRed, kBlue}, 0);
    EXPECT_EQ(curves.pointColors()[0], (CurveColors{kRed, kGreen, kBlue, kRed}));

    curves.setClutChanged(false);
    // Replacing the colours returns true and swaps them but, unlike the set calls, leaves the flag
    // down.
    EXPECT_TRUE(curves.replaceColorsOfCurveAtIndex(four(kBlue), 0));
    EXPECT_FALSE(curves.clutChanged());
    EXPECT_EQ(curves.pointColors()[0], four(kBlue));
}

// The inserted point has x -1, out of x order wherever it goes; redo puts it back at the very
// index it was given, with its colour, so no sorting by x takes place.
TEST(CLUTCurvesTest, PointInsertionIsUndoneWhereverThePointStands) {
    CLUTCurves curves;
    curves.addCurveAtindex(0, fourPoints(0), four(kRed));
    const CurvePoints before = curves.curves()[0];
    curves.undoManager().removeAllActions();
    for (const qint32 at : {0, 2, 4}) {
        curves.addPoint({-1, 0.9}, at, 0, kBlue);
        EXPECT_EQ(curves.curves()[0].size(), 5);
        curves.undoManager().undo();
        EXPECT_EQ(curves.curves()[0], before) << at;
        EXPECT_EQ(curves.pointColors()[0], four(kRed)) << at;
        curves.undoManager().redo();
        EXPECT_EQ(curves.curves()[0][at], QPointF(-1, 0.9));
        EXPECT_EQ(curves.pointColors()[0][at], kBlue);
        // This last undo restores the original curve for the next index.
        curves.undoManager().undo();
    }
}
