#pragma once

#include "kit/gpu/Device.h"

#include <QImage>

#include <functional>
#include <memory>

class QOpenGLContext;
class QOffscreenSurface;
class QOpenGLExtraFunctions;

namespace gpu {

// Sets what every OpenGL context of the process needs (3.3 core, one share group). Call
// before the application object is made.
void prepareOpenGL();

// The OpenGL 3.3 device. It owns one context of the process-wide share group, current on an
// offscreen surface whenever no view is drawing, so that textures and pipelines can be made
// before any view is shown.
class GLDevice : public Device, public std::enable_shared_from_this<GLDevice> {
public:
    GLDevice();
    ~GLDevice() override;

    std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                QString* error) override;
    std::unique_ptr<CommandQueue> newCommandQueue() override;
    std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor) override;

    // Makes a context of the share group current; false once the device has been released.
    bool makeCurrent();
    QOpenGLExtraFunctions& gl();
    int uniformBufferOffsetAlignment() const { return uboAlignment_; }
    // Draws into a framebuffer of pass.size made in the device's context (the pass's
    // framebuffer field is filled in) and reads its pixels back.
    QImage renderToImage(RenderPassDescriptor pass, const std::function<void(const RenderPassDescriptor&)>& draw);
    // Drops the context; called when the application object goes away.
    void release();

private:
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> surface_;
    int uboAlignment_ = 256;
};

}  // namespace gpu
