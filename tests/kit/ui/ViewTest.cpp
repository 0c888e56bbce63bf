// A view that draws itself with a canvas: y-up points over its whole rectangle, clipped to
// the part that Qt paints.
#include "kit/ui/Canvas.h"
#include "kit/ui/View.h"

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

namespace {

// A blue square in the bottom left corner and a red bar along the top, laid out from the
// view's rectangle.
struct Drawing : kit::View {
    int passes = 0;
    void drawRect(kit::Canvas& canvas) override {
        ++passes;
        const QRectF rect = bounds();
        canvas.fillRect({rect.x(), rect.y(), 10, 10}, Qt::blue);
        canvas.fillRect({rect.x(), rect.top() + rect.height() - 5, rect.width(), 5}, Qt::red);
    }
};

// The view's own drawing (no window background) of `region`, in place.
QImage picture(QWidget& view, const QRegion& region = QRegion()) {
    QImage image(view.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    view.render(&image, region.boundingRect().topLeft(), region, QWidget::DrawChildren);
    return image;
}

}  // namespace

TEST(ViewTest, DrawsInYUpPointsOverItsWholeRectangle) {
    Drawing view;
    view.resize(120, 90);
    EXPECT_EQ(view.bounds(), QRectF(0, 0, 120, 90));
    const QImage image = picture(view);
    EXPECT_EQ(view.passes, 1);
    EXPECT_EQ(image.pixel(2, 87), qRgb(0, 0, 255)) << "the origin is the bottom left";
    EXPECT_EQ(image.pixel(9, 80), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(11, 78), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0)) << "the top is at the view's height";
    EXPECT_EQ(image.pixel(119, 4), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 45), qRgb(255, 255, 255));

    // Painting a part draws in the same places; nothing lands outside that part.
    const QImage part = picture(view, QRegion(0, 60, 30, 30));
    EXPECT_EQ(view.passes, 2);
    EXPECT_EQ(part.pixel(2, 87), qRgb(0, 0, 255));
    EXPECT_EQ(part.pixel(2, 2), qRgb(255, 255, 255)) << "outside the painted part";
}
