// Where the slice lies in the 2D view: fitted, zoomed about a point, panned, and the
// conversions between view points and millimetres that follow it.
#include "viewer2d/SlicePlacement.h"

#include <gtest/gtest.h>

namespace {

// Sets the view size first and the slice size second, then returns the fitted placement.
SlicePlacement placed(QSizeF view, QSizeF slice) {
    SlicePlacement p;
    p.setView(view);
    p.setSlice(slice);
    return p;
}

void expectNear(QPointF a, QPointF b) {
    EXPECT_NEAR(a.x(), b.x(), 1e-9);
    EXPECT_NEAR(a.y(), b.y(), 1e-9);
}

}  // namespace

// The scale is the smaller view side over the larger slice side. For view 800 x 600 and slice 320
// x 160 that is 600 / 320 = 1.875, so the slice spans 600 x 300 at offset (100, 150), and the
// point (700, 450) maps to (320, 160).
TEST(SlicePlacementTest, FittedTheLargerSideSpansTheSmallerSideOfTheViewCentred) {
    const struct {
        QSizeF view, slice;
        QPointF point, millimetres;
    } cases[] = {
        {{800, 600}, {320, 320}, {100, 0}, {0, 0}},
        {{800, 600}, {320, 320}, {700, 600}, {320, 320}},
        {{600, 800}, {320, 320}, {300, 500}, {160, 213.333333333}},
        {{800, 600}, {320, 160}, {100, 150}, {0, 0}},
        {{800, 600}, {320, 160}, {700, 450}, {320, 160}},
    };
    for (const auto& c : cases) {
        const SlicePlacement p = placed(c.view, c.slice);
        const auto mm = p.toMillimetres(c.point);
        ASSERT_TRUE(mm);
        EXPECT_NEAR(mm->x(), c.millimetres.x(), 1e-6);
        EXPECT_NEAR(mm->y(), c.millimetres.y(), 1e-6);
        expectNear(*p.toView(*mm), c.point);
    }
    // A zero-sized view or slice gives no conversion in either direction.
    EXPECT_FALSE(placed({0, 600}, {320, 320}).toMillimetres({1, 1}));
    EXPECT_FALSE(placed({800, 600}, {0, 320}).toView({1, 1}));
}

TEST(SlicePlacementTest, ZoomKeepsWhatLiesUnderThePointerAndStaysWithinOneToSixteen) {
    SlicePlacement p = placed({800, 600}, {320, 320});
    const QPointF pointer(250, 420);
    const QPointF under = *p.toMillimetres(pointer);
    // Zoom 4 about the pointer leaves the millimetre point under it in place.
    p.zoomAbout(pointer, 4);
    EXPECT_DOUBLE_EQ(p.zoom(), 4);
    EXPECT_DOUBLE_EQ(p.pointsPerMillimetre(), 600.0 / 320 * 4);
    expectNear(*p.toView(under), pointer);
    // Lengths in millimetres do not change with the zoom.
    const QPointF a = *p.toMillimetres({300, 300}), b = *p.toMillimetres({600, 300});
    EXPECT_NEAR(b.x() - a.x(), 300 / p.pointsPerMillimetre(), 1e-9);

    // The zoom is clamped to 1 to 16: a request of 100 gives 16 and 0.001 gives 1.
    p.zoomAbout(pointer, 100);
    EXPECT_DOUBLE_EQ(p.zoom(), 16);
    expectNear(*p.toView(under), pointer);
    p.zoomAbout({10, 10}, 0.001);
    EXPECT_DOUBLE_EQ(p.zoom(), 1);

    p.panBy({30, -20});
    const QPointF moved = *p.toView(under);
    p.panBy({-30, 20});
    // Undoing the pan puts the point back 30 left and 20 down of where the pan had moved it, so a
    // pan shifts the view by exactly the points given.
    expectNear(*p.toView(under) + QPointF(30, -20), moved);
    p.zoomAbout(pointer, 2);
    // Reset drops both zoom and pan; the whole placement must equal a freshly fitted one.
    p.reset();
    EXPECT_EQ(p, placed({800, 600}, {320, 320}));
}
