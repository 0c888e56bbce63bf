/*
 * Creates and keeps the process's one OpenGL device. prepareOpenGL sets the default format and
 * context sharing. systemDefault makes the device on first use and registers its release for
 * application teardown. The constructor builds a context in the global share group on an offscreen
 * surface and reads the GPU's limits. The other methods make that context current when no context
 * of the group is current, then build textures, pipelines, cached samplers and framebuffers.
 */
#include "kit/gpu/GLDevice.h"

#include "kit/core/Log.h"
#include "kit/gpu/GLObjects.h"
#include "kit/gpu/OpaqueImage.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLFramebufferObject>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

#include <algorithm>

namespace gpu {

void prepareOpenGL() {
    // This must be set before the application object exists, so that a global share context is
    // made for the device's and every view's context to join.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    // A 24-bit depth buffer in the default format gives the views' framebuffers depth.
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
}

namespace {
std::shared_ptr<GLDevice>& sharedDevice() {
    static std::shared_ptr<GLDevice> device;
    return device;
}
void releaseSharedDevice() {
    if (auto& device = sharedDevice())
        device->release();
}
}  // namespace

std::shared_ptr<Device> Device::systemDefault() {
    auto& device = sharedDevice();
    if (!device) {
        device = std::make_shared<GLDevice>();
        // The context is dropped when the application object goes away. The device object itself
        // stays, in its released state.
        qAddPostRoutine(releaseSharedDevice);
    }
    return device;
}

GLDevice::GLDevice() : context_(std::make_unique<QOpenGLContext>()), surface_(std::make_unique<QOffscreenSurface>()) {
    context_->setFormat(QSurfaceFormat::defaultFormat());
    context_->setShareContext(QOpenGLContext::globalShareContext());
    // On failure, context_ is null, so makeCurrent returns false, and newTexture and
    // newRenderPipelineState return null.
    if (!context_->create()) {
        qCWarning(qxKit) << "OpenGL context could not be created";
        context_.reset();
        return;
    }
    surface_->setFormat(context_->format());
    surface_->create();
    // Without a current context, the limits keep their defaults, an alignment of 256 and sizes of
    // 0, so newTexture refuses every size.
    if (!makeCurrent())
        return;
    gl().glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uboAlignment_);
    GLint size = 0;
    gl().glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
    // A negative answer is clamped to 0 before the unsigned cast.
    max3DSize_ = static_cast<std::uint32_t>(std::max(size, 0));
    gl().glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    max2DSize_ = static_cast<std::uint32_t>(std::max(size, 0));
}

GLDevice::~GLDevice() { release(); }

void GLDevice::release() {
    // Samplers are deleted only while a context can be made current; the map is cleared either
    // way.
    if (!samplers_.empty() && makeCurrent())
        for (const auto& [descriptor, sampler] : samplers_)
            gl().glDeleteSamplers(1, &sampler);
    samplers_.clear();
    // Only the device's own context is released, so a view's current context is left alone.
    if (context_ && QOpenGLContext::currentContext() == context_.get())
        context_->doneCurrent();
    context_.reset();
    surface_.reset();
}

bool GLDevice::makeCurrent() {
    if (!context_)
        return false;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    // Any current context of the same share group is enough for objects shared by the group, so a
    // drawing view keeps its context.
    if (current && QOpenGLContext::areSharing(current, context_.get()))
        return true;
    return context_->makeCurrent(surface_.get());
}

QImage GLDevice::renderToImage(RenderPassDescriptor pass,
                               const std::function<void(const RenderPassDescriptor&)>& draw) {
    // An empty size gives a null image.
    if (pass.size.isEmpty() || !makeCurrent())
        return {};
    // The framebuffer object lives only for this call, so draw must finish with it before the
    // read-back.
    QOpenGLFramebufferObject target(pass.size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!target.isValid())
        return {};
    pass.framebuffer = target.handle();
    // With vertex array 0, each encoder makes its own vertex array in this context.
    pass.vertexArray = 0;
    pass.hasDepth = true;
    draw(pass);
    return opaqueImage(target.toImage());
}

GLuint GLDevice::sampler(const SamplerDescriptor& d) {
    // Equal descriptors share one sampler object, which lives until release.
    if (const auto it = samplers_.find(d); it != samplers_.end())
        return it->second;
    const auto filter = [](SamplerMinMagFilter f) {
        return static_cast<GLint>(f == SamplerMinMagFilter::Linear ? GL_LINEAR : GL_NEAREST);
    };
    // Clamp to edge is the only address mode.
    QOpenGLExtraFunctions& f = gl();
    GLuint sampler = 0;
    f.glGenSamplers(1, &sampler);
    f.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter(d.minFilter));
    f.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter(d.magFilter));
    for (const GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        f.glSamplerParameteri(sampler, wrap, GL_CLAMP_TO_EDGE);
    samplers_.emplace(d, sampler);
    return sampler;
}

GLuint GLDevice::framebuffer(const Texture& color, const Texture* depth) {
    const auto* c = dynamic_cast<const GLTexture*>(&color);
    const auto* d = dynamic_cast<const GLTexture*>(depth);
    // The textures fit only when both are GL textures, the colour texture is colour-renderable,
    // and any depth texture is depth-renderable with the same width and height. For example, a
    // 512x512 colour texture with a 256x256 depth texture is refused.
    const bool fits = c && c->colorRenderable() && (!depth || (d && d->depthRenderable() &&
                                                               d->width() == c->width() && d->height() == c->height()));
    if (!fits) {
        qCWarning(qxKit) << "a render pass cannot draw into its textures";
        return 0;
    }
    return framebuffers_.framebuffer(gl(), c->id(), d ? d->id() : 0);
}

// Uses whatever context is current, so callers make one current first.
QOpenGLExtraFunctions& GLDevice::gl() { return *QOpenGLContext::currentContext()->extraFunctions(); }

std::shared_ptr<RenderPipelineState> GLDevice::newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                      QString* error) {
    if (!makeCurrent()) {
        if (error)
            *error = QStringLiteral("no OpenGL context");
        return nullptr;
    }
    return GLPipeline::build(shared_from_this(), descriptor, error);
}

std::unique_ptr<CommandQueue> GLDevice::newCommandQueue() { return std::make_unique<GLCommandQueue>(shared_from_this()); }

std::shared_ptr<Texture> GLDevice::newTexture(const TextureDescriptor& d) {
    // A zero dimension is refused before any context is made current.
    if (d.width == 0 || d.height == 0 || d.depth == 0 || !makeCurrent())
        return nullptr;
    const bool is3D = d.textureType == TextureType::Type3D;
    const std::uint32_t limit = is3D ? max3DSize_ : max2DSize_;
    // A 2D texture must have depth 1. For example, with a 2048 limit, a 4096-wide 3D texture and a
    // 2D texture of depth 2 are both refused.
    if (d.width > limit || d.height > limit || (is3D ? d.depth > limit : d.depth != 1)) {
        qCWarning(qxKit) << "texture" << d.width << "x" << d.height << "x" << d.depth << "exceeds the GPU's limit"
                         << limit;
        return nullptr;
    }
    return GLTexture::make(shared_from_this(), d);
}

}  // namespace gpu
