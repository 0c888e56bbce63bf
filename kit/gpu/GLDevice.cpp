#include "kit/gpu/GLDevice.h"

#include "kit/Log.h"
#include "kit/gpu/GLObjects.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLFramebufferObject>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>

namespace gpu {

void prepareOpenGL() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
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
        qAddPostRoutine(releaseSharedDevice);
    }
    return device;
}

GLDevice::GLDevice() : context_(std::make_unique<QOpenGLContext>()), surface_(std::make_unique<QOffscreenSurface>()) {
    context_->setFormat(QSurfaceFormat::defaultFormat());
    context_->setShareContext(QOpenGLContext::globalShareContext());
    if (!context_->create()) {
        qCWarning(qxKit) << "OpenGL context could not be created";
        context_.reset();
        return;
    }
    surface_->setFormat(context_->format());
    surface_->create();
    if (makeCurrent())
        gl().glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uboAlignment_);
}

GLDevice::~GLDevice() { release(); }

void GLDevice::release() {
    if (context_ && QOpenGLContext::currentContext() == context_.get())
        context_->doneCurrent();
    context_.reset();
    surface_.reset();
}

bool GLDevice::makeCurrent() {
    if (!context_)
        return false;
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (current && QOpenGLContext::areSharing(current, context_.get()))
        return true;
    return context_->makeCurrent(surface_.get());
}

QImage GLDevice::renderToImage(RenderPassDescriptor pass,
                               const std::function<void(const RenderPassDescriptor&)>& draw) {
    if (pass.size.isEmpty() || !makeCurrent())
        return {};
    QOpenGLFramebufferObject target(pass.size, QOpenGLFramebufferObject::CombinedDepthStencil);
    if (!target.isValid())
        return {};
    pass.framebuffer = target.handle();
    pass.vertexArray = 0;
    pass.hasDepth = true;
    draw(pass);
    return target.toImage();
}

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

std::shared_ptr<Texture> GLDevice::newTexture(const TextureDescriptor& descriptor) {
    if (descriptor.width == 0 || descriptor.height == 0 || descriptor.depth == 0 || !makeCurrent())
        return nullptr;
    return GLTexture::make(shared_from_this(), descriptor);
}

}  // namespace gpu
