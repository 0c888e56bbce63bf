#include "kit/gpu/GLDevice.h"
#include "kit/gpu/GLObjects.h"

namespace gpu {

namespace {

struct GLFormat {
    PixelFormat format;
    GLenum internalFormat, pixelFormat, type;
};

constexpr GLFormat kFormats[] = {
    {PixelFormat::R16Sint, GL_R16I, GL_RED_INTEGER, GL_SHORT},
    {PixelFormat::RG16Sint, GL_RG16I, GL_RG_INTEGER, GL_SHORT},
    {PixelFormat::R32Float, GL_R32F, GL_RED, GL_FLOAT},
    {PixelFormat::RGBA8Unorm, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
    {PixelFormat::BGRA8Unorm, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
};

const GLFormat* glFormat(PixelFormat format) {
    for (const GLFormat& f : kFormats)
        if (f.format == format)
            return &f;
    return nullptr;
}

}  // namespace

std::shared_ptr<GLTexture> GLTexture::make(std::shared_ptr<GLDevice> device, const TextureDescriptor& d) {
    const GLFormat* f = glFormat(d.pixelFormat);
    if (!f)
        return nullptr;
    QOpenGLExtraFunctions& gl = device->gl();
    GLuint id = 0;
    gl.glGenTextures(1, &id);
    const GLenum target = d.textureType == TextureType::Type3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
    gl.glBindTexture(target, id);
    // Integer textures are only complete with nearest filtering; texels are fetched exactly.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    if (target == GL_TEXTURE_3D) {
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        gl.glTexImage3D(target, 0, static_cast<GLint>(f->internalFormat), static_cast<GLsizei>(d.width),
                        static_cast<GLsizei>(d.height), static_cast<GLsizei>(d.depth), 0, f->pixelFormat, f->type,
                        nullptr);
    } else {
        gl.glTexImage2D(target, 0, static_cast<GLint>(f->internalFormat), static_cast<GLsizei>(d.width),
                        static_cast<GLsizei>(d.height), 0, f->pixelFormat, f->type, nullptr);
    }
    if (gl.glGetError() != GL_NO_ERROR) {
        gl.glDeleteTextures(1, &id);
        return nullptr;
    }
    return std::make_shared<GLTexture>(std::move(device), d, id);
}

GLTexture::GLTexture(std::shared_ptr<GLDevice> device, const TextureDescriptor& descriptor, GLuint id)
    : Texture(descriptor), device_(std::move(device)), id_(id) {}

GLTexture::~GLTexture() {
    if (device_->makeCurrent())
        device_->gl().glDeleteTextures(1, &id_);
}

GLenum GLTexture::target() const {
    return descriptor().textureType == TextureType::Type3D ? GL_TEXTURE_3D : GL_TEXTURE_2D;
}

void GLTexture::replaceRegion(const Region& region, std::uint32_t mipmapLevel, const void* bytes,
                              std::size_t bytesPerRow, std::size_t bytesPerImage) {
    const GLFormat* f = glFormat(pixelFormat());
    const std::size_t bpp = bytesPerPixel(pixelFormat());
    if (!f || !bytes || !device_->makeCurrent() || bytesPerRow % bpp != 0)
        return;
    QOpenGLExtraFunctions& gl = device_->gl();
    gl.glBindTexture(target(), id_);
    // Rows of an odd number of 16-bit texels are not 4-byte aligned.
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(bytesPerRow / bpp));
    const auto level = static_cast<GLint>(mipmapLevel);
    if (target() == GL_TEXTURE_3D) {
        gl.glPixelStorei(GL_UNPACK_IMAGE_HEIGHT,
                         bytesPerImage ? static_cast<GLint>(bytesPerImage / bytesPerRow) : 0);
        gl.glTexSubImage3D(GL_TEXTURE_3D, level, static_cast<GLint>(region.origin.x), static_cast<GLint>(region.origin.y),
                           static_cast<GLint>(region.origin.z), static_cast<GLsizei>(region.size.width),
                           static_cast<GLsizei>(region.size.height), static_cast<GLsizei>(region.size.depth),
                           f->pixelFormat, f->type, bytes);
        gl.glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    } else {
        gl.glTexSubImage2D(GL_TEXTURE_2D, level, static_cast<GLint>(region.origin.x), static_cast<GLint>(region.origin.y),
                           static_cast<GLsizei>(region.size.width), static_cast<GLsizei>(region.size.height),
                           f->pixelFormat, f->type, bytes);
    }
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

}  // namespace gpu
