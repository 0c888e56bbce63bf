#include "viewer2d/PlaneView.h"

#include <QKeyEvent>

namespace {

// The slices a key steps, or 0 for a key the plane does not take.
int sliceStep(const QKeyEvent& key) {
    if (key.modifiers() & ~Qt::KeypadModifier)
        return 0;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        return -1;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        return 1;
    default:
        return 0;
    }
}

}  // namespace

PlaneView::PlaneView(QWidget* parent, std::shared_ptr<gpu::Device> device) : kit::GPUView(parent, std::move(device)) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptsMouseMovedEvents(true);
}

QPointF PlaneView::location(const kit::Event& event) const {
    return kit::convertPointFromWindow(this, event.locationInWindow);
}

void PlaneView::mouseDown(const kit::Event& event) {
    emit activated();
    const QPointF at = location(event);
    pressedAt_ = at;
    if (event.clickCount == 2)
        emit fitAllAsked();
    if (tool_ == PlaneTool::Crosshair)
        emit crosshairPlaced(at);
}

void PlaneView::mouseDragged(const kit::Event& event) {
    const QPointF at = location(event);
    switch (tool_) {
    case PlaneTool::Window:
        emit windowDragged(QPointF(event.deltaX, event.deltaY));
        break;
    case PlaneTool::Measure:
        emit measuring(pressedAt_, at);
        break;
    case PlaneTool::Crosshair:
        emit crosshairPlaced(at);
        break;
    }
    emit pointerMoved(at);
}

void PlaneView::mouseUp(const kit::Event& event) {
    if (tool_ == PlaneTool::Measure && location(event) != pressedAt_)
        emit measured(pressedAt_, location(event));
}

void PlaneView::mouseMoved(const kit::Event& event) { emit pointerMoved(location(event)); }

void PlaneView::rightMouseDragged(const kit::Event& event) { emit windowDragged(QPointF(event.deltaX, event.deltaY)); }

void PlaneView::otherMouseDown(const kit::Event& event) {
    emit activated();
    if (event.clickCount == 2)
        emit fitAsked();
}

void PlaneView::otherMouseDragged(const kit::Event& event) { emit panned(QPointF(event.deltaX, event.deltaY)); }

// A notch away from the user steps toward the first slice, as in the slice view.
void PlaneView::scrollWheel(const kit::Event& event) {
    emit activated();
    if (event.modifierFlags & kit::ModifierControl) {
        emit zoomed(event.deltaY, location(event));
        return;
    }
    const int notches = static_cast<int>(event.deltaY);
    if (notches != 0)
        emit slicesStepped(-notches);
}

// The slice keys belong to the plane with the focus, before the window's own shortcuts.
bool PlaneView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && sliceStep(static_cast<QKeyEvent&>(*event)) != 0) {
        event->accept();
        return true;
    }
    return kit::GPUView::event(event);
}

void PlaneView::keyPressEvent(QKeyEvent* event) {
    if (const int step = sliceStep(*event)) {
        emit activated();
        emit slicesStepped(step);
        return;
    }
    kit::GPUView::keyPressEvent(event);
}

void PlaneView::leaveEvent(QEvent* event) {
    kit::GPUView::leaveEvent(event);
    emit pointerLeft();
}
