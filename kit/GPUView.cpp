/*
 * An OpenGL widget that drives a delegate's drawing from a 16 ms precise timer. When the view is
 * visible and exposed the timer schedules paintGL; otherwise it calls drawFrame with no render
 * pass, so the delegate keeps running. drawFrame reports size changes first, makes the pass and
 * drawable available only during drawInMTKView, then releases at most one queued scroll event per
 * frame. drawFrameOffscreen runs the same drawFrame through a GL device's renderToImage.
 */
#include "kit/GPUView.h"

#include "kit/NotificationCenter.h"
#include "kit/gpu/GLDevice.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QWindow>

namespace kit {

GPUView::GPUView(QWidget* parent, std::shared_ptr<gpu::Device> device)
    : QOpenGLWidget(parent), EventHandling(static_cast<QWidget&>(*this)), device_(std::move(device)) {
    clock_.setInterval(16);
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, &GPUView::tick);
    clock_.start();
}

GPUView::~GPUView() {
    clock_.stop();
    // vertexArray_ is nonzero only after initializeGL. The context is made current because GL
    // objects can only be deleted while it is.
    if (vertexArray_ && context()) {
        makeCurrent();
        context()->extraFunctions()->glDeleteVertexArrays(1, &vertexArray_);
        doneCurrent();
    }
}

// The size is in device pixels: an 800 x 600 widget at ratio 2 gives 1600 x 1200.
QSizeF GPUView::drawableSize() const { return QSizeF(size()) * devicePixelRatioF(); }

const gpu::RenderPassDescriptor* GPUView::currentRenderPassDescriptor() const { return pass_ ? &*pass_ : nullptr; }
const gpu::Drawable* GPUView::currentDrawable() const { return drawable_ ? &*drawable_ : nullptr; }

void GPUView::setPaused(bool paused) {
    if (paused)
        clock_.stop();
    else if (!clock_.isActive())
        clock_.start();
}

void GPUView::tick() {
    // A hidden view draws nothing, but its delegate still runs so that state goes on.
    if (isVisible() && window()->windowHandle() && window()->windowHandle()->isExposed())
        update();
    else
        drawFrame(nullptr);
}

void GPUView::drawFrame(const gpu::RenderPassDescriptor* pass) {
    const QSizeF size = drawableSize();
    // The delegate hears about the new size before it draws at that size.
    if (delegate_ && size != lastDrawableSize_) {
        lastDrawableSize_ = size;
        delegate_->mtkViewDrawableSizeWillChange(*this, size);
    }
    if (pass) {
        pass_ = *pass;
        drawable_ = gpu::Drawable{pass->size};
    }
    if (delegate_)
        delegate_->drawInMTKView(*this);
    // The pass and drawable are cleared after the delegate returns, so the accessors give null
    // outside a draw.
    pass_.reset();
    drawable_.reset();

    if (scrollActive_) {
        // Once the queue is empty, an event carrying only the ScrollWheel type is sent and
        // scrolling becomes inactive.
        if (pendingScrolls_.empty()) {
            scrollActive_ = false;
            Event end;
            end.type = Event::Type::ScrollWheel;
            scrollWheel(end);
        } else {
            // Scroll events queued while one was active are passed on one per frame, in arrival
            // order.
            const Event next = pendingScrolls_.front();
            pendingScrolls_.pop_front();
            scrollWheel(next);
        }
    }
}

QImage GPUView::drawFrameOffscreen() {
    auto gl = std::dynamic_pointer_cast<gpu::GLDevice>(device_);
    // Without a GL device there is nothing to render into, and a null image is returned.
    if (!gl)
        return {};
    gpu::RenderPassDescriptor pass;
    pass.size = drawableSize().toSize();
    pass.clearColor = clearColor_;
    return gl->renderToImage(pass, [this](const gpu::RenderPassDescriptor& p) { drawFrame(&p); });
}

void GPUView::initializeGL() {
    context()->extraFunctions()->glGenVertexArrays(1, &vertexArray_);
}

void GPUView::paintGL() {
    gpu::RenderPassDescriptor pass;
    pass.framebuffer = defaultFramebufferObject();
    pass.vertexArray = vertexArray_;
    pass.size = drawableSize().toSize();
    pass.clearColor = clearColor_;
    // Depth is requested only when the widget's surface format has a depth buffer.
    pass.hasDepth = format().depthBufferSize() > 0;
    drawFrame(&pass);
}

void GPUView::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    NotificationCenter::defaultCenter().post(frameDidChangeNotification, this);
}

void GPUView::dispatch(const Event& event) {
    if (event.type == Event::Type::ScrollWheel) {
        // While a scroll sequence is active, further scroll events are queued for drawFrame
        // instead of being handled at once.
        if (scrollActive_) {
            pendingScrolls_.push_back(event);
            return;
        }
        scrollActive_ = true;
    }
    EventHandling::dispatch(event);
}

// The event goes to routeEvent first; QOpenGLWidget handles it only if routeEvent returns false.
bool GPUView::event(QEvent* event) { return routeEvent(*event) || QOpenGLWidget::event(event); }

}  // namespace kit
