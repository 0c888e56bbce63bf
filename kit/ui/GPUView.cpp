#include "kit/ui/GPUView.h"

#include "kit/core/NotificationCenter.h"
#include "kit/gpu/GLDevice.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QWindow>

namespace kit {

GPUView::GPUView(QWidget* parent, std::shared_ptr<gpu::Device> device)
    : QOpenGLWidget(parent), EventHandling(static_cast<QWidget&>(*this)), device_(std::move(device)) {
    // The framebuffer keeps the last picture between paints, so a view at rest is not redrawn.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    // A new framebuffer (new size or screen) holds no picture yet.
    connect(this, &QOpenGLWidget::resized, this, [this] { needsDisplay_ = true; });
    clock_.setInterval(16);
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, &GPUView::tick);
    clock_.start();
}

GPUView::~GPUView() {
    clock_.stop();
    if (vertexArray_ && context()) {
        makeCurrent();
        context()->extraFunctions()->glDeleteVertexArrays(1, &vertexArray_);
        doneCurrent();
    }
}

QSizeF GPUView::drawableSize() const { return QSizeF(size()) * devicePixelRatioF(); }

const gpu::RenderPassDescriptor* GPUView::currentRenderPassDescriptor() const { return pass_ ? &*pass_ : nullptr; }
const gpu::Drawable* GPUView::currentDrawable() const { return drawable_ ? &*drawable_ : nullptr; }

void GPUView::setPaused(bool paused) {
    if (paused)
        clock_.stop();
    else if (!clock_.isActive())
        clock_.start();
}

void GPUView::setNeedsDisplay() {
    needsDisplay_ = true;
    if (isExposed())
        update();
}

bool GPUView::isExposed() const {
    return isVisible() && window()->windowHandle() && window()->windowHandle()->isExposed();
}

void GPUView::reportDrawableSize() {
    const QSizeF size = drawableSize();
    if (delegate_ && size != lastDrawableSize_) {
        lastDrawableSize_ = size;
        delegate_->mtkViewDrawableSizeWillChange(*this, size);
    }
}

void GPUView::updateDelegate() {
    reportDrawableSize();
    if (delegate_ && delegate_->updateInMTKView(*this))
        needsDisplay_ = true;
}

// State goes on whether or not the view is exposed; a hidden view draws when it is exposed
// again.
void GPUView::tick() {
    updateDelegate();
    if (needsDisplay_ && isExposed())
        update();
}

void GPUView::drawFrame(const gpu::RenderPassDescriptor* pass) {
    updateDelegate();
    draw(pass);
}

void GPUView::draw(const gpu::RenderPassDescriptor* pass) {
    reportDrawableSize();
    if (pass) {
        pass_ = *pass;
        drawable_ = gpu::Drawable{pass->size};
    }
    if (delegate_)
        delegate_->drawInMTKView(*this);
    pass_.reset();
    drawable_.reset();
}

QImage GPUView::drawFrameOffscreen() {
    auto gl = std::dynamic_pointer_cast<gpu::GLDevice>(device_);
    if (!gl)
        return {};
    gpu::RenderPassDescriptor pass;
    pass.size = drawableSize().toSize();
    pass.clearColor = clearColor_;
    return gl->renderToImage(pass, [this](const gpu::RenderPassDescriptor& p) { draw(&p); });
}

void GPUView::initializeGL() {
    context()->extraFunctions()->glGenVertexArrays(1, &vertexArray_);
    needsDisplay_ = true;
}

// Qt also paints for reasons of its own (a label over the view changed its text); the
// framebuffer then still holds the current picture.
void GPUView::paintGL() {
    if (!needsDisplay_)
        return;
    needsDisplay_ = false;
    gpu::RenderPassDescriptor pass;
    pass.framebuffer = defaultFramebufferObject();
    pass.vertexArray = vertexArray_;
    pass.size = drawableSize().toSize();
    pass.clearColor = clearColor_;
    pass.hasDepth = format().depthBufferSize() > 0;
    draw(&pass);
}

void GPUView::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    NotificationCenter::defaultCenter().post(frameDidChangeNotification, this);
}

bool GPUView::event(QEvent* event) { return routeEvent(*event) || QOpenGLWidget::event(event); }

}  // namespace kit
