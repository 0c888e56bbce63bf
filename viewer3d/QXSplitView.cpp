/*
 * A vertical split view whose divider is filled flat with dividerColor.
 */
#include "viewer3d/QXSplitView.h"

#include "kit/ui/Canvas.h"

QXSplitView::QXSplitView(QWidget* parent) : kit::SplitView(Qt::Vertical, parent) {}

void QXSplitView::drawDividerInRect(kit::Canvas& canvas, QRectF rect) { canvas.fillRect(rect, dividerColor); }
