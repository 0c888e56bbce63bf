#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>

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

    // Paths are given in y-up points.
    void strokePath(const QPainterPath& path, const Stroke& stroke);
    void fillPath(const QPainterPath& path, const QColor& color);
    // Draws the text upright with the bottom left of its line at `origin`.
    void drawText(const QString& text, QPointF origin, const QFont& font, const QColor& color);

private:
    QPointF toPainter(QPointF p) const { return {p.x(), height_ - p.y()}; }
    QPainterPath toPainter(const QPainterPath& path) const;

    QPainter& painter_;
    qreal height_;
};

}  // namespace kit
