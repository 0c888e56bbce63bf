/*
 * Draws in y-up points over a QPainter. Every path, point and gradient end passes through
 * toPainter, where y becomes height minus y, just before it reaches the painter, so callers stay
 * in the y-up frame throughout. Shapes become paths, strokes become pens built from a Stroke, and
 * text is placed by its bottom-left corner and measured with the painter's device metrics.
 */
#include "kit/ui/Canvas.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace kit {

namespace {

QPainterPath rectPath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath ellipsePath(const QRectF& rect) {
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

// Only colour, width and join are set; the cap stays QPen's default.
QPen pen(const Canvas::Stroke& stroke) {
    QPen pen(stroke.color, stroke.lineWidth);
    pen.setJoinStyle(stroke.joinStyle);
    return pen;
}

}  // namespace

Canvas::Canvas(QPainter& painter, qreal height) : painter_(painter), height_(height) {
    // The hint stays on the borrowed painter after the canvas is gone.
    painter_.setRenderHint(QPainter::Antialiasing);
}

QPainterPath Canvas::toPainter(const QPainterPath& path) const {
    // Mirrors about y = height / 2, so (x, y) goes to (x, height - y); with height 100, (10, 30)
    // becomes (10, 70).
    return QTransform(1, 0, 0, -1, 0, height_).map(path);
}

void Canvas::strokePath(const QPainterPath& path, const Stroke& stroke) {
    painter_.strokePath(toPainter(path), pen(stroke));
}

void Canvas::fillPath(const QPainterPath& path, const QColor& color) { painter_.fillPath(toPainter(path), color); }

void Canvas::fillRect(const QRectF& rect, const QColor& color) { fillPath(rectPath(rect), color); }

void Canvas::strokeRect(const QRectF& rect, const Stroke& stroke) { strokePath(rectPath(rect), stroke); }

void Canvas::fillEllipse(const QRectF& rect, const QColor& color) { fillPath(ellipsePath(rect), color); }

void Canvas::strokeEllipse(const QRectF& rect, const Stroke& stroke) { strokePath(ellipsePath(rect), stroke); }

void Canvas::strokePolyline(std::span<const QPointF> points, const Stroke& stroke) {
    // No points draw nothing; a single point gives a path with no segment.
    if (points.empty())
        return;
    QPainterPath path(points.front());
    for (const QPointF& p : points.subspan(1))
        path.lineTo(p);
    strokePath(path, stroke);
}

void Canvas::drawLinearGradientInPath(const QPainterPath& path, const QColor& start, const QColor& end,
                                        qreal angle) {
    const QRectF box = path.boundingRect();
    const qreal radians = angle * std::numbers::pi / 180;
    const QPointF direction(std::cos(radians), std::sin(radians));
    // The half-length projects the box onto the direction, so the ends reach the lines through the
    // outermost corners: at 0 degrees it is half the width, and at 45 degrees for a 100 x 50 box
    // it is (70.7 + 35.4) / 2 = 53.0.
    const qreal halfLength = (std::abs(box.width() * direction.x()) + std::abs(box.height() * direction.y())) / 2;
    const QPointF centre = box.center();
    // The ends are found in y-up points and then flipped, so 90 degrees, which runs upward, still
    // puts start at the bottom on screen.
    QLinearGradient gradient(toPainter(centre - direction * halfLength), toPainter(centre + direction * halfLength));
    gradient.setColorAt(0, start);
    gradient.setColorAt(1, end);
    painter_.fillPath(toPainter(path), gradient);
}

void Canvas::drawText(const QString& text, QPointF origin, const QFont& font, const QColor& color) {
    // Save and restore keep the font and pen set here from reaching later drawing.
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(color);
    const QPointF bottomLeft = toPainter(origin);
    // The size of all lines, unconstrained, gives the block; its bottom edge is placed at the
    // flipped origin, and AlignBottom puts the last line there.
    const QRectF block = QFontMetricsF(font, painter_.device()).boundingRect(QRectF(), Qt::AlignLeft, text);
    painter_.drawText(QRectF(bottomLeft.x(), bottomLeft.y() - block.height(), block.width(), block.height()),
                      Qt::AlignLeft | Qt::AlignBottom | Qt::TextDontClip, text);
    painter_.restore();
}

qreal Canvas::widthOfText(const QString& text, const QFont& font) const {
    return QFontMetricsF(font, painter_.device()).horizontalAdvance(text);
}

qreal Canvas::heightOfText(const QString& text, const QFont& font) const {
    QString line = text;
    // Newlines become spaces so that tightBoundingRect measures the ink as a single line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QFontMetricsF(font, painter_.device()).tightBoundingRect(line).height();
}

}  // namespace kit
