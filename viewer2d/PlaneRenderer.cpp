#include "viewer2d/PlaneRenderer.h"

#include "kit/core/Log.h"
#include "viewer2d/PlaneShaderInputs.h"
#include "viewer2d/QXRenderer2D.h"

#include <algorithm>

PlaneRenderer::PlaneRenderer(kit::GPUView& view) : device_(view.device()) {
    gpu::RenderPipelineDescriptor pipeline;
    pipeline.label = QStringLiteral("Plane Pipeline");
    const gpu::Library library = device_->newDefaultLibrary();
    // The slice's vertex stage places the plane's quad the same way.
    pipeline.vertexFunction = library.newFunctionWithName(QStringLiteral("vertexShader2D"));
    pipeline.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShaderPlane"));
    pipeline.colorAttachments[0].pixelFormat = view.colorPixelFormat();
    QString error;
    pipeline_ = device_->newRenderPipelineState(pipeline, &error);
    if (!pipeline_)
        qCWarning(qxRender) << "plane pipeline failed to build; nothing will be drawn:" << error;
    queue_ = device_->newCommandQueue();
    quad_ = device_->newBuffer(QXRenderer2D::kQuad.data(), sizeof(QXRenderer2D::kQuad));
    gpu::SamplerDescriptor linear;
    linear.minFilter = gpu::SamplerMinMagFilter::Linear;
    linear.magFilter = gpu::SamplerMinMagFilter::Linear;
    linear_ = device_->newSamplerState(linear);
    nearest_ = device_->newSamplerState(gpu::SamplerDescriptor{});
}

PlaneRenderer::~PlaneRenderer() = default;

void PlaneRenderer::setVolume(std::shared_ptr<gpu::Texture> volume, const SlicePlane& plane) {
    volume_ = std::move(volume);
    plane_ = plane;
    slice_ = static_cast<int>(plane.slices() / 2);
    placement_.setSlice(QSizeF(plane.widthMillimetres(), plane.heightMillimetres()));
    placement_.reset();
    changed();
}

void PlaneRenderer::setSlice(int s) {
    const int last = plane_ ? static_cast<int>(std::max<std::uint64_t>(plane_->slices(), 1) - 1) : 0;
    const int bounded = std::clamp(s, 0, last);
    if (bounded != slice_) {
        slice_ = bounded;
        changed();
    }
}

void PlaneRenderer::setWindow(qint64 level, qint64 width) {
    if (level != level_ || width != width_) {
        level_ = level;
        width_ = width;
        changed();
    }
}

void PlaneRenderer::setPhotometric(int code) {
    if (code != photometric_) {
        photometric_ = code;
        changed();
    }
}

void PlaneRenderer::setSlab(const PlaneSlab& slab) {
    if (!(slab == slab_)) {
        slab_ = slab;
        changed();
    }
}

void PlaneRenderer::setSampling(PlaneSampling sampling) {
    if (sampling != sampling_) {
        sampling_ = sampling;
        changed();
    }
}

void PlaneRenderer::place(const SlicePlacement& placement) {
    SlicePlacement next = placement_;
    next.followZoomAndPan(placement);
    if (!(next == placement_)) {
        placement_ = next;
        changed();
    }
}

void PlaneRenderer::mtkViewDrawableSizeWillChange(kit::GPUView& view, QSizeF size) {
    viewport_ = {static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())};
    // An offscreen frame is drawn without an update: the view's size in points comes here too.
    placement_.setView(QSizeF(view.size()));
    changed();
}

bool PlaneRenderer::updateInMTKView(kit::GPUView& view) {
    const QSizeF points(view.size());
    if (points != placement_.view()) {
        placement_.setView(points);
        changed();
    }
    return std::exchange(pictureChanged_, false);
}

void PlaneRenderer::drawInMTKView(kit::GPUView& view) {
    std::unique_ptr<gpu::CommandBuffer> commands = queue_->commandBuffer();
    commands->setLabel(QStringLiteral("Plane"));
    const gpu::RenderPassDescriptor* pass = view.currentRenderPassDescriptor();
    if (!pass) {
        commands->commit();
        return;
    }
    std::unique_ptr<gpu::RenderCommandEncoder> encoder = commands->renderCommandEncoderWithDescriptor(*pass);
    encoder->setLabel(QStringLiteral("Plane"));
    if (pipeline_ && volume_ && plane_ && viewport_[0] > 0 && viewport_[1] > 0) {
        const std::array<std::int32_t, 2> window{static_cast<std::int32_t>(level_), static_cast<std::int32_t>(width_)};
        const std::array<float, 4> aspect = placement_.aspect();
        const std::array<float, 4> zoomPan = placement_.zoomPan();
        const PlaneShaderInputs inputs = PlaneShaderInputs::of(*plane_, slice_, slab_);
        encoder->setViewport({0, 0, double(viewport_[0]), double(viewport_[1]), 0, 1});
        encoder->setRenderPipelineState(pipeline_);
        encoder->setVertexBuffer(quad_, 0, 0);
        encoder->setVertexBytes(viewport_.data(), sizeof(viewport_), 1);
        encoder->setVertexBytes(window.data(), sizeof(window), 2);
        encoder->setVertexBytes(aspect.data(), sizeof(aspect), 4);
        encoder->setVertexBytes(&photometric_, sizeof(photometric_), 5);
        encoder->setVertexBytes(zoomPan.data(), sizeof(zoomPan), 6);
        encoder->setFragmentBytes(&inputs, sizeof(inputs), 0);
        encoder->setFragmentTexture(volume_, 0);
        encoder->setFragmentSamplerState(sampling_ == PlaneSampling::Linear ? linear_ : nearest_, 0);
        encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
    }
    encoder->endEncoding();
    if (const gpu::Drawable* drawable = view.currentDrawable())
        commands->presentDrawable(*drawable);
    commands->commit();
}
