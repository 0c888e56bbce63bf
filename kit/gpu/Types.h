#pragma once

#include <QColor>
#include <QSize>

#include <cstddef>
#include <cstdint>

namespace gpu {

enum class PixelFormat {
    Invalid,
    R16Sint,      // GL_R16I: one signed 16-bit integer per texel
    RG16Sint,     // GL_RG16I: two signed 16-bit integers per texel
    R32Float,     // GL_R32F
    RGBA8Unorm,   // GL_RGBA8
    BGRA8Unorm,   // the views' colour format
    Depth32Float, // the views' depth format
};

// Bytes per texel of a format that can be uploaded.
std::size_t bytesPerPixel(PixelFormat format);

enum class TextureType { Type2D, Type3D };
enum class PrimitiveType { Triangle, TriangleStrip, Line, LineStrip, Point };
enum class CompareFunction { Never, Less, LessEqual, Equal, Greater, GreaterEqual, NotEqual, Always };
enum class BlendFactor { Zero, One, SourceAlpha, OneMinusSourceAlpha, DestinationAlpha, OneMinusDestinationAlpha };
enum class LoadAction { DontCare, Load, Clear };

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

struct TextureDescriptor {
    TextureType textureType = TextureType::Type2D;
    PixelFormat pixelFormat = PixelFormat::R16Sint;
    std::uint32_t width = 1, height = 1, depth = 1;
    std::uint32_t mipmapLevelCount = 1;
};

// What a frame draws into: the view's framebuffer and its vertex array object (GL shares
// neither between contexts), cleared as the view asks.
struct RenderPassDescriptor {
    std::uint32_t framebuffer = 0;
    std::uint32_t vertexArray = 0;
    QSize size;
    LoadAction colorLoadAction = LoadAction::Clear;
    QColor clearColor = Qt::black;
    bool hasDepth = false;
    double clearDepth = 1.0;
};

// The surface a command buffer presents; QOpenGLWidget composes it after the frame.
struct Drawable {
    QSize size;
};

}  // namespace gpu
