#pragma once

#include "kit/gpu/Device.h"

#include <vector>

namespace gpu {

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
        Draw,
        EndEncoding,
    };
    explicit RecordedCommand(Kind k) : kind(k) {}
    Kind kind;
    int index = -1;
    QByteArray bytes;             // buffers and inline bytes, exactly as long as given
    std::size_t offset = 0;       // buffers
    const void* object = nullptr; // the bound pipeline, buffer or texture
    Viewport viewport;
    PrimitiveType primitive = PrimitiveType::Triangle;
    int vertexStart = 0, vertexCount = 0;
};

struct RecordedEncoder {
    QString label;
    std::vector<RecordedCommand> commands;
};

struct RecordedCommandBuffer {
    QString label;
    std::vector<RecordedEncoder> encoders;
    bool presented = false;
};

class RecordingTexture : public Texture {
public:
    explicit RecordingTexture(const TextureDescriptor& descriptor);
    void replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes,
                       std::size_t bytesPerRow, std::size_t bytesPerImage) override;
    // The texels of level 0, tightly packed, x fastest.
    const QByteArray& contents() const { return texels_; }
    int uploadCount() const { return uploads_; }

private:
    QByteArray texels_;
    int uploads_ = 0;
};

// A device without a GPU: pipelines always build (when both functions exist), textures keep
// their texels, and every committed command buffer is kept with its encoders' calls.
class RecordingDevice : public Device {
public:
    std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                QString* error) override;
    std::unique_ptr<CommandQueue> newCommandQueue() override;
    std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor) override;

    const std::vector<RecordedCommandBuffer>& committed() const { return *committed_; }
    // The texture made last, while someone still holds it.
    std::shared_ptr<RecordingTexture> lastTexture() const { return lastTexture_.lock(); }
    int texturesMade() const { return texturesMade_; }

private:
    std::shared_ptr<std::vector<RecordedCommandBuffer>> committed_ =
        std::make_shared<std::vector<RecordedCommandBuffer>>();
    std::weak_ptr<RecordingTexture> lastTexture_;
    int texturesMade_ = 0;
};

}  // namespace gpu
