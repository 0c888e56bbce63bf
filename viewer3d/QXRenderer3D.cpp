/*
 * Ray-casts a volume on the GPU, keeping the volume texture, a per-block visibility map and the
 * pipelines as state. Each frame, updateInMTKView takes the view's input, refreshes the map when
 * the transfer function's generation changes, and decides whether and at which quality to draw.
 * drawInMTKView then goes through DrawA. That draws at interactive quality through a reduced-size
 * offscreen target that is scaled up, or at full quality by adding one jittered pass to a running
 * mean and showing the mean. When an offscreen path cannot be set up, the volume is cast straight
 * into the view's pass.
 */
#include "viewer3d/QXRenderer3D.h"

#include "kit/core/Log.h"
#include "kit/gpu/VolumeTexture.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/VolumeCube.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace {

// The timer lives in a shared_ptr, so every copy of the returned clock reads the same start. It
// returns seconds as a double.
QXRenderer3D::Clock steadyClock() {
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return static_cast<double>(timer->nsecsElapsed()) * 1e-9; };
}

// NaN and infinities fail the isfinite test, so they are refused along with zero and negative
// spacings.
bool isPositiveSpacing(float s) { return std::isfinite(s) && s > 0; }

// Where the rays of each pass of a full-quality picture pass through their pixels, in
// pixels from the centre: the centre first (so that the first pass is the picture that
// one ray per pixel gives), then seven points spread over the pixel in the manner of 8x
// multisampling.
constexpr std::array<std::array<float, 2>, QXRenderer3D::kRefinementPasses> kPassOffsets{{
    {0.0f, 0.0f},
    {-1 / 16.0f, 3 / 16.0f},
    {5 / 16.0f, 1 / 16.0f},
    {-3 / 16.0f, -5 / 16.0f},
    {-5 / 16.0f, 5 / 16.0f},
    {-7 / 16.0f, -1 / 16.0f},
    {3 / 16.0f, 7 / 16.0f},
    {7 / 16.0f, -7 / 16.0f},
}};
// The offsets above spread over this many pixels: a little wider than one pixel, which
// smooths more of what is finer than a pixel for a slightly softer picture.
constexpr float kPassFootprint = 1.5f;

