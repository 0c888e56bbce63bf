/*
 * Checks point matching and unselecting. A stored point matches the selection when their x's agree
 * after truncating toward zero and their y's agree after rounding to float32. So 100.9 matches
 * 100.2, and -0.7 matches 0.7 because both truncate to 0.
 */
#include "clut/CurveSelection.h"

#include <gtest/gtest.h>

TEST(CurveSelectionTest, MatchesOnTruncatedXAndFloatY) {
    struct Case {
        QPointF selected;
        QPointF stored;
        bool matches;
    };
    const Case cases[] = {
        {{100.9, 0.5}, {100.2, 0.5}, true},
        {{100.9, 0.5}, {101.0, 0.5}, false},
        {{-0.7, 0.5}, {0.7, 0.5}, true},  // towards zero, not down
        {{-1.0, 0.5}, {-0.9, 0.5}, false},
        {{7, 0.1}, {7, 0.1 + 1e-12}, true},  // equal once rounded to float32
        {{7, 0.5}, {7, 0.5001}, false},
    };
    for (const Case& c : cases) {
        CurveSelection selection;
        selection.setSelectedPoint(c.selected);
        EXPECT_EQ(selection.matches(c.stored), c.matches) << c.selected.x() << " vs " << c.stored.x();
    }
}

TEST(CurveSelectionTest, UnselectKeepsXAndStartsUnselected) {
    CurveSelection selection;
    EXPECT_FALSE(selection.isAnyPointSelected());
    selection.setSelectedPoint({42.5, 0});
    EXPECT_TRUE(selection.isAnyPointSelected());
    selection.unselectPoints();
    EXPECT_FALSE(selection.isAnyPointSelected());
    // Unselecting sets y to -1 and keeps x.
    EXPECT_EQ(selection.selectedPoint(), QPointF(42.5, -1.0));
}
