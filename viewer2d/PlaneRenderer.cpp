/*
 * Draws one reslice plane of a shared volume texture into a GPU view, as the view's delegate. The
 * setters store their state and call changed() only when a value differs; the view asks
 * updateInMTKView whether the picture changed, then drawInMTKView encodes a single quad. Without a
 * slab the fragment shader samples the 3D volume texture for the current slice. With a slab of
 * some reach, prepareSlab reslices the CPU voxels into a 2D texture, rebuilt only after the
 * volume, slice or slab changes, and the slab pipeline draws that texture instead.
 */
#include "viewer2d/PlaneRenderer.h"

#include "kit/core/Log.h"
#include "viewer2d/PlaneReslice.h"
#include "viewer2d/PlaneShaderInputs.h"
#include "viewer2d/QXRenderer2D.h"

#include <algorithm>

PlaneRenderer::PlaneRenderer(kit::GPUView& view) : device_(view.device()) {
    gpu::RenderPipelineDescriptor pipeline;
    pipeline.label = QStringLiteral("Plane Pipeline");
    // Both pipelines come from the same library and descriptor and differ only in label and
    // fragment function.
    const gpu::Library library = device_->newDefaultLibrary();
    // The slice's vertex stage places the plane's quad the same way.
    pipeline.vertexFunction = library.newFunctionWithName(QStringLiteral("vertexShader2D"));
    pipeline.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShaderPlane"));
    pipeline.colorAttachments[0].pixelFormat = view.colorPixelFormat();
    QString error;
    pipeline_ = device_->newRenderPipelineState(pipeline, &error);
    // A pipeline that fails stays null; drawInMTKView then encodes nothing for it but still
    // commits and presents.
    if (!pipeline_)
        qCWarning(qxRender) << "plane pipeline failed to build; nothing will be drawn:" << error;
    pipeline.label = QStringLiteral("Slab Pipeline");
    pipeline.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShader2D"));
    slabPipeline_ = device_->newRenderPipelineState(pipeline, &error);
    if (!slabPipeline_)
        qCWarning(qxRender) << "slab pipeline failed to build; slabs will not be drawn:" << error;
    queue_ = device_->newCommandQueue();
    // The quad's vertex data is the one QXRenderer2D uses.
    quad_ = device_->newBuffer(QXRenderer2D::kQuad.data(), sizeof(QXRenderer2D::kQuad));
    gpu::SamplerDescriptor linear;
    linear.minFilter = gpu::SamplerMinMagFilter::Linear;
    linear.magFilter = gpu::SamplerMinMagFilter::Linear;
    linear_ = device_->newSamplerState(linear);
    nearest_ = device_->newSamplerState(gpu::SamplerDescriptor{});
}

PlaneRenderer::~PlaneRenderer() = default;

void PlaneRenderer::setVolume(std::shared_ptr<gpu::Texture> texture, const SlicePlane& plane, const QXData& volume) {
    volume_ = std::move(texture);
    plane_ = plane;
    voxels_ = volume;
    slabStale_ = true;
    // The renderer starts on the middle slice: 512 slices give 256, and an empty plane gives 0.
    slice_ = static_cast<int>(plane.slices() / 2);
    placement_.setSlice(QSizeF(plane.widthMillimetres(), plane.heightMillimetres()));
    // A new volume is always shown fitted.
    placement_.reset();
    changed();
}

void PlaneRenderer::setSlice(int s) {
    // The plane is given at least one slice, so the last index is never negative; with 100 slices,
    // 150 becomes 99 and -3 becomes 0.
    const int last = plane_ ? static_cast<int>(std::max<std::uint64_t>(plane_->slices(), 1) - 1) : 0;
    const int bounded = std::clamp(s, 0, last);
    if (bounded != slice_) {
        slice_ = bounded;
        slabStale_ = true;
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
        slabStale_ = true;
        changed();
    }
}

void PlaneRenderer::setSampling(PlaneSampling sampling) {
    if (sampling != sampling_) {
        sampling_ = sampling;
        changed();
    }
}

void PlaneRenderer::setMoving(bool moving) {
    moving_ = moving;
    // When motion ends, a redraw is asked for only if the last frame was drawn with a sampling
    // other than the chosen one.
    if (!moving_ && lastDrawn_ != sampling_)
        changed();
}

void PlaneRenderer::place(const SlicePlacement& placement) {
    SlicePlacement next = placement_;
    // The result starts from the current placement, and a redraw is asked for only if it differs
    // after following the new one.
    next.followZoomAndPan(placement);
    if (!(next == placement_)) {
        placement_ = next;
        changed();
    }
}

