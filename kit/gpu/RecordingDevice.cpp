/*
 * Implements the device, queue, command buffer, encoder, pipeline and texture interfaces without a
 * GPU, so that drawing code can be checked. A RecordingQueue hands each RecordingCommandBuffer the
 * shared committed_ vector. Each encoder made from that buffer appends a RecordedEncoder to it and
 * records every call as a RecordedCommand. Each draw also gets a snapshot of the state bound at
 * that moment. commit() copies the command buffer's record into the shared vector.
 * RecordingTexture keeps a checksum of each upload and, for textures within copyLimit, a copy of
 * the texels.
 */
#include "kit/gpu/RecordingDevice.h"

#include <xxhash.h>

#include <algorithm>
#include <cstring>

namespace gpu {

namespace {

using Kind = RecordedCommand::Kind;

class RecordingPipeline : public RenderPipelineState {
public:
    // Keeps a copy of the descriptor so that draws can record which pipeline state they ran with.
    explicit RecordingPipeline(const RenderPipelineDescriptor& d) : RenderPipelineState(d.label), descriptor_(d) {}
    const RenderPipelineDescriptor& descriptor() const { return descriptor_; }

private:
    RenderPipelineDescriptor descriptor_;
};

class RecordingEncoder : public RenderCommandEncoder {
public:
    // The encoder writes to the RecordedEncoder it appends here, which is always the last one in
    // the buffer. One encoder must therefore finish before another is made from the same command
    // buffer.
    RecordingEncoder(RecordedCommandBuffer& buffer, const RenderPassDescriptor& pass) : buffer_(buffer) {
        buffer_.encoders.emplace_back().pass = pass;
        // The viewport starts as the whole target until setViewport changes it.
        const QSize size = pass.targetSize();
        state_.viewport.width = size.width();
        state_.viewport.height = size.height();
    }

    void setLabel(const QString& label) override { encoder().label = label; }
    void setViewport(const Viewport& viewport) override {
        RecordedCommand c{Kind::Viewport};
        c.viewport = state_.viewport = viewport;
        add(std::move(c));
    }
    void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state) override {
        RecordedCommand c{Kind::Pipeline};
        c.object = state.get();
        const auto* pipeline = dynamic_cast<const RecordingPipeline*>(state.get());
        // A pipeline from another device leaves no descriptor in the draw state, though the
        // command still records its pointer.
        state_.pipeline = pipeline ? std::optional(pipeline->descriptor()) : std::nullopt;
        add(std::move(c));
    }
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) override {
        RecordedCommand c{Kind::DepthStencil};
        c.object = state.get();
        state_.depthStencil = state ? std::optional(state->descriptor()) : std::nullopt;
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
        // Unbinding a texture also drops it from later draw states.
        if (texture)
            state_.textures[index] = texture->descriptor();
        else
            state_.textures.erase(index);
        add(std::move(c));
    }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, int index) override {
        RecordedCommand c{Kind::FragmentSamplerState};
        c.index = index;
        c.object = sampler.get();
        // Kept apart from state_ because a draw only records samplers for indices that have a
        // texture bound; a null sampler counts as the default descriptor.
        samplers_[index] = sampler ? sampler->descriptor() : SamplerDescriptor{};
        add(std::move(c));
    }
    void setCullMode(CullMode mode) override {
        RecordedCommand c{Kind::CullMode};
        c.cullMode = state_.cullMode = mode;
        add(std::move(c));
    }
    void setFrontFacingWinding(Winding winding) override {
        RecordedCommand c{Kind::FrontFacingWinding};
        c.winding = state_.winding = winding;
        add(std::move(c));
    }
    void drawPrimitives(PrimitiveType type, int vertexStart, int vertexCount) override {
        RecordedCommand c{Kind::Draw};
        c.primitive = type;
        c.vertexStart = vertexStart;
        c.vertexCount = vertexCount;
        // A copy, so that later changes to state_ do not alter draws already recorded.
        c.state = state_;
        for (const auto& [index, texture] : state_.textures) {
            const auto sampler = samplers_.find(index);
            // Example: a texture at index 0 with no sampler ever set gets a default
            // SamplerDescriptor.
            c.state.samplers[index] = sampler == samplers_.end() ? SamplerDescriptor{} : sampler->second;
        }
        add(std::move(c));
    }
    void endEncoding() override { add(RecordedCommand{Kind::EndEncoding}); }

private:
    RecordedEncoder& encoder() { return buffer_.encoders.back(); }
    void add(RecordedCommand c) { encoder().commands.push_back(std::move(c)); }
    static RenderStage stage(Kind kind) {
        return kind == Kind::VertexBuffer || kind == Kind::VertexBytes ? RenderStage::Vertex : RenderStage::Fragment;
    }
    void addBuffer(Kind kind, const std::shared_ptr<Buffer>& buffer, std::size_t offset, int index) {
        RecordedCommand c{kind};
        c.index = index;
        c.offset = offset;
        c.object = buffer.get();
        if (buffer) {
            c.bytes = buffer->bytes();
            // The bytes left after the offset, clamped to 0. Example: a 256-byte buffer at offset
            // 64 gives 192, and at offset 300 it gives 0.
            state_.blocks[{stage(kind), index}] = buffer->length() - std::min(offset, buffer->length());
        } else {
            state_.blocks.erase({stage(kind), index});
        }
        add(std::move(c));
    }
    void addBytes(Kind kind, const void* bytes, std::size_t length, int index) {
        RecordedCommand c{kind};
        c.index = index;
        // The caller's bytes are copied, so the record stays valid after the caller's buffer
        // changes.
        c.bytes = QByteArray(static_cast<const char*>(bytes), static_cast<qsizetype>(length));
        state_.blocks[{stage(kind), index}] = length;
        add(std::move(c));
    }

    RecordedCommandBuffer& buffer_;
    // Samplers are added to the snapshot at each draw.
    RecordedDrawState state_;  // all but the samplers, which follow the bound textures
    std::map<int, SamplerDescriptor> samplers_;
};

