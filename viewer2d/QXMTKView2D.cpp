#include "viewer2d/QXMTKView2D.h"

#include "kit/core/Log.h"

#include <utility>

QXMTKView2D::QXMTKView2D(QWidget* parent, std::shared_ptr<gpu::Device> device)
    : kit::GPUView(parent, std::move(device)) {
    qCDebug(qxRender) << "initWithFrame@QXMTKView2D";
    setFocusPolicy(Qt::StrongFocus);
    setAcceptsMouseMovedEvents(true);
}

QXMTKView2D::Input QXMTKView2D::takeInput() { return std::exchange(input_, Input{}); }

QPointF QXMTKView2D::location(const kit::Event& event) const {
    return kit::convertPointFromWindow(this, event.locationInWindow);
}

// A press starts a new drag: movement not yet taken is dropped; the scroll is kept.
void QXMTKView2D::mouseDown(const kit::Event& event) {
    qCDebug(qxRender) << "mouseDown@QXMTKView2D";
    input_.deltaX = 0;
    input_.deltaY = 0;
    Q_EMIT leftPointer(location(event));
}

// Hovering must never change the window: it only moves the readout.
void QXMTKView2D::mouseMoved(const kit::Event& event) { Q_EMIT pointerMoved(location(event)); }

// Each event counts in whole points, its fraction dropped.
void QXMTKView2D::mouseDragged(const kit::Event& event) {
    input_.deltaX += static_cast<std::int64_t>(event.deltaX);
    input_.deltaY += static_cast<std::int64_t>(event.deltaY);
    Q_EMIT pointerMoved(location(event));
    Q_EMIT leftPointer(location(event));
}

void QXMTKView2D::otherMouseDown(const kit::Event& event) {
    input_.panX = 0;
    input_.panY = 0;
    if (event.clickCount == 2)
        input_.resetPlacement = true;
}

void QXMTKView2D::otherMouseDragged(const kit::Event& event) {
    input_.panX += static_cast<std::int64_t>(event.deltaX);
    input_.panY += static_cast<std::int64_t>(event.deltaY);
    Q_EMIT pointerMoved(location(event));
}

// The event translator carries wheel fractions over, so whole notches are never lost. With
// Ctrl the notches zoom about the pointer instead of moving through the slices.
void QXMTKView2D::scrollWheel(const kit::Event& event) {
    if (event.modifierFlags & kit::ModifierControl) {
        input_.zoomNotches += static_cast<std::int64_t>(event.deltaY);
        input_.zoomAt = location(event);
        return;
    }
    input_.swipeZ += static_cast<std::int64_t>(event.deltaY);
}

void QXMTKView2D::leaveEvent(QEvent* event) {
    kit::GPUView::leaveEvent(event);
    Q_EMIT pointerLeft();
}
