/*
 * Translates mouse, wheel and key input in one plane into signals for its pane, and changes no
 * view state itself apart from remembering where the left button went down. Presses and the wheel
 * first emit activated, so the pane becomes the menu's target before the request that follows.
 * sliceStep decides which keys step slices; both event and keyPressEvent use it, so a shortcut
 * override is claimed only for keys that are then handled.
 */
#include "viewer2d/PlaneView.h"

#include <QKeyEvent>

namespace {

// The slices a key steps, or 0 for a key the plane does not take.
int sliceStep(const QKeyEvent& key) {
    // Any modifier other than the keypad one, such as Shift+Up, leaves the key to others.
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
    // Strong focus lets a click or Tab give the view the slice keys; moved events feed
    // pointerMoved while no button is down.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptsMouseMovedEvents(true);
}

QPointF PlaneView::location(const kit::Event& event) const {
    return kit::convertPointFromWindow(this, event.locationInWindow);
}

void PlaneView::mouseDown(const kit::Event& event) {
    Q_EMIT activated();
    const QPointF at = location(event);
    pressedAt_ = at;
    // A left double click both fits every plane and, with the crosshair tool, places the
    // crosshair.
    if (event.clickCount == 2)
        Q_EMIT fitAllAsked();
    if (tool_ == PlaneTool::Crosshair)
        Q_EMIT crosshairPlaced(at);
}

void PlaneView::mouseDragged(const kit::Event& event) {
    const QPointF at = location(event);
    switch (tool_) {
    case PlaneTool::Window:
        Q_EMIT windowDragged(QPointF(event.deltaX, event.deltaY));
        break;
    case PlaneTool::Measure:
        Q_EMIT measuring(pressedAt_, at);
        break;
    case PlaneTool::Crosshair:
        Q_EMIT crosshairPlaced(at);
        break;
    }
    // Drags also report the pointer, so the readout follows them.
    Q_EMIT pointerMoved(at);
}

void PlaneView::mouseUp(const kit::Event& event) {
    // A click without movement leaves no measurement.
    if (tool_ == PlaneTool::Measure && location(event) != pressedAt_)
        Q_EMIT measured(pressedAt_, location(event));
}

void PlaneView::mouseMoved(const kit::Event& event) { Q_EMIT pointerMoved(location(event)); }

void PlaneView::rightMouseDragged(const kit::Event& event) { Q_EMIT windowDragged(QPointF(event.deltaX, event.deltaY)); }

void PlaneView::otherMouseDown(const kit::Event& event) {
    Q_EMIT activated();
    if (event.clickCount == 2)
        Q_EMIT fitAsked();
}

void PlaneView::otherMouseDragged(const kit::Event& event) { Q_EMIT panned(QPointF(event.deltaX, event.deltaY)); }

// A notch away from the user steps toward the first slice, as in the slice view.
void PlaneView::scrollWheel(const kit::Event& event) {
    Q_EMIT activated();
    if (event.modifierFlags & kit::ModifierControl) {
        Q_EMIT zoomed(event.deltaY, location(event));
        return;
    }
    // Fractional deltas below one notch are truncated to 0 and step nothing; a positive deltaY
    // steps toward the first slice.
    const int notches = static_cast<int>(event.deltaY);
    if (notches != 0)
        Q_EMIT slicesStepped(-notches);
}

// The slice keys belong to the plane with the focus, before the window's own shortcuts.
bool PlaneView::event(QEvent* event) {
    // Accepting the override makes Qt deliver the key as a key press instead of firing a window
    // shortcut bound to it.
    if (event->type() == QEvent::ShortcutOverride && sliceStep(static_cast<QKeyEvent&>(*event)) != 0) {
        event->accept();
        return true;
    }
    return kit::GPUView::event(event);
}

void PlaneView::keyPressEvent(QKeyEvent* event) {
    if (const int step = sliceStep(*event)) {
        Q_EMIT activated();
        Q_EMIT slicesStepped(step);
        return;
    }
    kit::GPUView::keyPressEvent(event);
}

void PlaneView::leaveEvent(QEvent* event) {
    kit::GPUView::leaveEvent(event);
    Q_EMIT pointerLeft();
}