class RecordingCommandBuffer : public CommandBuffer {
public:
    explicit RecordingCommandBuffer(std::shared_ptr<std::vector<RecordedCommandBuffer>> sink)
        : sink_(std::move(sink)) {}
    void setLabel(const QString& label) override { record_.label = label; }
    std::unique_ptr<RenderCommandEncoder> renderCommandEncoderWithDescriptor(const RenderPassDescriptor& d) override {
        // The encoder holds a reference to record_, so this command buffer must outlive its
        // encoders.
        return std::make_unique<RecordingEncoder>(record_, d);
    }
    void presentDrawable(const Drawable&) override { record_.presented = true; }
    // Each commit appends a copy of the record; committing twice records it twice.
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

// Example: 256 x 256 x 1 texels of a 4-byte format is 262144 bytes, copied only when copyLimit is
// at least that. Otherwise texels_ stays empty and only checksums are kept.
RecordingTexture::RecordingTexture(const TextureDescriptor& d, std::size_t copyLimit) : Texture(d) {
    const std::size_t size = std::size_t{d.width} * d.height * d.depth * bytesPerPixel(d.pixelFormat);
    if (size <= copyLimit)
        texels_ = QByteArray(static_cast<qsizetype>(size), '\0');
}

void RecordingTexture::replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes,
                                     std::size_t bytesPerRow, std::size_t bytesPerImage) {
    const auto layout = uploadLayout(pixelFormat(), region, bytesPerRow, bytesPerImage);
    // In 64 bits: an origin near 2^32 must not wrap around into the texture.
    const auto beyond = [](std::uint32_t origin, std::uint32_t size, std::uint32_t limit) {
        return std::uint64_t{origin} + size > limit;
    };
    // Only level 0 is recorded. A region that is out of bounds on any axis, a rejected layout or
    // null bytes leaves counts, region and checksum unchanged.
    if (mipmapLevel != 0 || !layout || !bytes || beyond(region.origin.x, region.size.width, width()) ||
        beyond(region.origin.y, region.size.height, height()) || beyond(region.origin.z, region.size.depth, depth()))
        return;
    ++uploads_;
    lastRegion_ = region;
    const std::size_t bpp = bytesPerPixel(pixelFormat());
    // Only the region's texels are hashed, never the row padding, so the checksum does not depend
    // on bytesPerRow.
    const std::size_t rowLength = region.size.width * bpp;
    const std::unique_ptr<XXH64_state_t, decltype(&XXH64_freeState)> hash(XXH64_createState(), &XXH64_freeState);
    XXH64_reset(hash.get(), 0);
    const auto* src = static_cast<const char*>(bytes);
    for (std::uint32_t z = 0; z < region.size.depth; ++z)
        for (std::uint32_t y = 0; y < region.size.height; ++y) {
            // Source rows are bytesPerRow apart and images are bytesPerImage apart.
            const char* row = src + z * layout->bytesPerImage + y * layout->bytesPerRow;
            XXH64_update(hash.get(), row, rowLength);
            if (texels_.isEmpty())
                continue;
            // Example: in a 4 x 4 texture with 4 bytes per texel, origin (1, 2, 0) at y = 0 and z
            // = 0 starts at ((0 * 4 + 2) * 4 + 1) * 4 = 36.
            const std::size_t dst =
                ((std::size_t{region.origin.z + z} * height() + region.origin.y + y) * width() + region.origin.x) * bpp;
            std::memcpy(texels_.data() + dst, row, rowLength);
        }
    // The checksum covers the last upload only.
    checksum_ = XXH64_digest(hash.get());
}

std::shared_ptr<RenderPipelineState> RecordingDevice::newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                             QString* error) {
    // The same check that GLPipeline::build makes; nothing is compiled.
    if (!descriptor.vertexFunction || !descriptor.fragmentFunction) {
        if (error)
            *error = QStringLiteral("missing shader function");
        return nullptr;
    }
    return std::make_shared<RecordingPipeline>(descriptor);
}

// Every queue shares committed_, so all committed buffers land in one list.
std::unique_ptr<CommandQueue> RecordingDevice::newCommandQueue() { return std::make_unique<RecordingQueue>(committed_); }

std::shared_ptr<Texture> RecordingDevice::newTexture(const TextureDescriptor& d) {
    const bool is3D = d.textureType == TextureType::Type3D;
    // Refuses an empty extent, a format with no byte size, a 2D texture deeper than 1, and a 3D
    // texture larger than maxTexture3DSize() on any side.
    if (d.width == 0 || d.height == 0 || d.depth == 0 || bytesPerPixel(d.pixelFormat) == 0 || (!is3D && d.depth != 1) ||
        (is3D && std::max({d.width, d.height, d.depth}) > maxTexture3DSize()))
        return nullptr;
    auto texture = std::make_shared<RecordingTexture>(d, copyLimit_);
    lastTexture_ = texture;
    ++texturesMade_;
    return texture;
}

}  // namespace gpu
