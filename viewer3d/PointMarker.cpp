/*
 * Draws a yellow ring at an optional point over its parent view. The overlay covers the whole
 * parent and follows the parent's resizes through an event filter.
 */
#include "viewer3d/PointMarker.h"

#include <QEvent>
#include <QPainter>

// The overlay covers all of the view, so a position in the view's points maps directly onto its
// own.
PointMarker::PointMarker(QWidget& view) : QWidget(&view) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(view.size());
    view.installEventFilter(this);
}

// An unchanged position returns early and triggers no repaint. Passing nullopt clears the ring on
// the next paint.
void PointMarker::setPosition(std::optional<QPointF> position) {
    if (position == position_)
        return;
    position_ = position;
    update();
}

bool PointMarker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    return QWidget::eventFilter(watched, event);
}

void PointMarker::paintEvent(QPaintEvent*) {
    if (!position_)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A dark edge under the yellow ring keeps it visible over bright and dark alike.
    painter.setPen(QPen(QColor(0, 0, 0, 180), 4));
    painter.drawEllipse(*position_, 6, 6);
    painter.setPen(QPen(QColor(255, 220, 0), 2));
    painter.drawEllipse(*position_, 6, 6);
    // The centre dot is drawn with the yellow pen, so the exact point stays visible inside the
    // ring.
    painter.drawPoint(*position_);
}
