#include "kit/ui/SplitView.h"

#include "kit/ui/Canvas.h"

#include <QPainter>
#include <QSplitterHandle>

#include <cmath>

namespace kit {

namespace {

// A divider that the split view draws.
class Divider : public QSplitterHandle {
public:
    Divider(Qt::Orientation orientation, SplitView& splitView) : QSplitterHandle(orientation, &splitView) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        Canvas canvas(painter, height());
        static_cast<SplitView*>(splitter())->drawDividerInRect(canvas, QRectF(0, 0, width(), height()));
    }
};

}  // namespace

SplitView::SplitView(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}

void SplitView::setPosition(double position, int dividerIndex) {
    // A split view not yet shown has not laid its panes out over its size: do it now, or the
    // divider would move within the sizes of no layout.
    refresh();
    // Qt's handle 0 stands before the first pane and is never shown; the platform counts the
    // dividers between panes.
    moveSplitter(static_cast<int>(std::lround(position)), dividerIndex + 1);
}

void SplitView::drawDividerInRect(Canvas& canvas, QRectF rect) {
    canvas.fillRect(rect, palette().color(QPalette::Mid));
}

QSplitterHandle* SplitView::createHandle() { return new Divider(orientation(), *this); }

}  // namespace kit
