/*
 * Paints through a Canvas sized to the view's height, and lets routeEvent take events before
 * QWidget does.
 */
#include "kit/ui/View.h"

#include "kit/ui/Canvas.h"

#include <QPainter>

namespace kit {

View::View(QWidget* parent) : QWidget(parent), EventHandling(static_cast<QWidget&>(*this)) {}

void View::drawRect(Canvas&) {}

void View::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Canvas canvas(painter, height());
    drawRect(canvas);
}

bool View::event(QEvent* event) { return routeEvent(*event) || QWidget::event(event); }

}  // namespace kit
