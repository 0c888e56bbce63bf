/*
 * Exercises the editor's side bar: its layout inside a given rect, its hit tests and its hover
 * highlighting. Laying out in a 600 x 200 rect gives a bar 30 wide, with y measured upward. Close,
 * Add and Remove stack down from the rect's top in steps of 20, while Save stays at y 10. Hit
 * tests count a rect's left and bottom edges as inside and its right and top edges as outside. A
 * click test also sets the tested button's highlight.
 */
#include "clut/editor/CLUTSideBar.h"

#include <gtest/gtest.h>

using HotSpot = CLUTSideBar::HotSpot;

TEST(CLUTSideBarTest, HotSpotsHangFromTheTopExceptSave) {
    CLUTSideBar bar;
    bar.layoutInRect({0, 0, 600, 200});
    EXPECT_EQ(bar.sideBarRect(), QRectF(0, 0, 30, 200));
    // Close's bottom is 25 below the rect's top: 200 - 25 = 175.
    EXPECT_EQ(bar.rectOf(HotSpot::Close), QRectF(5, 175, 15, 15));
    EXPECT_EQ(bar.rectOf(HotSpot::Add), QRectF(5, 155, 15, 15));
    EXPECT_EQ(bar.rectOf(HotSpot::Remove), QRectF(5, 135, 15, 15));
    EXPECT_EQ(bar.rectOf(HotSpot::Save), QRectF(5, 10, 15, 15));

    bar.layoutInRect({0, 40, 600, 100});
    // This rect's top is 40 + 100 = 140, so Close moves to 140 - 25 = 115.
    EXPECT_EQ(bar.rectOf(HotSpot::Close), QRectF(5, 115, 15, 15));
    EXPECT_EQ(bar.rectOf(HotSpot::Save), QRectF(5, 10, 15, 15)) << "10 above the view's bottom whatever the rect";
}

TEST(CLUTSideBarTest, RectanglesHoldTheirLeftAndBottomEdgesOnly) {
    CLUTSideBar bar;
    bar.layoutInRect({0, 0, 600, 200});
    struct Case {
        QPointF p;
        bool inSideBar;
        bool inClose;
    };
    // Close covers x 5 up to 20 and y 175 up to 190. So (20, 180) and (10, 190) fall on its open
    // edges, and (30, 100) and (10, 200) fall on the bar's open edges.
    const Case cases[] = {
        {{0, 0}, true, false},   {{29.9, 199.9}, true, false}, {{30, 100}, false, false}, {{10, 200}, false, false},
        {{5, 175}, true, true},  {{19.9, 189.9}, true, true},  {{20, 180}, true, false},  {{10, 190}, true, false},
        {{4.9, 180}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.p.x() << ", " << c.p.y());
        EXPECT_EQ(bar.clickInSideBarAtPosition(c.p), c.inSideBar);
        EXPECT_EQ(bar.clickInButtonAtPosition(HotSpot::Close, c.p), c.inClose);
        // The highlight follows the last click test, so it clears again when the point misses.
        EXPECT_EQ(bar.isHighlighted(HotSpot::Close), c.inClose);
    }
}

TEST(CLUTSideBarTest, HoverStopsAtTheFirstHit) {
    CLUTSideBar bar;
    bar.layoutInRect({0, 0, 600, 200});
    bar.setHighlighted(HotSpot::Close, true);
    // (10, 15) lies in Save's rect at y 10 to 25. Save is checked before Close, so the search
    // stops there and leaves Close's earlier highlight untouched.
    EXPECT_EQ(bar.hoverAtPosition({10, 15}), HotSpot::Save);
    EXPECT_TRUE(bar.isHighlighted(HotSpot::Save));
    EXPECT_TRUE(bar.isHighlighted(HotSpot::Close)) << "Close is tested after Save";
    EXPECT_EQ(bar.highlighted(), HotSpot::Save);
    // A point over no hot spot gives no hit, and highlighted() then reports none.
    EXPECT_EQ(bar.hoverAtPosition({10, 100}), std::nullopt);
    EXPECT_EQ(bar.highlighted(), std::nullopt);
    EXPECT_EQ(CLUTSideBar::label(HotSpot::Remove), "Remove");
}
