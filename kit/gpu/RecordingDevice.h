#pragma once

#include "kit/gpu/Device.h"

#include <map>
#include <optional>
#include <vector>

namespace gpu {

// Everything in effect when a draw was encoded.
struct RecordedDrawState {
    std::optional<RenderPipelineDescriptor> pipeline;  // blending, pixel formats, functions
    std::optional<DepthStencilDescriptor> depthStencil;
    CullMode cullMode = CullMode::None;
    Winding winding = Winding::Clockwise;
    Viewport viewport;
    // Per bound fragment texture index: its sampler, the default one where none was set.
    std::map<int, SamplerDescriptor> samplers;
    // Per bound fragment texture index: what the texture is.
    std::map<int, TextureDescriptor> textures;
    // Per bound buffer or inline bytes, by stage and index: how many bytes a shader can read
    // there (a buffer's from its offset).
    std::map<std::pair<RenderStage, int>, std::size_t> blocks;
};

// What one encoder call did, with a copy of its bytes.
struct RecordedCommand {
    enum class Kind {
        Viewport,
        Pipeline,
        DepthStencil,
        VertexBuffer,
        VertexBytes,
        FragmentBuffer,
        FragmentBytes,
        FragmentTexture,
        FragmentSamplerState,
        CullMode,
        FrontFacingWinding,
        Draw,
        EndEncoding,
    };
    explicit RecordedCommand(Kind k) : kind(k) {}
    Kind kind;
    int index = -1;
    QByteArray bytes;             // buffers and inline bytes, exactly as long as given
    std::size_t offset = 0;       // buffers
    const void* object = nullptr; // the bound pipeline, depth-stencil state, buffer, texture or sampler
    Viewport viewport;
    CullMode cullMode = CullMode::None;
    Winding winding = Winding::Clockwise;
    PrimitiveType primitive = PrimitiveType::Triangle;
    int vertexStart = 0, vertexCount = 0;
    RecordedDrawState state;  // draws
};

struct RecordedEncoder {
    QString label;
    RenderPassDescriptor pass;
    std::vector<RecordedCommand> commands;
};

struct RecordedCommandBuffer {
    QString label;
    std::vector<RecordedEncoder> encoders;
    bool presented = false;
};

// A texture without a GPU. It keeps a copy of its texels only while they are at most
// copyLimit bytes (slices, lookup tables); of every upload it keeps the count and a checksum,
// so that tests of volumes check what was uploaded without holding it twice.
class RecordingTexture : public Texture {
public:
    RecordingTexture(const TextureDescriptor& descriptor, std::size_t copyLimit);
    void replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes,
                       std::size_t bytesPerRow, std::size_t bytesPerImage) override;
    // The texels of level 0, tightly packed, x fastest; empty when the texture is too large
    // to copy.
    const QByteArray& contents() const { return texels_; }
    // The uploads that reached the texture (not those refused for their layout or bounds).
    int uploadCount() const { return uploads_; }
    // XXH64 (seed 0) of the texels of the last upload, tightly packed, x fastest: of the
    // texture's texels when that upload covered the whole texture. 0 before any upload.
    std::uint64_t checksum() const { return checksum_; }
    const Region& lastUploadRegion() const { return lastRegion_; }

private:
    QByteArray texels_;
    int uploads_ = 0;
    std::uint64_t checksum_ = 0;
    Region lastRegion_;
};

// A device without a GPU: pipelines always build (when both functions exist), textures keep
// their texels, and every committed command buffer is kept with its encoders' calls.
class RecordingDevice : public Device {
public:
    static constexpr std::size_t kDefaultTextureCopyLimit = std::size_t{16} << 20;

    std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                QString* error) override;
    std::unique_ptr<CommandQueue> newCommandQueue() override;
    std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor) override;
    std::uint32_t maxTexture3DSize() const override { return 2048; }

    const std::vector<RecordedCommandBuffer>& committed() const { return *committed_; }
    // The texture made last, while someone still holds it.
    std::shared_ptr<RecordingTexture> lastTexture() const { return lastTexture_.lock(); }
    int texturesMade() const { return texturesMade_; }
    // Textures made from now on copy their texels only up to this many bytes.
    void setTextureCopyLimit(std::size_t bytes) { copyLimit_ = bytes; }

private:
    std::shared_ptr<std::vector<RecordedCommandBuffer>> committed_ =
        std::make_shared<std::vector<RecordedCommandBuffer>>();
    std::weak_ptr<RecordingTexture> lastTexture_;
    int texturesMade_ = 0;
    std::size_t copyLimit_ = kDefaultTextureCopyLimit;
};

}  // namespace gpu
