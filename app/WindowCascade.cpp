#include "app/WindowCascade.h"

#include "kit/ui/Window.h"

#include <QScreen>

void WindowCascade::place(kit::Window& window) {
    if (!last_ || !last_->isVisible()) {
        window.center();
        last_ = &window;
        return;
    }
    // A window never sized takes its preferred size when first shown: take it now.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Resized))
        window.adjustSize();
    const QRect area = last_->screen()->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveTopLeft(last_->frameGeometry().topLeft() + QPoint(kOffset, kOffset));
    if (!area.contains(frame))
        frame.moveTopLeft(area.topLeft());
    // Larger than the screen: its top left corner at least stays on it.
    window.move(frame.topLeft());
    last_ = &window;
}
