#pragma once

#include "kit/gpu/Device.h"
#include "kit/gpu/GLFramebufferCache.h"

#include <QImage>

#include <functional>
#include <map>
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
    std::uint32_t maxTexture3DSize() const override { return max3DSize_; }
    std::uint32_t maxTexture2DSize() const { return max2DSize_; }

    // Makes a context of the share group current; false once the device has been released.
    bool makeCurrent();
    QOpenGLExtraFunctions& gl();
    int uniformBufferOffsetAlignment() const { return uboAlignment_; }
    // The sampler object for a descriptor, made on first use (samplers are shared by the
    // contexts of the group).
    GLuint sampler(const SamplerDescriptor& descriptor);
    // The current context's framebuffer drawing into the pass's textures; 0 when they cannot
    // be drawn into (see GLFramebufferCache).
    GLuint framebuffer(const Texture& color, const Texture* depth);
    // Textures drop theirs when they go; tests count them.
    GLFramebufferCache& framebuffers() { return framebuffers_; }
    // Draws into a framebuffer of pass.size made in the device's context (the pass's
    // framebuffer field is filled in) and reads back what the screen would show: opaque,
    // the colours as they were blended over the clear colour.
    QImage renderToImage(RenderPassDescriptor pass, const std::function<void(const RenderPassDescriptor&)>& draw);
    // Drops the context; called when the application object goes away.
    void release();

private:
    std::unique_ptr<QOpenGLContext> context_;
    std::unique_ptr<QOffscreenSurface> surface_;
    int uboAlignment_ = 256;
    std::uint32_t max3DSize_ = 0;
    std::uint32_t max2DSize_ = 0;
    std::map<SamplerDescriptor, GLuint> samplers_;
    GLFramebufferCache framebuffers_;
};

}  // namespace gpu
