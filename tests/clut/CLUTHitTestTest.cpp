/*
 * Tests CLUTHitTest's point, control point and segment queries on curves mapped into view points
 * by kMapping. A point or control point is hit inside a square whose half side is kTolerance,
 * edges included. Segment hits are tested separately, between the segment's ends.
 */
#include "clut/editor/CLUTHitTest.h"

#include <gtest/gtest.h>

namespace {

// One to one in x, 200 view points per unit of opacity.
const QTransform kMapping(1, 0, 0, 200, 0, 0);
// Offsets of 8 hit and 8.5 miss in the cases below.
constexpr double kTolerance = 8;

// Points at (100, 40), (200, 80), (300, 80), (400, 20) in view points.
const CurvePoints kCurve{{100, 0.2}, {200, 0.4}, {300, 0.4}, {400, 0.1}};
// Lies under kCurve's first point.
const CurvePoints kLower{{100, 0.2}, {150, 0.5}, {450, 0.5}, {500, 0.2}};

}  // namespace

// Both the x and the y distance must be at most 8, so the corner offset (8, 8) still hits.
TEST(CLUTHitTestTest, APointIsHitWithinItsSquareEdgesIncluded) {
    const QList<CurvePoints> curves{kCurve};
    const CLUTHitTest hits(curves, kMapping, kTolerance);
    struct Case {
        QPointF offset;
        bool hit;
    };
    const Case cases[] = {
        {{0, 0}, true},   {{8, 0}, true},    {{8.5, 0}, false}, {{-8, 0}, true},  {{-8.5, 0}, false},
        {{0, 8}, true},   {{0, -8.5}, false}, {{8, 8}, true},   {{8, -8.5}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << ", " << c.offset.y());
        const auto hit = hits.pointAt(QPointF(200, 80) + c.offset);
        EXPECT_EQ(hit.has_value(), c.hit);
        if (hit && c.hit) {
            EXPECT_EQ(hit->curve, 0);
            EXPECT_EQ(hit->point, 1);
        }
    }
}

// kLower's and kCurve's first points both map to (100, 40), and the lower index wins; (400, 20) is
// only kCurve's point 3.
TEST(CLUTHitTestTest, TheFirstCurveInIndexOrderWins) {
    const QList<CurvePoints> curves{kLower, kCurve};
    const CLUTHitTest hits(curves, kMapping, kTolerance);
    ASSERT_TRUE(hits.pointAt({100, 40}));
    EXPECT_EQ(hits.pointAt({100, 40})->curve, 0);
    EXPECT_EQ(hits.pointAt({400, 20})->curve, 1);
    EXPECT_EQ(hits.pointAt({400, 20})->point, 3);
}

TEST(CLUTHitTestTest, ControlPointsAreHitWithinTheSameSquare) {
    // kCurve's control point: x halfway (250), y a quarter of the middle opacities: 0.2 -> 40.
    const QList<CurvePoints> curves{kCurve, kLower};
    const CLUTHitTest hits(curves, kMapping, kTolerance);
    // (258, 32) is 8 right of and 8 below the control point at (250, 40), on the square's corner.
    EXPECT_EQ(hits.controlPointAt({258, 32}), 0);
    EXPECT_FALSE(hits.controlPointAt({258.5, 40}));
    // kLower's: (300, 50).
    EXPECT_EQ(hits.controlPointAt({300, 55}), 1);
    EXPECT_FALSE(hits.controlPointAt({500, 100}));
}

TEST(CLUTHitTestTest, SegmentsCountWithinTenPointsBetweenTheirEnds) {
    const QList<CurvePoints> curves{kCurve};
    const CLUTHitTest hits(curves, kMapping, kTolerance);
    struct Case {
        const char* what;
        QPointF p;
        bool hit;
    };
    // The rising segment runs from (100, 40) to (200, 80), so it passes (150, 60). Hits reach 10
    // points off vertically, and the flat segment at height 80 takes 70 and 90 but not 90.5. A
    // point above the segment's upper end height, or on an end point's x, misses.
    const Case cases[] = {
        {"on the rising segment", {150, 60}, true},
        {"9.5 points below it", {150, 50.5}, true},
        {"11 below", {150, 49}, false},
        {"above its upper end's height", {190, 81}, false},
        {"the flat segment, ten above", {250, 90}, true},
        {"the flat segment, ten below", {250, 70}, true},
        {"the flat segment, farther", {250, 90.5}, false},
        {"on an end point's x", {200, 80}, false},
        {"left of the curve", {90, 40}, false},
        {"on the falling segment", {350, 50}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hits.segmentAt(c.p), c.hit) << c.what;
}
