/*
 * Collects mouse and wheel movement into a ViewInput3D until takeInput hands it over. Right drags
 * are also reported at once through signals.
 */
#include "viewer3d/QXMTKView3D.h"

#include "kit/core/Log.h"

#include <utility>

namespace {
// Truncates toward zero, so 2.7 gives 2 and -2.7 gives -2. Whatever part of a point each event
// carries is dropped.
std::int64_t points(double delta) { return static_cast<std::int64_t>(delta); }
}  // namespace

QXMTKView3D::QXMTKView3D(QWidget* parent, std::shared_ptr<gpu::Device> device)
    : kit::GPUView(parent, std::move(device)) {
    setFocusPolicy(Qt::StrongFocus);
}

// Returns the sums so far and leaves fresh zeros behind, so no movement is counted twice.
ViewInput3D QXMTKView3D::takeInput() { return std::exchange(input_, ViewInput3D{}); }

void QXMTKView3D::mouseDown(const kit::Event& event) {
    qCDebug(qxRender) << "mouseDown@QXMTKView3D";
    // Starting a left drag discards leftovers from both drags that were not yet taken. The zoom
    // sum is kept.
    input_.deltaX = 0;
    input_.deltaY = 0;
    input_.rdeltaX = 0;
    input_.rdeltaY = 0;
    kit::GPUView::mouseDown(event);
}

void QXMTKView3D::mouseDragged(const kit::Event& event) {
    input_.deltaX += points(event.deltaX);
    input_.deltaY += points(event.deltaY);
    kit::GPUView::mouseDragged(event);
}

void QXMTKView3D::rightMouseDown(const kit::Event& event) {
    Q_EMIT rightDragBegan();
    kit::GPUView::rightMouseDown(event);
}

void QXMTKView3D::rightMouseDragged(const kit::Event& event) {
    input_.rdeltaX += points(event.deltaX);
    input_.rdeltaY += points(event.deltaY);
    // The signal carries the same truncated amounts that are added to the sums, so both consumers
    // see identical motion.
    Q_EMIT rightDragged(QPointF(static_cast<double>(points(event.deltaX)), static_cast<double>(points(event.deltaY))));
    kit::GPUView::rightMouseDragged(event);
}

void QXMTKView3D::rightMouseUp(const kit::Event& event) {
    Q_EMIT rightDragEnded();
    kit::GPUView::rightMouseUp(event);
}

void QXMTKView3D::scrollWheel(const kit::Event& event) {
    input_.zoom += points(event.scrollingDeltaY);
    kit::GPUView::scrollWheel(event);
}
