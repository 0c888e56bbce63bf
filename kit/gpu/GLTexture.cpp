/*
 * Creates and fills GL textures for the pixel formats listed in kFormats. Each entry gives the GL
 * internal format, upload format and type, and whether the format can be filtered or drawn into as
 * colour. make() looks the format up, sets nearest sampling and edge clamping, and allocates
 * storage. It checks glGetError and returns null when the GPU refuses. replaceRegion() uploads
 * texels with unpack state taken from the caller's row and image strides. The destructor has the
 * device's framebuffer cache forget the texture before deleting it.
 */
#include "kit/core/Log.h"
#include "kit/gpu/GLDevice.h"
#include "kit/gpu/GLObjects.h"

namespace gpu {

namespace {

struct GLFormat {
    PixelFormat format;
    GLenum internalFormat, pixelFormat, type;
    bool filterable, colorRenderable;
};

// Integer formats are marked not filterable because they are only complete when read nearest.
constexpr GLFormat kFormats[] = {
    {PixelFormat::R16Sint, GL_R16I, GL_RED_INTEGER, GL_SHORT, false, false},
    {PixelFormat::R16Snorm, GL_R16_SNORM, GL_RED, GL_SHORT, true, false},
    {PixelFormat::RG16Sint, GL_RG16I, GL_RG_INTEGER, GL_SHORT, false, false},
    {PixelFormat::R32Float, GL_R32F, GL_RED, GL_FLOAT, true, true},
    {PixelFormat::RGBA8Unorm, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true, true},
    {PixelFormat::RGBA16Float, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, true, true},
    {PixelFormat::BGRA8Unorm, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, true, true},
    {PixelFormat::Depth32Float, GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, true, false},
};

// A linear search over the table; null for a format it does not list.
const GLFormat* glFormat(PixelFormat format) {
    for (const GLFormat& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

}  // namespace

std::shared_ptr<GLTexture> GLTexture::make(std::shared_ptr<GLDevice> device, const TextureDescriptor& d) {
    const GLFormat* f = glFormat(d.pixelFormat);
    // Formats outside the table make no texture, so every texture that make() returns has an entry
    // for filterable() and colorRenderable().
    if (!f)
        return nullptr;
    QOpenGLExtraFunctions& gl = device->gl();
    GLuint id = 0;
    gl.glGenTextures(1, &id);
    const GLenum target = d.textureType == TextureType::Type3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    gl.glBindTexture(target, id);
    // What a binding without a sampler reads: nearest, as integer textures need, so that
    // texels are fetched exactly.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A single level with no mipmaps is then complete.
    gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    // Clears errors left over from earlier calls, so that the check after the allocation sees only
    // this allocation's errors.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    if (target == GL_TEXTURE_3D) {
        // Only a 3D texture has an R coordinate to clamp.
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        // Storage is allocated with no data; texels arrive later through replaceRegion().
        gl.glTexImage3D(target, 0, static_cast<GLint>(f->internalFormat), static_cast<GLsizei>(d.width),
                        static_cast<GLsizei>(d.height), static_cast<GLsizei>(d.depth), 0, f->pixelFormat, f->type,
                        nullptr);
    } else {
        gl.glTexImage2D(target, 0, static_cast<GLint>(f->internalFormat), static_cast<GLsizei>(d.width),
                        static_cast<GLsizei>(d.height), 0, f->pixelFormat, f->type, nullptr);
    }
    // Out of memory, or a format the target cannot hold (depth in 3D): no texture.
    if (const GLenum error = gl.glGetError(); error != GL_NO_ERROR) {
        qCWarning(qxKit) << "the GPU refused a texture of" << d.width << "x" << d.height << "x" << d.depth
                         << "error" << Qt::hex << error;
        gl.glDeleteTextures(1, &id);
        return nullptr;
    }
    return std::make_shared<GLTexture>(std::move(device), d, id);
}

GLTexture::GLTexture(std::shared_ptr<GLDevice> device, const TextureDescriptor& descriptor, GLuint id)
    : Texture(descriptor), device_(std::move(device)), id_(id) {}

GLTexture::~GLTexture() {
    // Without a current context nothing can be deleted, and the cache is not told either.
    if (!device_->makeCurrent())
        return;
    // Framebuffers that draw into this texture must go first, while the id still names this
    // texture.
    device_->framebuffers().forget(device_->gl(), id_);
    device_->gl().glDeleteTextures(1, &id_);
}

GLenum GLTexture::target() const {
    return descriptor().textureType == TextureType::Type3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
}

bool GLTexture::filterable() const { return glFormat(pixelFormat())->filterable; }

bool GLTexture::colorRenderable() const {
    // The cache attaches textures as 2D only, so 3D textures are never renderable.
    return target() == GL_TEXTURE_2D && glFormat(pixelFormat())->colorRenderable;
}

bool GLTexture::depthRenderable() const {
    return target() == GL_TEXTURE_2D && pixelFormat() == PixelFormat::Depth32Float;
}

void GLTexture::replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes,
                              std::size_t bytesPerRow, std::size_t bytesPerImage) {
    const GLFormat* f = glFormat(pixelFormat());
    const auto layout = uploadLayout(pixelFormat(), region, bytesPerRow, bytesPerImage);
    // A format missing from the table, a layout that uploadLayout rejects, or null bytes makes the
    // upload a no-op.
    if (!f || !layout || !bytes || !device_->makeCurrent())
        return;
    const std::size_t bpp = bytesPerPixel(pixelFormat());
    QOpenGLExtraFunctions& gl = device_->gl();
    gl.glBindTexture(target(), id_);
    // Rows of an odd number of 16-bit texels are not 4-byte aligned.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL takes the row length in texels. Example: 256 bytes per row of RGBA8 (4 bytes per texel)
    // gives 64 texels.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(layout->bytesPerRow / bpp));
    const auto level = static_cast<GLint>(mipmapLevel);
    if (target() == GL_TEXTURE_3D) {
        // Rows per image: for example, 4096 bytes per image at 256 bytes per row gives an image
        // height of 16.
        gl.glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, static_cast<GLint>(layout->bytesPerImage / layout->bytesPerRow));
        gl.glTexSubImage3D(GL_TEXTURE_3D, level, static_cast<GLint>(region.origin.x), static_cast<GLint>(region.origin.y),
                           static_cast<GLint>(region.origin.z), static_cast<GLsizei>(region.size.width),
                           static_cast<GLsizei>(region.size.height), static_cast<GLsizei>(region.size.depth),
                           f->pixelFormat, f->type, bytes);
        // Reset to GL's default so that later 3D uploads do not inherit this stride.
        gl.glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    } else {
        gl.glTexSubImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(region.origin.x), static_cast<GLint>(region.origin.y),
                           static_cast<GLsizei>(region.size.width), static_cast<GLsizei>(region.size.height),
                           f->pixelFormat, f->type, bytes);
    }
    // Restores GL's defaults of no row length and 4-byte alignment for other uploads on this
    // context.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace gpu
