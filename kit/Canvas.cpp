/*
 * Wraps a QPainter so callers draw in points with y pointing up: every path and text origin is
 * flipped to height - y before it reaches the painter. For example, with height 100 the point (10,
 * 30) is drawn at painter (10, 70). Antialiasing is switched on once, when the canvas is made.
 */
#include "kit/Canvas.h"

#include <QFontMetricsF>
#include <QPainter>

namespace kit {

Canvas::Canvas(QPainter& painter, qreal height) : painter_(painter), height_(height) {
    painter_.setRenderHint(QPainter::Antialiasing);
}

QPainterPath Canvas::toPainter(const QPainterPath& path) const {
    // The matrix (1, 0, 0, -1, 0, height) maps (x, y) to (x, height - y), the same flip the point
    // overload applies.
    return QTransform(1, 0, 0, -1, 0, height_).map(path);
}

void Canvas::strokePath(const QPainterPath& path, const Stroke& stroke) {
    QPen pen(stroke.color, stroke.lineWidth);
    pen.setJoinStyle(stroke.joinStyle);
    painter_.strokePath(toPainter(path), pen);
}

void Canvas::fillPath(const QPainterPath& path, const QColor& color) { painter_.fillPath(toPainter(path), color); }

void Canvas::drawText(const QString& text, QPointF origin, const QFont& font, const QColor& color) {
    // Font and pen are saved and restored so they do not carry over into later paths.
    painter_.save();
    painter_.setFont(font);
    painter_.setPen(color);
    const QFontMetricsF metrics(font);
    // QPainter::drawText places the baseline at the given point; moving the point up by the
    // descent puts the bottom of the line at `origin`.
    painter_.drawText(toPainter(origin) - QPointF(0, metrics.descent()), text);
    painter_.restore();
}

}  // namespace kit
