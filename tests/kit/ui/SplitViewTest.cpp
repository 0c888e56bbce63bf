// The split view: dividers placed in points from the top, collapsing the pane behind them at
// the end, and drawn by the split view's own hook.
#include "kit/ui/Canvas.h"
#include "kit/ui/SplitView.h"

#include <QImage>
#include <QSplitterHandle>

#include <gtest/gtest.h>

namespace {

struct GreySplitView : kit::SplitView {
    std::vector<QRectF> drawn;
    void drawDividerInRect(kit::Canvas& canvas, QRectF rect) override {
        drawn.push_back(rect);
        canvas.fillRect(rect, QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1));
    }
};

// A split view of two stacked panes, 400 x 700 points.
struct Fixture {
    GreySplitView split;
    QWidget* top = new QWidget;
    QWidget* bottom = new QWidget;
    explicit Fixture(bool shown) {
        split.addWidget(top);
        split.addWidget(bottom);
        split.setDividerThickness(9);
        split.resize(400, 700);
        if (shown)
            split.show();
    }
    int dividerTop() const { return split.handle(1)->geometry().top(); }
};

}  // namespace

TEST(SplitViewTest, DividerPositionsArePointsFromTheTop) {
    for (const bool shown : {true, false}) {
        Fixture f(shown);
        EXPECT_EQ(f.split.orientation(), Qt::Vertical) << "panes stacked one above the other";
        EXPECT_EQ(f.split.dividerThickness(), 9);

        f.split.setPosition(500, 0);
        f.split.show();
        EXPECT_EQ(f.dividerTop(), 500) << "shown before: " << shown;
        EXPECT_EQ(f.top->height(), 500);
        EXPECT_EQ(f.bottom->height(), 700 - 500 - 9) << "the lower pane gets the rest less the divider";

        // At the full height the lower pane collapses and the divider stays inside the view.
        f.split.setPosition(700, 0);
        EXPECT_EQ(f.bottom->height(), 0);
        EXPECT_EQ(f.top->height(), 700 - 9);
        EXPECT_EQ(f.dividerTop(), 700 - 9);

        f.split.setPosition(500, 0);
        EXPECT_EQ(f.top->height(), 500) << "and comes back";
    }
}

TEST(SplitViewTest, TheHookDrawsTheDivider) {
    Fixture f(true);
    f.split.setPosition(500, 0);
    QSplitterHandle* divider = f.split.handle(1);
    QImage image(divider->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    divider->render(&image);
    ASSERT_FALSE(f.split.drawn.empty());
    EXPECT_EQ(f.split.drawn.back(), QRectF(0, 0, 400, 9));
    EXPECT_EQ(image.pixel(200, 4), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(0, 0), qRgb(128, 128, 128));
    EXPECT_EQ(image.pixel(399, 8), qRgb(128, 128, 128));
}
