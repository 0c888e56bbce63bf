#pragma once

#include <QColor>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace gpu {

class Texture;

enum class PixelFormat {
    Invalid,
    R16Sint,      // GL_R16I: one signed 16-bit integer per texel
    R16Snorm,     // GL_R16_SNORM: the same 16-bit words, read as value / 32767 and filterable
    RG16Sint,     // GL_RG16I: two signed 16-bit integers per texel
    R32Float,     // GL_R32F
    RGBA8Unorm,   // GL_RGBA8
    RGBA16Float,  // GL_RGBA16F: a colour target that sums pictures without losing their 8 bits
    BGRA8Unorm,   // the views' colour format
    Depth32Float, // the views' depth format
};

// Bytes per texel of a format that can be uploaded.
std::size_t bytesPerPixel(PixelFormat format);
// Whether the texels are integers, which only an integer sampler (isampler) reads.
bool isIntegerFormat(PixelFormat format);

// The stage of a render pipeline that a buffer, inline bytes or a texture is bound to.
enum class RenderStage { Vertex, Fragment };

enum class TextureType { Type2D, Type3D };
enum class PrimitiveType { Triangle, TriangleStrip, Line, LineStrip, Point };
enum class CompareFunction { Never, Less, LessEqual, Equal, Greater, GreaterEqual, NotEqual, Always };
enum class BlendFactor { Zero, One, SourceAlpha, OneMinusSourceAlpha, DestinationAlpha, OneMinusDestinationAlpha };
enum class LoadAction { DontCare, Load, Clear };
enum class CullMode { None, Front, Back };
// Which way the vertices of a front face run on screen.
enum class Winding { Clockwise, CounterClockwise };

enum class SamplerMinMagFilter { Nearest, Linear };
enum class SamplerAddressMode { ClampToEdge };

struct SamplerDescriptor {
    SamplerMinMagFilter minFilter = SamplerMinMagFilter::Nearest;
    SamplerMinMagFilter magFilter = SamplerMinMagFilter::Nearest;
    SamplerAddressMode sAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode tAddressMode = SamplerAddressMode::ClampToEdge;
    SamplerAddressMode rAddressMode = SamplerAddressMode::ClampToEdge;
    auto operator<=>(const SamplerDescriptor&) const = default;
};

struct Viewport {
    double originX = 0, originY = 0, width = 0, height = 0, znear = 0, zfar = 1;
    bool operator==(const Viewport&) const = default;
};

struct Origin {
    std::uint32_t x = 0, y = 0, z = 0;
};
struct Size {
    std::uint32_t width = 0, height = 0, depth = 1;
};
struct Region {
    Origin origin;
    Size size;
};

// Where the rows and slices of replaceRegion's bytes start: rows bytesPerRow apart, slices
// bytesPerImage apart, where a bytesPerImage of 0 means tightly packed slices (the region's
// height x bytesPerRow). Null when the region is empty or the bytes cannot hold it as
// described: rows that are not whole texels or shorter than the region's width, slices that
// are not whole rows or shorter than the region's height.
struct UploadLayout {
    std::size_t bytesPerRow = 0, bytesPerImage = 0;
};
std::optional<UploadLayout> uploadLayout(PixelFormat format, const Region& region, std::size_t bytesPerRow,
                                         std::size_t bytesPerImage);

struct TextureDescriptor {
    TextureType textureType = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::R16Sint;
    std::uint32_t width = 1, height = 1, depth = 1;
    std::uint32_t mipmapLevelCount = 1;
};

// What a frame draws into: the view's framebuffer and its vertex array object (GL shares
// neither between contexts), cleared as the view asks; or, when colorTexture is set, that
// texture (BGRA8Unorm, RGBA8Unorm, RGBA16Float or R32Float) with depthTexture (Depth32Float, the same
// size) as its depth when there is one. framebuffer, size and hasDepth then play no part.
struct RenderPassDescriptor {
    std::uint32_t framebuffer = 0;
    std::uint32_t vertexArray = 0;
    QSize size;
    LoadAction colorLoadAction = LoadAction::Clear;
    QColor clearColor = Qt::black;
    bool hasDepth = false;
    double clearDepth = 1.0;
    std::shared_ptr<Texture> colorTexture;
    std::shared_ptr<Texture> depthTexture;

    // The size of what the pass draws into: the colour texture's, else size.
    QSize targetSize() const;
    // Whether what the pass draws into has a depth buffer.
    bool targetHasDepth() const;
};

// The surface a command buffer presents; QOpenGLWidget composes it after the frame.
struct Drawable {
    QSize size;
};

}  // namespace gpu
