#pragma once

#include "kit/ui/EventHandling.h"

#include <QRectF>
#include <QWidget>

namespace kit {

class Canvas;

// A view that draws itself with a Canvas (its own points, origin bottom left, y up) and takes
// the platform's mouse handlers. An overlay sets the view beneath as its next responder and
// passes on what it does not keep.
class View : public QWidget, public EventHandling {
    Q_OBJECT

public:
    explicit View(QWidget* parent = nullptr);

    // The view's own rectangle in its points: origin (0, 0), its width and height.
    QRectF bounds() const { return QRectF(0, 0, width(), height()); }
    // Marks the whole view for drawing in the next pass; display() draws at once.
    void setNeedsDisplay() { update(); }
    void display() { repaint(); }

protected:
    // Draws the whole view (bounds()), whatever part of it Qt repaints: Qt clips the drawing,
    // and drawing that lays itself out from the view's rectangle stays right after an exposure
    // of part of the view. The default draws nothing.
    virtual void drawRect(Canvas& canvas);

    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace kit
