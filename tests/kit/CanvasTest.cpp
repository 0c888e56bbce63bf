// The y-up canvas on a QImage: where strokes, fills and text land in the picture.
#include "kit/Canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

QImage blank() {
    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// The picture's row of a y-up point.
int row(const QImage& image, double y) { return image.height() - 1 - int(y); }

bool isRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

}  // namespace

TEST(CanvasTest, PathsAreGivenWithTheOriginAtTheBottomLeft) {
    QImage image = blank();
    {
        QPainter painter(&image);
        kit::Canvas canvas(painter, image.height());
        QPainterPath line;
        line.moveTo(10, 10);
        line.lineTo(90, 10);
        canvas.strokePath(line, {Qt::red, 3, Qt::BevelJoin});
        QPainterPath box;
        box.addRect(60, 50, 20, 20);
        canvas.fillPath(box, Qt::blue);
    }
    EXPECT_TRUE(isRed(image.pixel(50, row(image, 10))));
    EXPECT_EQ(image.pixel(50, 10), qRgb(255, 255, 255)) << "not at the top";
    EXPECT_EQ(image.pixel(70, row(image, 60)), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(70, row(image, 20)), qRgb(255, 255, 255));
}

TEST(CanvasTest, TextStandsUprightOnItsOriginWithinTheLine) {
    QImage image = blank();
    QFont font;
    font.setPixelSize(20);
    {
        QPainter painter(&image);
        kit::Canvas canvas(painter, image.height());
        canvas.drawText("HHHH", {10, 20}, font, Qt::red);
    }
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 200 && qGreen(image.pixel(x, y)) < 100) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(bottom, 0) << "the text was drawn";
    // Capitals sit on the baseline, which lies above the origin by the font's descent, and
    // reach upward (smaller rows), not down past the origin.
    EXPECT_LE(bottom, row(image, 20));
    EXPECT_GE(bottom, row(image, 20) - 8);
    EXPECT_LT(top, bottom - 8) << "upright, not mirrored into a sliver";
}
