#pragma once

#include <QRectF>
#include <QSplitter>

namespace kit {

class Canvas;

// The platform's split view: panes side by side (Qt::Horizontal) or stacked (Qt::Vertical),
// with dividers that subclasses may draw themselves.
class SplitView : public QSplitter {
    Q_OBJECT

public:
    explicit SplitView(Qt::Orientation orientation = Qt::Vertical, QWidget* parent = nullptr);

    // Moves divider `dividerIndex` (0 lies between the first two panes) so that it starts at
    // `position` points from the top (stacked panes) or the left (side by side), as far as the
    // panes allow: a divider moved to the end collapses the pane behind it.
    void setPosition(double position, int dividerIndex);

    int dividerThickness() const { return handleWidth(); }
    void setDividerThickness(int thickness) { setHandleWidth(thickness); }

    // Draws one divider; `rect` is the divider's rectangle in the canvas's points (y up). The
    // default fills it with the palette's mid colour.
    virtual void drawDividerInRect(Canvas& canvas, QRectF rect);

protected:
    QSplitterHandle* createHandle() override;
};

}  // namespace kit
