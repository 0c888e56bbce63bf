#include "kit/gpu/RecordingDevice.h"

#include <cstring>

namespace gpu {

namespace {

using Kind = RecordedCommand::Kind;

class RecordingPipeline : public RenderPipelineState {
public:
    explicit RecordingPipeline(QString label) : RenderPipelineState(std::move(label)) {}
};

class RecordingEncoder : public RenderCommandEncoder {
public:
    explicit RecordingEncoder(RecordedCommandBuffer& buffer) : buffer_(buffer) { buffer_.encoders.emplace_back(); }

    void setLabel(const QString& label) override { encoder().label = label; }
    void setViewport(const Viewport& viewport) override {
        RecordedCommand c{Kind::Viewport};
        c.viewport = viewport;
        add(std::move(c));
    }
    void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state) override {
        RecordedCommand c{Kind::Pipeline};
        c.object = state.get();
        add(std::move(c));
    }
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) override {
        RecordedCommand c{Kind::DepthStencil};
        c.object = state.get();
        add(std::move(c));
    }
    void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) override {
        addBuffer(Kind::VertexBuffer, buffer, offset, index);
    }
    void setVertexBytes(const void* bytes, std::size_t length, int index) override {
        addBytes(Kind::VertexBytes, bytes, length, index);
    }
    void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) override {
        addBuffer(Kind::FragmentBuffer, buffer, offset, index);
    }
    void setFragmentBytes(const void* bytes, std::size_t length, int index) override {
        addBytes(Kind::FragmentBytes, bytes, length, index);
    }
    void setFragmentTexture(const std::shared_ptr<Texture>& texture, int index) override {
        RecordedCommand c{Kind::FragmentTexture};
        c.index = index;
        c.object = texture.get();
        add(std::move(c));
    }
    void drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount) override {
        RecordedCommand c{Kind::Draw};
        c.primitive = type;
        c.vertexStart = vertexStart;
        c.vertexCount = vertexCount;
        add(std::move(c));
    }
    void endEncoding() override { add(RecordedCommand{Kind::EndEncoding}); }

private:
    RecordedEncoder& encoder() { return buffer_.encoders.back(); }
    void add(RecordedCommand c) { encoder().commands.push_back(std::move(c)); }
    void addBuffer(Kind kind, const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) {
        RecordedCommand c{kind};
        c.index = index;
        c.offset = offset;
        c.object = buffer.get();
        if (buffer)
            c.bytes = buffer->bytes();
        add(std::move(c));
    }
    void addBytes(Kind kind, const void* bytes, std::size_t length, int index) {
        RecordedCommand c{kind};
        c.index = index;
        c.bytes = QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
        add(std::move(c));
    }

    RecordedCommandBuffer& buffer_;
};

class RecordingCommandBuffer : public CommandBuffer {
public:
    explicit RecordingCommandBuffer(std::shared_ptr<std::vector<RecordedCommandBuffer>> sink)
        : sink_(std::move(sink)) {}
    void setLabel(const QString& label) override { record_.label = label; }
    std::unique_ptr<RenderCommandEncoder> renderCommandEncoderWithDescriptor(const RenderPassDescriptor&) override {
        return std::make_unique<RecordingEncoder>(record_);
    }
    void presentDrawable(const Drawable&) override { record_.presented = true; }
    void commit() override { sink_->push_back(record_); }

private:
    std::shared_ptr<std::vector<RecordedCommandBuffer>> sink_;
    RecordedCommandBuffer record_;
};

class RecordingQueue : public CommandQueue {
public:
    explicit RecordingQueue(std::shared_ptr<std::vector<RecordedCommandBuffer>> sink) : sink_(std::move(sink)) {}
    std::unique_ptr<CommandBuffer> commandBuffer() override { return std::make_unique<RecordingCommandBuffer>(sink_); }

private:
    std::shared_ptr<std::vector<RecordedCommandBuffer>> sink_;
};

}  // namespace

RecordingTexture::RecordingTexture(const TextureDescriptor& descriptor)
    : Texture(descriptor),
      texels_(static_cast<qsizetype>(std::size_t{descriptor.width} * descriptor.height * descriptor.depth *
                                     bytesPerPixel(descriptor.pixelFormat)),
              '\0') {}

void RecordingTexture::replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes,
                                     std::size_t bytesPerRow, std::size_t bytesPerImage) {
    ++uploads_;
    if (mipmapLevel != 0 || region.origin.x + region.size.width > width() ||
        region.origin.y + region.size.height > height() || region.origin.z + region.size.depth > depth())
        return;
    const std::size_t bpp = bytesPerPixel(pixelFormat());
    const auto* src = static_cast<const char*>(bytes);
    for (std::uint32_t z = 0; z < region.size.depth; ++z)
        for (std::uint32_t y = 0; y < region.size.height; ++y) {
            const std::size_t dst =
                ((std::size_t{region.origin.z + z} * height() + region.origin.y + y) * width() + region.origin.x) * bpp;
            std::memcpy(texels_.data() + dst, src + z * bytesPerImage + y * bytesPerRow, region.size.width * bpp);
        }
}

std::shared_ptr<RenderPipelineState> RecordingDevice::newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                             QString* error) {
    if (!descriptor.vertexFunction || !descriptor.fragmentFunction) {
        if (error)
            *error = QStringLiteral("missing shader function");
        return nullptr;
    }
    return std::make_shared<RecordingPipeline>(descriptor.label);
}

std::unique_ptr<CommandQueue> RecordingDevice::newCommandQueue() { return std::make_unique<RecordingQueue>(committed_); }

std::shared_ptr<Texture> RecordingDevice::newTexture(const TextureDescriptor& descriptor) {
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.depth == 0 ||
        bytesPerPixel(descriptor.pixelFormat) == 0)
        return nullptr;
    auto texture = std::make_shared<RecordingTexture>(descriptor);
    lastTexture_ = texture;
    ++texturesMade_;
    return texture;
}

}  // namespace gpu
