#pragma once

// The OpenGL backend's objects; only GLDevice hands them out.

#include "kit/gpu/Device.h"
#include "kit/gpu/PipelineInputs.h"

#include <QOpenGLExtraFunctions>

#include <memory>

namespace gpu {

class GLDevice;

class GLTexture : public Texture {
public:
    static std::shared_ptr<GLTexture> make(std::shared_ptr<GLDevice> device, const TextureDescriptor& descriptor);
    ~GLTexture() override;
    void replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes, std::size_t bytesPerRow,
                       std::size_t bytesPerImage) override;
    GLuint id() const { return id_; }
    GLenum target() const;
    // Integer textures are only complete when read nearest; a sampler must not filter them.
    bool filterable() const;
    // A format that a framebuffer can draw colour into, or depth.
    bool colorRenderable() const;
    bool depthRenderable() const;

    GLTexture(std::shared_ptr<GLDevice> device, const TextureDescriptor& descriptor, GLuint id);

private:
    std::shared_ptr<GLDevice> device_;
    GLuint id_;
};

// A linked program and what the binding rule needs of it: the uniform blocks and samplers
// that its shaders read.
class GLPipeline : public RenderPipelineState {
public:
    static std::shared_ptr<GLPipeline> build(std::shared_ptr<GLDevice> device,
                                             const RenderPipelineDescriptor& descriptor, QString* error);
    ~GLPipeline() override;

    GLuint program() const { return program_; }
    const ColorAttachmentDescriptor& colorAttachment() const { return color_; }
    const PipelineInputs& inputs() const { return inputs_; }
    // The block at the index of the stage; null when no shader reads it.
    const PipelineInputs::Block* block(RenderStage stage, int index) const;
    // Vertex-stage blocks take binding points 0..15, fragment-stage blocks 16..31.
    static GLuint bindingPoint(RenderStage stage, int index);

    GLPipeline(std::shared_ptr<GLDevice> device, const RenderPipelineDescriptor& descriptor, GLuint program);

private:
    void bindBlocks(QOpenGLExtraFunctions& gl);
    void bindSamplers(QOpenGLExtraFunctions& gl);

    std::shared_ptr<GLDevice> device_;
    GLuint program_;
    ColorAttachmentDescriptor color_;
    PipelineInputs inputs_;
};

class GLCommandQueue : public CommandQueue {
public:
    explicit GLCommandQueue(std::shared_ptr<GLDevice> device) : device_(std::move(device)) {}
    std::unique_ptr<CommandBuffer> commandBuffer() override;

private:
    std::shared_ptr<GLDevice> device_;
};

}  // namespace gpu