// Appends the object's raw bytes, so two keys are equal only when every byte of each value
// matches.
template <typename T>
void appendBytes(QByteArray& key, const T& value) {
    key.append(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

// Falls back to a steady clock when none is given. Each pipeline that fails to build is logged and
// leaves its pointer empty, and the draw paths test these pointers to pick a fallback.
QXRenderer3D::QXRenderer3D(QXMTKView3D& view, Clock clock)
    : clock_(clock ? std::move(clock) : steadyClock()) {
    _device = view.device();
    view.setDepthStencilPixelFormat(gpu::PixelFormat::Depth32Float);
    gpu::DepthStencilDescriptor depth;
    // Less with depth writes: of two fragments at one pixel, the nearer one wins.
    depth.depthCompareFunction = gpu::CompareFunction::Less;
    depth.depthWriteEnabled = true;
    _depthState = _device->newDepthStencilState(depth);

    const gpu::Library library = _device->newDefaultLibrary();
    gpu::RenderPipelineDescriptor pipeline;
    pipeline.label = QStringLiteral("Simple Pipeline");
    pipeline.vertexFunction = library.newFunctionWithName(QStringLiteral("vertexShader3D"));
    pipeline.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShader3D"));
    gpu::ColorAttachmentDescriptor& color = pipeline.colorAttachments[0];
    color.pixelFormat = view.colorPixelFormat();
    // Standard alpha blending, so the volume's colour mixes over whatever the pass starts with in
    // proportion to its alpha.
    color.blendingEnabled = true;
    color.sourceRGBBlendFactor = gpu::BlendFactor::SourceAlpha;
    color.sourceAlphaBlendFactor = gpu::BlendFactor::SourceAlpha;
    color.destinationRGBBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
    color.destinationAlphaBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
    pipeline.depthAttachmentPixelFormat = gpu::PixelFormat::Depth32Float;
    QString error;
    _pipelineState = _device->newRenderPipelineState(pipeline, &error);
    if (!_pipelineState)
        qCWarning(qxRender) << "volume pipeline failed to build; nothing will be drawn:" << error;
    // Lighting in a pipeline of its own: compiled into the flat one, its code slowed the flat
    // picture 1.7 times on the software renderer even where no sample was lit.
    gpu::RenderPipelineDescriptor lit = pipeline;
    lit.label = QStringLiteral("Lit Pipeline");
    // The same shader source compiled with SHADING set to 1. Everything else is copied from the
    // flat pipeline.
    lit.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShader3D"), {{QStringLiteral("SHADING"), 1}});
    litPipelineState_ = _device->newRenderPipelineState(lit, &error);
    if (!litPipelineState_)
        qCWarning(qxRender) << "lit pipeline failed to build; shading draws flat:" << error;

    gpu::RenderPipelineDescriptor scaleUp;
    scaleUp.label = QStringLiteral("Scale Up Pipeline");
    scaleUp.vertexFunction = library.newFunctionWithName(QStringLiteral("vertexShaderScaleUp"));
    scaleUp.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShaderScaleUp"));
    scaleUp.colorAttachments[0].pixelFormat = view.colorPixelFormat();
    scaleUp.depthAttachmentPixelFormat = gpu::PixelFormat::Depth32Float;
    scaleUpPipeline_ = _device->newRenderPipelineState(scaleUp, &error);
    if (!scaleUpPipeline_)
        qCWarning(qxRender) << "scale-up pipeline failed to build; interactive frames use the full resolution:"
                            << error;
    // The same rectangle, mixing a pass into the running mean of a picture's passes.
    gpu::RenderPipelineDescriptor accumulate = scaleUp;
    accumulate.label = QStringLiteral("Accumulate Pipeline");
    gpu::ColorAttachmentDescriptor& sum = accumulate.colorAttachments[0];
    // A half-float target, so a mean of many passes loses less precision than 8 bits per channel
    // would.
    sum.pixelFormat = gpu::PixelFormat::RGBA16Float;
    sum.blendingEnabled = true;
    sum.sourceRGBBlendFactor = gpu::BlendFactor::SourceAlpha;
    sum.sourceAlphaBlendFactor = gpu::BlendFactor::SourceAlpha;
    sum.destinationRGBBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
    sum.destinationAlphaBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
    accumulatePipeline_ = _device->newRenderPipelineState(accumulate, &error);
    if (!accumulatePipeline_)
        qCWarning(qxRender) << "accumulation pipeline failed to build; full-quality pictures take one pass:" << error;

    _commandQueue = _device->newCommandQueue();
    _vertices = _device->newBuffer(kVolumeCube.data(), sizeof(kVolumeCube));
    gpu::SamplerDescriptor linear;
    linear.minFilter = gpu::SamplerMinMagFilter::Linear;
    linear.magFilter = gpu::SamplerMinMagFilter::Linear;
    linearSampler_ = _device->newSamplerState(linear);
}

QXRenderer3D::~QXRenderer3D() = default;

// On failure nothing is reset: the old texture, blocks and state stay. On success the viewing
// state returns to its hand-over defaults only after the upload has set the new geometry.
bool QXRenderer3D::updateVolumeDataWithQXData(const QXData& record) {
    if (const std::optional<QString> failure = uploadVolume(record)) {
        volumeError_ = *failure;
        qCWarning(qxRender).noquote() << "volume not taken over:" << *failure;
        Q_EMIT volumeRefused(volumeError_);
        return false;
    }
    volumeError_.clear();
    state_.resetForHandOver();
    return true;
}

// Checks only what the record itself says: zero dimensions or a missing buffer, then the three
// spacings.
std::optional<QString> QXRenderer3D::checkVolume(const QXData& record) const {
    const std::uint64_t w = record.width(), h = record.height(), d = record.depth();
    if (w == 0 || h == 0 || d == 0 || !record.hasVolume())
        return QStringLiteral("the volume's buffer does not hold its %1 voxels").arg(gpu::voxelCountText({w, h, d}));
    if (!isPositiveSpacing(record.cellspaceX()) || !isPositiveSpacing(record.cellspaceY()) ||
        !isPositiveSpacing(record.cellspaceZ()))
        return QStringLiteral("the volume's voxel spacing (%1 x %2 x %3 mm) is not a positive size")
            .arg(record.cellspaceX())
            .arg(record.cellspaceY())
            .arg(record.cellspaceZ());
    return std::nullopt;
}

// The members are assigned only after the volume texture has been made, so a refused volume leaves
// the renderer as it was.
std::optional<QString> QXRenderer3D::uploadVolume(const QXData& record) {
    if (std::optional<QString> failure = checkVolume(record))
        return failure;
    const std::uint64_t w = record.width(), h = record.height(), d = record.depth();
    // Reads the buffer as signed 16-bit voxels.
    const auto* voxels = reinterpret_cast<const std::int16_t*>(record.data()->constData());
    QString failure;
    std::shared_ptr<gpu::Texture> texture = gpu::newVolumeTexture(*_device, voxels, {w, h, d}, &failure);
    if (!texture)
        return failure;
    const gpu::TextureDescriptor& descriptor = texture->descriptor();

    // The block grid uses the texture's own dimensions, and the visibility texture holds one
    // 16-bit signed texel per block.
    blocks_ = VolumeBlockGrid::build(voxels, descriptor.width, descriptor.height, descriptor.depth);
    gpu::TextureDescriptor map;
    map.textureType = gpu::TextureType::Type3D;
    map.pixelFormat = gpu::PixelFormat::R16Sint;
    map.width = blocks_.blockCounts()[0];
    map.height = blocks_.blockCounts()[1];
    map.depth = blocks_.blockCounts()[2];
    visibilityTexture_ = _device->newTexture(map);
    // Makes the stored generation differ from the state's, so the next update rebuilds the map for
    // the new blocks.
    mappedGeneration_ = ~std::uint64_t{0};

    _texture = std::move(texture);
    _data = record.data();
    state_.setVolumeGeometry(w, h, d, record.cellspaceX(), record.cellspaceY(), record.cellspaceZ());
    return std::nullopt;
}

void QXRenderer3D::refreshVisibilityMap() {
    // The generation is recorded before the early return, so a missing texture or an empty grid
    // does not retry on every frame.
    mappedGeneration_ = state_.transferFunctionGeneration();
    if (!visibilityTexture_ || blocks_.isEmpty())
        return;
    const std::vector<std::int16_t> map = blocks_.visibilityMap(state_.transferFunction());
    // A margin wider than the coarsest step, so that the segment by which a ray reaches the
    // box lies in empty blocks.
    visibleBox_ = blocks_.visibleBox(map, 4);
    // The visible box is handed to the viewing state as its content box, in the same units blocks_
    // reports it in.
    state_.setContentBox(visibleBox_.low, visibleBox_.high);
    const std::vector<std::int16_t> distance = blocks_.distanceMap(map);
    const auto& n = blocks_.blockCounts();
    // Each texel is 2 bytes. With 16 by 16 by 8 blocks, a row is 32 bytes and a slice is 512
    // bytes.
    visibilityTexture_->replaceRegion(gpu::Region{{0, 0, 0}, {n[0], n[1], n[2]}}, 0, distance.data(), 2 * n[0],
                                      2 * std::size_t{n[0]} * n[1]);
}

float QXRenderer3D::fullQualityStep() const {
    const Float3 s = state_.spacing();
    const float finest = std::min({s.x, s.y, s.z});
    // Uses 1 mm when the smallest spacing is not positive. With spacings 0.7, 0.7 and 2.5 the step
    // is 0.7 mm.
    return finest > 0 ? finest : 1.0f;
}

VolumeRayParameters QXRenderer3D::rayParameters(Quality quality, int refinementPass) const {
    VolumeRayParameters p;
    const Float3 e = state_.extents();
    // Interactive frames multiply the step by the factor: 0.7 mm becomes 1.4 mm with the default
    // of 2.
    const float step = fullQualityStep() * (quality == Quality::Interactive ? options_.interactiveStepFactor : 1.0f);
    p.extentsAndStep = {e.x, e.y, e.z, step};
    p.referenceLength = kReferenceLength;
    if (!options_.earlyTermination)
        p.terminationOpacity = 2;
    // Skipping is switched on only when a visibility texture exists to read.
    p.skipEmptySpace = options_.emptySpaceSkipping && visibilityTexture_ ? 1 : 0;
    if (p.skipEmptySpace) {
        p.visibleLow = {visibleBox_.low.x, visibleBox_.low.y, visibleBox_.low.z, 0};
        p.visibleHigh = {visibleBox_.high.x, visibleBox_.high.y, visibleBox_.high.z, 0};
    }
    p.jitterStart = options_.jitter ? 1 : 0;
    // Lighting applies only to composite blending with shading on; other blend modes always get
    // the flat pipeline.
    p.shade = state_.shading() && state_.blendMode() == VolumeViewingState::BlendMode::Composite ? 1 : 0;
    p.blockSize = static_cast<std::int32_t>(VolumeBlockGrid::kBlockSize);
    const auto& viewport = state_.viewportSize();
    // Pass 0 and interactive frames keep a zero offset, so their rays go through pixel centres.
    if (quality == Quality::Full && refinementPass > 0 && viewport[0] > 0 && viewport[1] > 0) {
        const auto& offset = kPassOffsets[static_cast<std::size_t>(refinementPass % kRefinementPasses)];
        p.refinementPass = refinementPass;
        // Clip space is 2 units across the viewport.
        p.sampleOffset[0] = 2 * kPassFootprint * offset[0] / static_cast<float>(viewport[0]);
        // Converts pixels to clip units. For an 800-pixel-wide view and an offset of 5/16, this
        // gives 2 × 1.5 × 0.3125 / 800 ≈ 0.00117 clip units, which is about 0.47 pixels.
        p.sampleOffset[1] = 2 * kPassFootprint * offset[1] / static_cast<float>(viewport[1]);
    }
    return p;
}

void QXRenderer3D::updateCLUT(const QList<QPointF>& points, qint32 index) { state_.updateCLUT(points, index); }

void QXRenderer3D::mtkViewDrawableSizeWillChange(kit::GPUView&, QSizeF size) { state_.setDrawableSize(size); }

// A view of another type contributes no input, but the state still updates and the quality clock
// still ticks.
bool QXRenderer3D::updateInMTKView(kit::GPUView& view) {
    ViewInput3D input;
    if (auto* view3d = dynamic_cast<QXMTKView3D*>(&view))
        input = view3d->takeInput();
    // The map first, so that a framing in this frame fits what the curves show now; again
    // after the input, which may have moved the window.
    if (state_.transferFunctionGeneration() != mappedGeneration_)
        refreshVisibilityMap();
    const bool changed = state_.update(input);
    if (state_.transferFunctionGeneration() != mappedGeneration_)
        refreshVisibilityMap();
    // The optional is empty when there is nothing to draw, and the view then skips the frame.
    drawQuality_ = quality_.tick(changed, clock_());
    return drawQuality_.has_value();
}

void QXRenderer3D::drawInMTKView(kit::GPUView& view) {
    DrawA(view, frameQuality());
}

// An existing texture of the right size is kept even though its format is not compared, and each
// call site always asks for the same format.
bool QXRenderer3D::ensureTarget(std::shared_ptr<gpu::Texture>& target, QSize size, gpu::PixelFormat format) {
    if (target && target->width() == static_cast<std::uint32_t>(size.width()) &&
        target->height() == static_cast<std::uint32_t>(size.height()))
        return true;
    gpu::TextureDescriptor d;
    d.textureType = gpu::TextureType::Type2D;
    d.pixelFormat = format;
    d.width = static_cast<std::uint32_t>(size.width());
    d.height = static_cast<std::uint32_t>(size.height());
    target = _device->newTexture(d);
    return target != nullptr;
}

bool QXRenderer3D::encodeInteractive(gpu::CommandBuffer& commandBuffer, const gpu::RenderPassDescriptor& pass) {
    const auto& viewport = state_.viewportSize();
    // The fraction is clamped to between 1% and the full size. A 1001 by 600 viewport at 0.5 gives
    // a 501 by 300 target.
    const double fraction = std::clamp(options_.interactiveResolution, 0.01, 1.0);
    const QSize reduced(std::max(1, static_cast<int>(std::ceil(viewport[0] * fraction))),
                        std::max(1, static_cast<int>(std::ceil(viewport[1] * fraction))));
    // Returns false and lets DrawA cast into the view directly: at full resolution, without the
    // scale-up pipeline, or when the reduced target cannot be made.
    if (fraction >= 1 || !scaleUpPipeline_ || !ensureTarget(interactiveColor_, reduced, gpu::PixelFormat::BGRA8Unorm))
        return false;
    gpu::RenderPassDescriptor offscreen;
    offscreen.colorTexture = interactiveColor_;
    // The offscreen pass clears to the view's clear colour, so the scaled-up picture has the same
    // background.
    offscreen.clearColor = pass.clearColor;
    std::unique_ptr<gpu::RenderCommandEncoder> encoder = commandBuffer.renderCommandEncoderWithDescriptor(offscreen);
    encoder->setLabel(QStringLiteral("InteractiveEncoder"));
    encodeVolume(*encoder, Quality::Interactive);
    encoder->endEncoding();
    std::unique_ptr<gpu::RenderCommandEncoder> scaleUp = commandBuffer.renderCommandEncoderWithDescriptor(pass);
    scaleUp->setLabel(QStringLiteral("MyRenderEncoder"));
    encodePicture(*scaleUp, scaleUpPipeline_, interactiveColor_, 1.0f);
    scaleUp->endEncoding();
    return true;
}

// Holds the viewing uniforms, window, curves, opacity curve, viewport, the pass-0 full-quality ray
// parameters and the volume texture's address. Any change among them, including a new volume,
// restarts the mean.
QByteArray QXRenderer3D::pictureKey() const {
    QByteArray key;
    appendBytes(key, state_.uniforms());
    appendBytes(key, state_.wlww());
    appendBytes(key, state_.clutSlots());
    appendBytes(key, state_.opacitySlot().value_or(CLUTSlot{}));
    appendBytes(key, state_.viewportSize());
    appendBytes(key, rayParameters(Quality::Full));
    appendBytes(key, _texture.get());
    return key;
}

bool QXRenderer3D::encodeRefinement(gpu::CommandBuffer& commandBuffer, const gpu::RenderPassDescriptor& pass) {
    const auto& viewport = state_.viewportSize();
    const QSize size(static_cast<int>(viewport[0]), static_cast<int>(viewport[1]));
    if (!scaleUpPipeline_ || !accumulatePipeline_)
        return false;
    if (!ensureTarget(passColor_, size, gpu::PixelFormat::BGRA8Unorm) ||
        !ensureTarget(accumulation_, size, gpu::PixelFormat::RGBA16Float))
        return false;
    // The key holds the viewport, so a mean of another size is never added to.
    const QByteArray key = pictureKey();
    // A new key discards the mean: the next pass then has weight 1 and overwrites it.
    if (key != accumulatedKey_) {
        accumulatedKey_ = key;
        accumulatedPasses_ = 0;
    }
    // Once all passes are in, no more rays are cast, and the stored mean is only shown again.
    if (accumulatedPasses_ < kRefinementPasses) {
        gpu::RenderPassDescriptor offscreen;
        offscreen.colorTexture = passColor_;
        offscreen.clearColor = pass.clearColor;
        std::unique_ptr<gpu::RenderCommandEncoder> cast = commandBuffer.renderCommandEncoderWithDescriptor(offscreen);
        cast->setLabel(QStringLiteral("PassEncoder"));
        // The number of passes so far picks this pass's offset, so passes 0 to 7 go through the
        // eight points in order.
        encodeVolume(*cast, Quality::Full, accumulatedPasses_);
        cast->endEncoding();

        gpu::RenderPassDescriptor mean;
        mean.colorTexture = accumulation_;
        // Loads the accumulation target instead of clearing it, so earlier passes stay to be mixed
        // with.
        mean.colorLoadAction = gpu::LoadAction::Load;
        std::unique_ptr<gpu::RenderCommandEncoder> add = commandBuffer.renderCommandEncoderWithDescriptor(mean);
        add->setLabel(QStringLiteral("AccumulateEncoder"));
        // The first pass replaces what was there; pass n weighs 1/n in the mean.
        encodePicture(*add, accumulatePipeline_, passColor_, 1.0f / static_cast<float>(accumulatedPasses_ + 1));
        add->endEncoding();
        ++accumulatedPasses_;
    }
    std::unique_ptr<gpu::RenderCommandEncoder> show = commandBuffer.renderCommandEncoderWithDescriptor(pass);
    show->setLabel(QStringLiteral("MyRenderEncoder"));
    // The mean is shown at full size, with a weight of 1, through the scale-up pipeline.
    encodePicture(*show, scaleUpPipeline_, accumulation_, 1.0f);
    show->endEncoding();
    return true;
}

void QXRenderer3D::DrawA(kit::GPUView& view, Quality quality) {
    std::unique_ptr<gpu::CommandBuffer> commandBuffer = _commandQueue->commandBuffer();
    commandBuffer->setLabel(QStringLiteral("MyCommand"));
    if (const gpu::RenderPassDescriptor* pass = view.currentRenderPassDescriptor()) {
        const auto& viewport = state_.viewportSize();
        // Without a pipeline, a volume or a positive viewport, only an empty pass is encoded, so
        // the drawable still gets the pass's own load action.
        const bool drawable = _pipelineState && _texture && viewport[0] > 0 && viewport[1] > 0;
        // The full-quality path takes encodeRefinement and the interactive path takes
        // encodeInteractive. A false result from either means one direct cast into the view.
        const bool offscreen = drawable && (quality == Quality::Full ? encodeRefinement(*commandBuffer, *pass)
                                                                     : encodeInteractive(*commandBuffer, *pass));
        if (!offscreen) {
            std::unique_ptr<gpu::RenderCommandEncoder> encoder = commandBuffer->renderCommandEncoderWithDescriptor(*pass);
            encoder->setLabel(QStringLiteral("MyRenderEncoder"));
            if (drawable)
                encodeVolume(*encoder, quality);
            encoder->endEncoding();
        }
        // Set only when there was a render pass to encode into.
        lastDrawnQuality_ = quality;
        if (const gpu::Drawable* drawable = view.currentDrawable())
            commandBuffer->presentDrawable(*drawable);
    }
    // The buffer is committed and frameDrawn is emitted even when the view offered no pass.
    commandBuffer->commit();
    Q_EMIT frameDrawn();
}

void QXRenderer3D::encodeVolume(gpu::RenderCommandEncoder& encoder, Quality quality, int refinementPass) {
    const std::array<CLUTSlot, 3>& curves = state_.clutSlots();
    const VolumeRayParameters parameters = rayParameters(quality, refinementPass);
    // The lit pipeline is used only when shading is wanted and that pipeline was built.
    encoder.setRenderPipelineState(parameters.shade && litPipelineState_ ? litPipelineState_ : _pipelineState);
    encoder.setVertexBuffer(_vertices, 0, 0);
    encoder.setVertexBytes(&state_.uniforms(), sizeof(VolumeUniforms), 1);
    // Binding slots: 0 vertices, 1 uniforms, 2 the window as two 32-bit integers, 3 to 8 each
    // curve's x and y as 16 bytes, 9 the ray parameters and 10 the opacity curve.
    encoder.setVertexBytes(state_.wlww().data(), sizeof(std::int32_t) * 2, 2);
    for (int slot = 0; slot < 3; ++slot) {
        encoder.setVertexBytes(curves[slot].x.data(), 16, 3 + 2 * slot);
        encoder.setVertexBytes(curves[slot].y.data(), 16, 4 + 2 * slot);
    }
    // x then y, as the block's two vectors; unread while the uniforms say there is none.
    const CLUTSlot opacity = state_.opacitySlot().value_or(CLUTSlot{});
    encoder.setVertexBytes(&opacity, sizeof opacity, 10);
    encoder.setVertexBytes(&parameters, sizeof parameters, 9);
    encoder.setFragmentTexture(_texture, 0);
    encoder.setFragmentSamplerState(linearSampler_, 0);
    // The map goes to texture slot 1 only when it exists, and skipEmptySpace is 0 whenever it does
    // not.
    if (visibilityTexture_)
        encoder.setFragmentTexture(visibilityTexture_, 1);
    encoder.setDepthStencilState(_depthState);
    // Draws every vertex of kVolumeCube as triangles, with the depth state applied.
    encoder.drawPrimitives(gpu::PrimitiveType::Triangle, 0, static_cast<int>(kVolumeCube.size()));
}

void QXRenderer3D::encodePicture(gpu::RenderCommandEncoder& encoder,
                                 const std::shared_ptr<gpu::RenderPipelineState>& pipeline,
                                 const std::shared_ptr<gpu::Texture>& picture, float weight) {
    const std::array<float, 4> block{weight, 0, 0, 0};  // a std140 block is 16 bytes at least
    encoder.setRenderPipelineState(pipeline);
    encoder.setFragmentTexture(picture, 0);
    encoder.setFragmentSamplerState(linearSampler_, 0);
    encoder.setFragmentBytes(block.data(), sizeof block, 0);
    // Four vertices in a strip form the rectangle over the whole target. The picture is sampled
    // linearly, which smooths the upscaled interactive frame.
    encoder.drawPrimitives(gpu::PrimitiveType::TriangleStrip, 0, 4);
}
