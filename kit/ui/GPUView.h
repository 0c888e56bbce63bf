#pragma once

#include "kit/ui/EventHandling.h"
#include "kit/gpu/Device.h"

#include <QOpenGLWidget>
#include <QTimer>

#include <memory>
#include <optional>

namespace kit {

class GPUView;

// Called by a GPU view on every tick of its frame clock, to draw when the picture changed,
// and when its drawable changes size.
class GPUViewDelegate {
public:
    virtual ~GPUViewDelegate() = default;
    // On every tick, whether the view is exposed or not: takes the view's input and folds it
    // into the state. True when the next picture differs from the last one presented.
    virtual bool updateInMTKView(GPUView& view) = 0;
    // Encodes the current state into the view's current render pass; with none (the view is
    // not exposed), encodes nothing and commits the empty command buffer. Changes no viewing
    // state.
    virtual void drawInMTKView(GPUView& view) = 0;
    virtual void mtkViewDrawableSizeWillChange(GPUView& view, QSizeF size) = 0;
};

// A view that a GPU delegate draws into, driven by its own frame clock. The clock ticks at
// 60 Hz, but the view draws only when its delegate reports a change or the view needs
// display (new drawable, shown, setNeedsDisplay); otherwise it keeps its last picture.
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
    void setDelegate(GPUViewDelegate* delegate) {
        delegate_ = delegate;
        needsDisplay_ = true;
    }

    gpu::PixelFormat colorPixelFormat() const { return gpu::PixelFormat::BGRA8Unorm; }
    gpu::PixelFormat depthStencilPixelFormat() const { return depthFormat_; }
    void setDepthStencilPixelFormat(gpu::PixelFormat format) { depthFormat_ = format; }
    QColor clearColor() const { return clearColor_; }
    void setClearColor(QColor color) {
        clearColor_ = color;
        needsDisplay_ = true;
    }

    // The drawable's size in pixels (points times the device pixel ratio).
    QSizeF drawableSize() const;
    // Only while a frame is being drawn into a visible view; null otherwise.
    const gpu::RenderPassDescriptor* currentRenderPassDescriptor() const;
    const gpu::Drawable* currentDrawable() const;

    // The frame clock: 60 ticks a second while not paused. Tests pause it and step frames.
    void setPaused(bool paused);
    bool isPaused() const { return !clock_.isActive(); }
    // Draws the current state at the next chance, whether or not the delegate reports a change.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    // Steps one frame whatever changed: the delegate updates, then draws into `pass`, or
    // encodes nothing when null.
    void drawFrame(const gpu::RenderPassDescriptor* pass);
    // Draws the current state, without an update, into an offscreen framebuffer of the
    // drawable's size and returns its pixels; a null image when the device is not OpenGL or
    // has no context.
    QImage drawFrameOffscreen();

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void tick();
    bool isExposed() const;
    // Tells the delegate of a new drawable size, once per change.
    void reportDrawableSize();
    // The delegate's update step; marks the view for display when the picture changed.
    void updateDelegate();
    void draw(const gpu::RenderPassDescriptor* pass);

    std::shared_ptr<gpu::Device> device_;
    GPUViewDelegate* delegate_ = nullptr;
    gpu::PixelFormat depthFormat_ = gpu::PixelFormat::Invalid;
    QColor clearColor_ = Qt::black;
    QTimer clock_;
    std::optional<gpu::RenderPassDescriptor> pass_;
    std::optional<gpu::Drawable> drawable_;
    unsigned vertexArray_ = 0;
    QSizeF lastDrawableSize_;
    // The picture on screen is not the current state's (or there is none yet).
    bool needsDisplay_ = true;
};

}  // namespace kit
