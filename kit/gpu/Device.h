#pragma once

#include "kit/gpu/Library.h"
#include "kit/gpu/Types.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

namespace gpu {

class Texture {
public:
    virtual ~Texture() = default;
    const TextureDescriptor& descriptor() const { return descriptor_; }
    std::uint32_t width() const { return descriptor_.width; }
    std::uint32_t height() const { return descriptor_.height; }
    std::uint32_t depth() const { return descriptor_.depth; }
    PixelFormat pixelFormat() const { return descriptor_.pixelFormat; }
    // Copies the region from CPU memory at the call. bytesPerImage is the distance between
    // the slices of a 3D region, 0 for tightly packed slices (see uploadLayout); bytes whose
    // layout cannot hold the region are not uploaded.
    virtual void replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes,
                               std::size_t bytesPerRow, std::size_t bytesPerImage = 0) = 0;

protected:
    explicit Texture(const TextureDescriptor& descriptor) : descriptor_(descriptor) {}

private:
    TextureDescriptor descriptor_;
};

// A buffer in memory that CPU and GPU share; the GPU reads it when a draw is encoded.
class Buffer {
public:
    Buffer(const void* bytes, std::size_t length);
    std::size_t length() const { return static_cast<std::size_t>(bytes_.size()); }
    void* contents() { return bytes_.data(); }
    const void* contents() const { return bytes_.constData(); }
    const QByteArray& bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

struct ColorAttachmentDescriptor {
    PixelFormat pixelFormat = PixelFormat::BGRA8Unorm;
    bool blendingEnabled = false;
    BlendFactor sourceRGBBlendFactor = BlendFactor::One;
    BlendFactor destinationRGBBlendFactor = BlendFactor::Zero;
    BlendFactor sourceAlphaBlendFactor = BlendFactor::One;
    BlendFactor destinationAlphaBlendFactor = BlendFactor::Zero;
};

struct RenderPipelineDescriptor {
    QString label;
    std::shared_ptr<const Function> vertexFunction;
    std::shared_ptr<const Function> fragmentFunction;
    std::array<ColorAttachmentDescriptor, 1> colorAttachments;
    PixelFormat depthAttachmentPixelFormat = PixelFormat::Invalid;
};

class RenderPipelineState {
public:
    virtual ~RenderPipelineState() = default;
    const QString& label() const { return label_; }

protected:
    explicit RenderPipelineState(QString label) : label_(std::move(label)) {}

private:
    QString label_;
};

struct DepthStencilDescriptor {
    CompareFunction depthCompareFunction = CompareFunction::Always;
    bool depthWriteEnabled = false;
};

class DepthStencilState {
public:
    explicit DepthStencilState(const DepthStencilDescriptor& d) : descriptor_(d) {}
    const DepthStencilDescriptor& descriptor() const { return descriptor_; }

private:
    DepthStencilDescriptor descriptor_;
};

// How a fragment texture is sampled. Integer textures are always read nearest.
class SamplerState {
public:
    explicit SamplerState(const SamplerDescriptor& d) : descriptor_(d) {}
    const SamplerDescriptor& descriptor() const { return descriptor_; }

private:
    SamplerDescriptor descriptor_;
};

class RenderCommandEncoder {
public:
    virtual ~RenderCommandEncoder() = default;
    virtual void setLabel(const QString& label) = 0;
    virtual void setViewport(const Viewport& viewport) = 0;
    virtual void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state) = 0;
    virtual void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) = 0;
    virtual void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) = 0;
    // Inline constants: the bytes are copied at the call.
    virtual void setVertexBytes(const void* bytes, std::size_t length, int index) = 0;
    virtual void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) = 0;
    virtual void setFragmentBytes(const void* bytes, std::size_t length, int index) = 0;
    virtual void setFragmentTexture(const std::shared_ptr<Texture>& texture, int index) = 0;
    // The sampler of the fragment texture at index; none (the default) samples nearest and
    // clamps to the edge.
    virtual void setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index) = 0;
    // Default: no culling, front faces clockwise on screen.
    virtual void setCullMode(CullMode mode) = 0;
    virtual void setFrontFacingWinding(Winding winding) = 0;
    virtual void drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount) = 0;
    virtual void endEncoding() = 0;
};

class CommandBuffer {
public:
    virtual ~CommandBuffer() = default;
    virtual void setLabel(const QString& label) = 0;
    virtual std::unique_ptr<RenderCommandEncoder> renderCommandEncoderWithDescriptor(
        const RenderPassDescriptor& descriptor) = 0;
    virtual void presentDrawable(const Drawable& drawable) = 0;
    virtual void commit() = 0;
};

class CommandQueue {
public:
    virtual ~CommandQueue() = default;
    virtual std::unique_ptr<CommandBuffer> commandBuffer() = 0;
};

// The GPU. The OpenGL device is shared by every view of the process; the recording device
// keeps what was encoded so that tests can read it back.
class Device {
public:
    virtual ~Device() = default;

    // The process-wide OpenGL device (its context shares objects with every GPU view).
    static std::shared_ptr<Device> systemDefault();

    Library newDefaultLibrary() const { return Library(); }
    // Null with a message in *error when the functions do not compile or link.
    virtual std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                        QString* error) = 0;
    std::shared_ptr<DepthStencilState> newDepthStencilState(const DepthStencilDescriptor& descriptor) const {
        return std::make_shared<DepthStencilState>(descriptor);
    }
    std::shared_ptr<SamplerState> newSamplerState(const SamplerDescriptor& descriptor) const {
        return std::make_shared<SamplerState>(descriptor);
    }
    virtual std::unique_ptr<CommandQueue> newCommandQueue() = 0;
    // Null when the descriptor is empty, larger than the GPU allows, or the GPU refuses it
    // (out of memory, a format it cannot hold).
    virtual std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor) = 0;
    // The largest width, height and depth of a 3D texture.
    virtual std::uint32_t maxTexture3DSize() const = 0;
    std::shared_ptr<Buffer> newBuffer(const void* bytes, std::size_t length) const {
        return std::make_shared<Buffer>(bytes, length);
    }
};

}  // namespace gpu
