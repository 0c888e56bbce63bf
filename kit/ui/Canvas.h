#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

#include <span>

class QPainter;

namespace kit {

// Drawing in a view's own points with the origin at the bottom left and y up, as the
// application's drawing code reckons, over a QPainter (origin top left, y down).
class Canvas {
public:
    struct Stroke {
        QColor color;
        qreal lineWidth = 1;
        Qt::PenJoinStyle joinStyle = Qt::MiterJoin;
    };

    // `height` is the height in points of what the painter draws on.
    Canvas(QPainter& painter, qreal height);

    // Paths, rectangles and points are given in y-up points; strokes are centred on the outline.
    void strokePath(const QPainterPath& path, const Stroke& stroke);
    void fillPath(const QPainterPath& path, const QColor& color);
    void fillRect(const QRectF& rect, const QColor& color);
    void strokeRect(const QRectF& rect, const Stroke& stroke);
    // The ellipse inscribed in `rect` (a circle when it is square).
    void fillEllipse(const QRectF& rect, const QColor& color);
    void strokeEllipse(const QRectF& rect, const Stroke& stroke);
    // An open line through the points in order.
    void strokePolyline(std::span<const QPointF> points, const Stroke& stroke);

    // Fills `path` with a linear gradient from `start` to `end` colour along `angle` degrees,
    // counterclockwise from the x axis (0: start at the left, 90: at the bottom, 270: at the
    // top), spanning the path's bounding box: the colours lie on the lines through its
    // outermost corners, as the platform's gradient drawn in a path at an angle.
    void drawLinearGradientInPath(const QPainterPath& path, const QColor& start, const QColor& end, qreal angle);

    // Draws the text upright with the bottom left of its last line at `origin`; lines are
    // separated by "\n".
    void drawText(const QString& text, QPointF origin, const QFont& font, const QColor& color);
    // The advance width of one line of text.
    qreal widthOfText(const QString& text, const QFont& font) const;
    // The height of the ink of the text set as one line (line breaks count as blanks): the
    // glyphs' own extent, not the font's line height, as the platform's device metrics give.
    qreal heightOfText(const QString& text, const QFont& font) const;

private:
    QPointF toPainter(QPointF p) const { return {p.x(), height_ - p.y()}; }
    QPainterPath toPainter(const QPainterPath& path) const;

    QPainter& painter_;
    qreal height_;
};

}  // namespace kit
