// The y-up canvas on a QImage: where strokes, fills and text land in the picture.
#include "kit/ui/Canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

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

namespace {

// Draws on a blank picture through a canvas of its height.
template <class Draw>
QImage drawn(Draw&& draw, QSize size = {100, 80}) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    kit::Canvas canvas(painter, image.height());
    draw(canvas);
    return image;
}

QRgb at(const QImage& image, double x, double y) { return image.pixel(int(x), row(image, y)); }

// The rows and columns (y-up) that hold pixels of the given kind.
template <class Kind>
QRect extent(const QImage& image, Kind&& kind) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (kind(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isInk(QRgb p) { return qRed(p) < 128; }

}  // namespace

TEST(CanvasTest, GradientsRunAlongTheirAngleAcrossThePathsBoundingBoxAndStayInsideIt) {
    // A triangle of y-up points (20, 10), (80, 10), (50, 70): its box is 20..80 by 10..70.
    QPainterPath triangle;
    triangle.moveTo(20, 10);
    triangle.lineTo(80, 10);
    triangle.lineTo(50, 70);
    triangle.closeSubpath();
    const QPointF inside[] = {{50, 12}, {50, 40}, {50, 62}, {30, 14}, {70, 14}, {62, 30}};
    for (const qreal angle : {270.0, 90.0, 0.0, 180.0, 45.0}) {
        const QImage image = drawn([&](kit::Canvas& canvas) {
            canvas.drawLinearGradientInPath(triangle, Qt::red, Qt::black, angle);
        });
        // The gradient's axis runs through the box's centre (50, 40) along the angle, from the
        // line through one outermost corner to the line through the opposite one.
        const qreal radians = angle * std::numbers::pi / 180;
        const QPointF direction(std::cos(radians), std::sin(radians));
        const qreal length = std::abs(60 * direction.x()) + std::abs(60 * direction.y());
        const QPointF start = QPointF(50, 40) - direction * (length / 2);
        for (const QPointF p : inside) {
            const QPointF centre(int(p.x()) + 0.5, int(p.y()) + 0.5);  // of the pixel read
            const QPointF along = centre - start;
            const qreal t = (along.x() * direction.x() + along.y() * direction.y()) / length;
            const QRgb pixel = at(image, p.x(), p.y());
            EXPECT_NEAR(qRed(pixel), 255 * (1 - t), 4) << angle << " at " << p.x() << "," << p.y();
            EXPECT_EQ(qGreen(pixel), 0) << angle << ": a blend of red and black";
        }
        // Outside the triangle but inside its box nothing is painted.
        EXPECT_EQ(at(image, 24, 60), qRgb(255, 255, 255)) << angle;
        EXPECT_EQ(at(image, 76, 60), qRgb(255, 255, 255)) << angle;
    }
}

TEST(CanvasTest, RectanglesEllipsesAndPolylinesFillAndStrokeWhereTheirPointsSay) {
    const QImage image = drawn([](kit::Canvas& canvas) {
        canvas.fillRect({10, 10, 20, 20}, Qt::blue);
        canvas.strokeRect({50, 10, 40, 30}, {Qt::red, 4});
        canvas.fillEllipse({10, 44, 30, 30}, Qt::green);
        canvas.strokeEllipse({56, 46, 28, 28}, {Qt::black, 2});
        const QPointF line[] = {{44, 2}, {44, 38}, {48, 38}};
        canvas.strokePolyline(line, {Qt::magenta, 3});
    });
    // The filled rectangle covers 10..30 both ways, y up.
    EXPECT_EQ(at(image, 20, 20), qRgb(0, 0, 255));
    EXPECT_EQ(at(image, 20, 32), qRgb(255, 255, 255));
    // The stroked one: a band 4 wide centred on its outline, nothing inside.
    EXPECT_TRUE(isRed(at(image, 70, 10)));
    EXPECT_TRUE(isRed(at(image, 70, 11.5)));
    EXPECT_TRUE(isRed(at(image, 89, 25)));
    EXPECT_EQ(at(image, 70, 25), qRgb(255, 255, 255));
    EXPECT_EQ(at(image, 70, 13), qRgb(255, 255, 255));
    // The disc fills its square's inscribed circle, not the square's corners.
    EXPECT_EQ(at(image, 25, 59), qRgb(0, 255, 0));
    EXPECT_EQ(at(image, 11, 45), qRgb(255, 255, 255));
    // The ring is black on its circle and white at its centre.
    EXPECT_LT(qRed(at(image, 70, 46)), 100);
    EXPECT_LT(qRed(at(image, 56, 60)), 100);
    EXPECT_EQ(at(image, 70, 60), qRgb(255, 255, 255));
    // The polyline: its two segments with their width, not closed back to the start.
    EXPECT_EQ(at(image, 44, 20), qRgb(255, 0, 255));
    EXPECT_EQ(at(image, 43, 20), qRgb(255, 0, 255));
    EXPECT_EQ(at(image, 47, 38), qRgb(255, 0, 255));
    EXPECT_EQ(at(image, 47, 24), qRgb(255, 255, 255)) << "no closing segment";
}

TEST(CanvasTest, TextMeasurementsMatchTheInkDrawn) {
    QFont font;
    font.setPixelSize(20);
    for (const QString& text : {QStringLiteral("HHHH"), QStringLiteral("value : 1024"), QStringLiteral("gypsy")}) {
        qreal width = 0, height = 0;
        const QImage image = drawn(
            [&](kit::Canvas& canvas) {
                width = canvas.widthOfText(text, font);
                height = canvas.heightOfText(text, font);
                canvas.drawText(text, {10, 20}, font, Qt::black);
            },
            {300, 80});
        const QRect ink = extent(image, isInk);
        ASSERT_TRUE(ink.isValid()) << text.toStdString();
        EXPECT_NEAR(height, ink.height(), 1.5) << text.toStdString() << ": the glyphs' own height";
        // The advance includes the side bearings of the first and last glyph, a pixel or two.
        EXPECT_GE(width, ink.width() - 1) << text.toStdString();
        EXPECT_LE(width, ink.width() + 6) << text.toStdString();
    }
    // A descender makes the ink taller than capitals alone; a line break does not count.
    drawn([&](kit::Canvas& canvas) {
        EXPECT_GT(canvas.heightOfText("Hg", font), canvas.heightOfText("HH", font) + 2);
        EXPECT_NEAR(canvas.heightOfText("H\nH", font), canvas.heightOfText("HH", font), 0.5);
        EXPECT_GT(canvas.widthOfText("HHHH", font), canvas.widthOfText("HH", font) * 1.8);
    });
}

TEST(CanvasTest, SeveralLinesOfTextStandAboveTheirOrigin) {
    QFont font;
    font.setPixelSize(16);
    const QImage one = drawn([&](kit::Canvas& canvas) { canvas.drawText("HHH", {10, 10}, font, Qt::black); });
    const QImage two = drawn([&](kit::Canvas& canvas) { canvas.drawText("HHH\nHHH", {10, 10}, font, Qt::black); });
    const QRect single = extent(one, isInk);
    const QRect both = extent(two, isInk);
    ASSERT_TRUE(single.isValid());
    ASSERT_TRUE(both.isValid());
    EXPECT_EQ(both.bottom(), single.bottom()) << "the last line sits where a single line would";
    EXPECT_LT(both.top(), single.top() - 12) << "the first line lies above it";
}
