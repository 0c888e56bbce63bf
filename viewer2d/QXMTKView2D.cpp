#include "viewer2d/QXMTKView2D.h"

#include "kit/Log.h"

QXMTKView2D::QXMTKView2D(QWidget* parent, std::shared_ptr<gpu::Device> device)
    : kit::GPUView(parent, std::move(device)) {
    qCDebug(qxRender) << "initWithFrame@QXMTKView2D";
    setFocusPolicy(Qt::StrongFocus);
}

void QXMTKView2D::mouseDown(const kit::Event&) {
    qCDebug(qxRender) << "mouseDown@QXMTKView2D";
    deltaX_ = 0;
    deltaY_ = 0;
}

// Releasing the button ends the drag's effect; otherwise the window would go on drifting
// at the last drag's rate until the next press.
void QXMTKView2D::mouseUp(const kit::Event&) {
    deltaX_ = 0;
    deltaY_ = 0;
}

void QXMTKView2D::mouseMoved(const kit::Event& event) {
    deltaX_ = static_cast<std::int64_t>(event.deltaX);
    deltaY_ = static_cast<std::int64_t>(event.deltaY);
}

void QXMTKView2D::mouseDragged(const kit::Event& event) { mouseMoved(event); }

void QXMTKView2D::scrollWheel(const kit::Event& event) { swipeZ_ = static_cast<std::int64_t>(event.deltaY); }
