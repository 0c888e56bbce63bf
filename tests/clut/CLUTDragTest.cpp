#include "CurveExpectations.h"
#include "clut/editor/CLUTDrag.h"

#include <gtest/gtest.h>

namespace {

const QTransform kDragMapping(1, 0, 0, 200, 0, 0);

std::vector<double> ysOf(const CurvePoints& curve) {
    std::vector<double> ys;
    for (const QPointF& p : curve)
        ys.push_back(p.y());
    return ys;
}

}  // namespace

TEST(CLUTDragTest, StretchingFromAnEndKeepsTheOtherEndInPlace) {
    const CurvePoints curve{{100, 0.1}, {300, 0.5}, {400, 0.6}, {500, 0.2}};
    const CLUTDrag drag(kDragMapping);
    struct Case {
        const char* what;
        bool first;
        double dx;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"first end 20 to the left", true, -20, {80, 290, 395, 500}},
        {"first end 40 to the right", true, 40, {140, 320, 410, 500}},
        {"last end 40 to the right", false, 40, {100, 320, 430, 540}},
        {"last end 20 to the left", false, -20, {100, 290, 385, 480}},
    };
    for (const Case& c : cases) {
        const CurvePoints stretched = drag.stretchFromEnd(curve, c.first, c.dx);
        SCOPED_TRACE(c.what);
        expectXs(stretched, c.xs);
        EXPECT_EQ(ysOf(stretched), ysOf(curve)) << c.what << ": opacities stay to the bit";
    }
}

TEST(CLUTDragTest, SymmetricStretchLeavesPointsNearTheControlPoint) {
    // Control point x 300; the middle points lie 20 from it.
    const CurvePoints curve{{100, 0.2}, {280, 0.4}, {320, 0.4}, {500, 0.2}};
    const CLUTDrag drag(kDragMapping);
    // Apart by 30: the first end moves 30 left, the control point to 285; the second point
    // would move 3 points to 277, within 10 of it, and stays; the third moves 3 to 323.
    expectXs(drag.stretchSymmetrically(curve, 30), {70, 280, 323, 530});
    // Together by 100: the first end moves 100 inwards and the control point with it to
    // 350, so both middle points now lie on its left and move 10 to the right, clear of it.
    expectXs(drag.stretchSymmetrically(curve, -100), {200, 290, 330, 400});
    EXPECT_EQ(ysOf(drag.stretchSymmetrically(curve, 30)), ysOf(curve));
}

TEST(CLUTDragTest, MovingTheCurveRaisesAllButTheFirstPointAndClamps) {
    const CurvePoints curve{{100, 0.1}, {300, 0.5}, {400, 0.6}, {500, 0.95}};
    const CLUTDrag drag(kDragMapping);
    struct Case {
        double dx, dy;
        std::vector<double> xs, ys;
    };
    const Case cases[] = {
        {0, -20, {100, 300, 400, 500}, {0.1, 0.6, 0.7, 0.999}},
        {25, 10, {125, 325, 425, 525}, {0.1, 0.45, 0.55, 0.9}},
        {0, -200, {100, 300, 400, 500}, {0.1, 0.999, 0.999, 0.999}},
        {0, 200, {100, 300, 400, 500}, {0.1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        const CurvePoints moved = drag.move(curve, c.dx, c.dy);
        EXPECT_EQ(xsOf(moved), c.xs);
        for (std::size_t j = 0; j < c.ys.size(); ++j)
            EXPECT_NEAR(moved[qsizetype(j)].y(), c.ys[j], 1e-12) << j;
        EXPECT_EQ(moved[0].y(), curve[0].y()) << "the first point keeps its opacity to the bit";
    }
}

// A stretch past the other end, or together past the middle, stops where the points still
// fit at their spacing: the curve never folds over or crowds its points (it did, and stayed
// so), and a stretch from an end keeps the other end where it was.
TEST(CLUTDragTest, AStretchNeverFoldsTheCurve) {
    const CurvePoints curve{{100, 0.1}, {300, 0.5}, {400, 0.6}, {500, 0.2}};
    const CLUTDrag drag(kDragMapping);
    struct Case {
        const char* what;
        CurvePoints result;
        std::optional<double> fixedFirst, fixedLast;
    };
    const Case cases[] = {
        {"the first end far past the last", drag.stretchFromEnd(curve, true, 900), std::nullopt, 500},
        {"the last end far past the first", drag.stretchFromEnd(curve, false, -900), 100, std::nullopt},
        {"both ends together past the middle", drag.stretchSymmetrically(curve, -900), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.result.size(), curve.size()) << c.what;
        for (qsizetype i = 1; i < c.result.size(); ++i)
            EXPECT_GE(c.result[i].x() - c.result[i - 1].x(), CLUTCurves::kPointSpacing - 1e-3)
                << c.what << ", points " << i - 1 << " and " << i;
        if (c.fixedFirst) {
            EXPECT_NEAR(c.result.first().x(), *c.fixedFirst, 1e-3) << c.what;
        }
        if (c.fixedLast) {
            EXPECT_NEAR(c.result.last().x(), *c.fixedLast, 1e-3) << c.what;
        }
        EXPECT_EQ(ysOf(c.result), ysOf(curve)) << c.what;
    }
}

TEST(CLUTDragTest, EndStretchOnACurveWhoseEndsMeetChangesNothing) {
    // A pane of width 0 maps every x to the same place.
    const CurvePoints curve{{100, 0.1}, {300, 0.5}, {400, 0.6}, {500, 0.2}};
    const CLUTDrag drag(QTransform(0.001, 0, 0, 200, 0, 0));
    const CurvePoints meeting{{100, 0.1}, {100, 0.2}};
    EXPECT_EQ(drag.stretchFromEnd(meeting, true, 10), meeting);
    EXPECT_EQ(drag.stretchSymmetrically(meeting, 10), meeting);
    EXPECT_EQ(xsOf(drag.stretchFromEnd(curve, true, 0)), xsOf(curve));
}
