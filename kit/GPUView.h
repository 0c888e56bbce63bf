#pragma once

#include "kit/EventHandling.h"
#include "kit/gpu/Device.h"

#include <QOpenGLWidget>
#include <QTimer>

#include <deque>
#include <memory>
#include <optional>

namespace kit {

class GPUView;

// Called by a GPU view on every frame and when its drawable changes size.
class GPUViewDelegate {
public:
    virtual ~GPUViewDelegate() = default;
    virtual void drawInMTKView(GPUView& view) = 0;
    virtual void mtkViewDrawableSizeWillChange(GPUView& view, QSizeF size) = 0;
};

// A view that a GPU delegate draws into, frame after frame, driven by its own frame clock.
// It turns Qt's input into the platform's event handlers, which subclasses override.
class GPUView : public QOpenGLWidget, public EventHandling {
    Q_OBJECT

public:
    // Posted, with the view as sender, on every change of the view's size, the first
    // layout included.
    static inline const QString frameDidChangeNotification = QStringLiteral("NSViewFrameDidChangeNotification");

    GPUView(QWidget* parent, std::shared_ptr<gpu::Device> device);
    ~GPUView() override;

    const std::shared_ptr<gpu::Device>& device() const { return device_; }
    void setDevice(std::shared_ptr<gpu::Device> device) { device_ = std::move(device); }
    GPUViewDelegate* delegate() const { return delegate_; }
    void setDelegate(GPUViewDelegate* delegate) { delegate_ = delegate; }

    gpu::PixelFormat colorPixelFormat() const { return gpu::PixelFormat::BGRA8Unorm; }
    gpu::PixelFormat depthStencilPixelFormat() const { return depthFormat_; }
    void setDepthStencilPixelFormat(gpu::PixelFormat format) { depthFormat_ = format; }
    QColor clearColor() const { return clearColor_; }
    void setClearColor(QColor color) { clearColor_ = color; }

    // The drawable's size in pixels (points times the device pixel ratio).
    QSizeF drawableSize() const;
    // Only while a frame is being drawn into a visible view; null otherwise.
    const gpu::RenderPassDescriptor* currentRenderPassDescriptor() const;
    const gpu::Drawable* currentDrawable() const;

    // The frame clock: 60 frames a second while not paused. Tests pause it and step frames.
    void setPaused(bool paused);
    bool isPaused() const { return !clock_.isActive(); }
    // Runs one frame: the delegate draws into `pass`, or only updates its state when null.
    void drawFrame(const gpu::RenderPassDescriptor* pass);
    // Runs one frame into an offscreen framebuffer of the drawable's size and returns its
    // pixels; a null image when the device is not OpenGL or has no context.
    QImage drawFrameOffscreen();

    // Hands an event to the matching handler, applying the scroll rule; overlays that lie
    // on top of the view pass their events on through this.
    void dispatch(const Event& event) override;

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void tick();

    std::shared_ptr<gpu::Device> device_;
    GPUViewDelegate* delegate_ = nullptr;
    gpu::PixelFormat depthFormat_ = gpu::PixelFormat::Invalid;
    QColor clearColor_ = Qt::black;
    QTimer clock_;
    std::optional<gpu::RenderPassDescriptor> pass_;
    std::optional<gpu::Drawable> drawable_;
    unsigned vertexArray_ = 0;
    QSizeF lastDrawableSize_;
    // Each scroll event acts for exactly one frame: a wheel sends no closing event of
    // amount 0, so one notch would otherwise page to the end of the volume.
    bool scrollActive_ = false;
    std::deque<Event> pendingScrolls_;
};

}  // namespace kit