void PlaneRenderer::mtkViewDrawableSizeWillChange(kit::GPUView& view, QSizeF size) {
    // The viewport is in drawable pixels, while the placement works in points.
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
    // The flag is cleared as it is read, so each change is reported once.
    return std::exchange(pictureChanged_, false);
}

bool PlaneRenderer::prepareSlab() {
    // A slab with no reach at this spacing draws through the plane path.
    if (!plane_ || slabReach(slab_, plane_->sliceSpacing()) == 0)
        return false;
    if (!std::exchange(slabStale_, false))
        return slabTexture_ != nullptr;
    const std::vector<std::int16_t> image = resliceImage(voxels_, *plane_, slice_, slab_);
    const auto w = static_cast<std::uint32_t>(plane_->columns()), h = static_cast<std::uint32_t>(plane_->rows());
    // An empty reslice or a side over 16384 drops the texture and falls back to the plane path.
    if (image.empty() || w > 16384 || h > 16384) {
        slabTexture_.reset();
        return false;
    }
    // The texture is made again only when the plane's size changes.
    if (!slabTexture_ || slabTexture_->width() != w || slabTexture_->height() != h) {
        gpu::TextureDescriptor d;
        d.textureType = gpu::TextureType::Type2D;
        d.pixelFormat = gpu::PixelFormat::R16Sint;
        d.width = w;
        d.height = h;
        slabTexture_ = device_->newTexture(d);
        if (!slabTexture_)
            return false;
    }
    // Each row is 2 bytes per 16-bit value: 512 columns give a 1024-byte stride.
    slabTexture_->replaceRegion(gpu::Region{{0, 0, 0}, {w, h, 1}}, 0, image.data(), 2 * std::size_t{w});
    return true;
}

void PlaneRenderer::drawInMTKView(kit::GPUView& view) {
    std::unique_ptr<gpu::CommandBuffer> commands = queue_->commandBuffer();
    commands->setLabel(QStringLiteral("Plane"));
    const gpu::RenderPassDescriptor* pass = view.currentRenderPassDescriptor();
    // Without a render pass the command buffer is still committed, with nothing in it.
    if (!pass) {
        commands->commit();
        return;
    }
    std::unique_ptr<gpu::RenderCommandEncoder> encoder = commands->renderCommandEncoderWithDescriptor(*pass);
    encoder->setLabel(QStringLiteral("Plane"));
    // The slab is prepared first because it decides which pipeline draws.
    const bool slab = prepareSlab();
    const std::shared_ptr<gpu::RenderPipelineState>& pipeline = slab ? slabPipeline_ : pipeline_;
    // With a missing pipeline, volume or plane, or a zero-sized viewport, the pass is ended with
    // nothing drawn.
    if (pipeline && volume_ && plane_ && viewport_[0] > 0 && viewport_[1] > 0) {
        const std::array<std::int32_t, 2> window{static_cast<std::int32_t>(level_), static_cast<std::int32_t>(width_)};
        const std::array<float, 4> aspect = placement_.aspect();
        const std::array<float, 4> zoomPan = placement_.zoomPan();
        encoder->setViewport({0, 0, double(viewport_[0]), double(viewport_[1]), 0, 1});
        encoder->setRenderPipelineState(pipeline);
        encoder->setVertexBuffer(quad_, 0, 0);
        // The buffer indices must match the shader's argument slots.
        encoder->setVertexBytes(viewport_.data(), sizeof(viewport_), 1);
        encoder->setVertexBytes(window.data(), sizeof(window), 2);
        encoder->setVertexBytes(aspect.data(), sizeof(aspect), 4);
        encoder->setVertexBytes(&photometric_, sizeof(photometric_), 5);
        encoder->setVertexBytes(zoomPan.data(), sizeof(zoomPan), 6);
        if (slab) {
            encoder->setFragmentTexture(slabTexture_, 0);
        } else {
            const PlaneShaderInputs inputs = PlaneShaderInputs::of(*plane_, slice_);
            encoder->setFragmentBytes(&inputs, sizeof(inputs), 0);
            encoder->setFragmentTexture(volume_, 0);
            // The sampling used is recorded so that setMoving can tell whether a redraw is needed.
            lastDrawn_ = drawnSampling();
            encoder->setFragmentSamplerState(lastDrawn_ == PlaneSampling::Linear ? linear_ : nearest_, 0);
        }
        encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
    }
    encoder->endEncoding();
    // The drawable is presented only if the view has one.
    if (const gpu::Drawable* drawable = view.currentDrawable())
        commands->presentDrawable(*drawable);
    commands->commit();
}
