#include "viewer2d/QXMTKView2D.h"

#include "kit/Log.h"

#include <utility>

QXMTKView2D::QXMTKView2D(QWidget* parent, std::shared_ptr<gpu::Device> device)
    : kit::GPUView(parent, std::move(device)) {
    qCDebug(qxRender) << "initWithFrame@QXMTKView2D";
    setFocusPolicy(Qt::StrongFocus);
}

QXMTKView2D::Input QXMTKView2D::takeInput() { return std::exchange(input_, Input{}); }

// A press starts a new drag: movement not yet taken is dropped; the scroll is kept.
void QXMTKView2D::mouseDown(const kit::Event&) {
    qCDebug(qxRender) << "mouseDown@QXMTKView2D";
    input_.deltaX = 0;
    input_.deltaY = 0;
}

// Each event counts in whole points, its fraction dropped.
void QXMTKView2D::mouseMoved(const kit::Event& event) {
    input_.deltaX += static_cast<std::int64_t>(event.deltaX);
    input_.deltaY += static_cast<std::int64_t>(event.deltaY);
}

void QXMTKView2D::mouseDragged(const kit::Event& event) { mouseMoved(event); }

// The event translator carries wheel fractions over, so whole notches are never lost.
void QXMTKView2D::scrollWheel(const kit::Event& event) { input_.swipeZ += static_cast<std::int64_t>(event.deltaY); }
