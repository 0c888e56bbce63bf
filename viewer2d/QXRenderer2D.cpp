/*
 * Draws the selected slice of a volume as a textured quad and turns the viewing state's changes
 * into Qt signals. updateInMTKView feeds the view's summed input to SliceViewingState, emits what
 * changed and reports whether the picture changed. drawInMTKView refills the slice texture only
 * when the state marks it stale, then encodes one pass. Setters write the state and notify, and
 * the mode arrives through the default notification center.
 */
#include "viewer2d/QXRenderer2D.h"

#include "kit/core/Log.h"
#include "viewer2d/QXMTKView2D.h"

#include <algorithm>

// Two triangles sharing the diagonal from (512, -512) to (-512, 512) cover a square; texture v
// runs against position y, so texture row 0 sits at the largest y.
const std::array<QXRenderer2D::SliceVertex, 6> QXRenderer2D::kQuad{{
    {{512, -512}, {1, 1}},
    {{-512, -512}, {0, 1}},
    {{-512, 512}, {0, 0}},
    {{512, -512}, {1, 1}},
    {{-512, 512}, {0, 0}},
    {{512, 512}, {1, 0}},
}};

// Four floats make 16 bytes a vertex and six vertices make 96, so the buffer made from
// sizeof(kQuad) holds only vertex data.
static_assert(sizeof(QXRenderer2D::SliceVertex) == 16 && sizeof(QXRenderer2D::kQuad) == 96);

QXRenderer2D::QXRenderer2D(QXMTKView2D& view) {
    modeObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("mode2dviewer"), nullptr, [this](const kit::Notification& note) { getPost(note); });

    _device = view.device();
    gpu::RenderPipelineDescriptor pipeline;
    pipeline.label = QStringLiteral("Simple Pipeline");
    const gpu::Library library = _device->newDefaultLibrary();
    pipeline.vertexFunction = library.newFunctionWithName(QStringLiteral("vertexShader2D"));
    pipeline.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShader2D"));
    pipeline.colorAttachments[0].pixelFormat = view.colorPixelFormat();
    QString error;
    _pipelineState = _device->newRenderPipelineState(pipeline, &error);
    // A failed pipeline is only logged; DrawA then skips the quad but still commits frames.
    if (!_pipelineState)
        qCWarning(qxRender) << "slice pipeline failed to build; nothing will be drawn:" << error;
    _commandQueue = _device->newCommandQueue();
    _vertices = _device->newBuffer(kQuad.data(), sizeof(kQuad));
}

QXRenderer2D::~QXRenderer2D() = default;

void QXRenderer2D::setVolume(const QXData& volume, int photometric) {
    state_.setVolume(volume, photometric);
    Q_EMIT selectedZChanged();
    Q_EMIT placementChanged();
}

// Uploads the selected slice into the slice texture. A volume that is missing, shorter than
// its sizes or too large for a texture, or a slice index outside it, leaves no texture:
// the frame stays empty rather than reading past the buffer.
void QXRenderer2D::fillTexture() {
    const QXData& v = state_.volume();
    const int z = state_.selectedZ();
    const std::uint64_t voxelSize = bytesPerVoxel(state_.photointerpret());
    const bool usable = holdsVoxels(v.data(), v.width(), v.height(), v.depth(), voxelSize) && z >= 0 &&
                        static_cast<std::uint64_t>(z) < v.depth() && v.width() <= 16384 && v.height() <= 16384;
    if (!usable) {
        _texture.reset();
        return;
    }
    const auto w = static_cast<std::uint32_t>(v.width());
    const auto h = static_cast<std::uint32_t>(v.height());
    // Colour voxels (blue, green, red, 255) travel as two 16-bit channels that the shader
    // takes apart again, so the slice stays one integer texture.
    const gpu::PixelFormat format = voxelSize == 4 ? gpu::PixelFormat::RG16Sint : gpu::PixelFormat::R16Sint;
    // A texture of unchanged size is refilled rather than made anew for every slice.
    if (!_texture || _texture->width() != w || _texture->height() != h || _texture->pixelFormat() != format) {
        gpu::TextureDescriptor d;
        d.textureType = gpu::TextureType::Type2D;
        d.pixelFormat = format;
        d.width = w;
        d.height = h;
        _texture = _device->newTexture(d);
        // If no texture can be made, _texture stays empty and DrawA draws no quad.
        if (!_texture)
            return;
    }
    // Slices lie one after another: with 2-byte voxels at 512 by 512, slice 3 starts at 2 × 512 ×
    // 512 × 3 = 1,572,864 bytes, and each row is voxelSize × w bytes.
    const std::size_t offset = voxelSize * w * h * static_cast<std::size_t>(z);
    _texture->replaceRegion(gpu::Region{{0, 0, 0}, {w, h, 1}}, 0, v.data()->constData() + offset, voxelSize * w);
}

void QXRenderer2D::mtkViewDrawableSizeWillChange(kit::GPUView&, QSizeF size) { state_.setDrawableSize(size); }

bool QXRenderer2D::updateInMTKView(kit::GPUView& view) {
    // takeInput empties the view's sums, so each movement is applied in one frame only.
    const SliceViewingState::Changes changes =
        state_.update(static_cast<QXMTKView2D&>(view).takeInput(), QSizeF(view.size()));
    if (changes.placement)
        Q_EMIT placementChanged();
    if (changes.window) {
        Q_EMIT wwChanged();
        Q_EMIT wlChanged();
    }
    if (changes.slice)
        Q_EMIT selectedZChanged();
    return state_.takePictureChanged();
}

void QXRenderer2D::drawInMTKView(kit::GPUView& view) {
    if (state_.takeTextureStale())
        fillTexture();
    DrawA(view);
}

void QXRenderer2D::DrawA(kit::GPUView& view) {
    std::unique_ptr<gpu::CommandBuffer> commandBuffer = _commandQueue->commandBuffer();
    commandBuffer->setLabel(QStringLiteral("MyCommand"));
    // Without a render pass nothing is encoded or presented, but the command buffer is still
    // committed.
    if (const gpu::RenderPassDescriptor* pass = view.currentRenderPassDescriptor()) {
        std::unique_ptr<gpu::RenderCommandEncoder> encoder = commandBuffer->renderCommandEncoderWithDescriptor(*pass);
        encoder->setLabel(QStringLiteral("MyRenderEncoder"));
        const SliceViewingState::Uniforms u = state_.uniforms();
        // A missing texture or pipeline, or a zero-sized viewport, skips the quad; the pass is
        // still ended and the drawable presented.
        if (_pipelineState && _texture && u.viewportSize[0] > 0 && u.viewportSize[1] > 0) {
            encoder->setViewport({0, 0, double(u.viewportSize[0]), double(u.viewportSize[1]), 0, 1});
            encoder->setRenderPipelineState(_pipelineState);
            encoder->setVertexBuffer(_vertices, 0, 0);
            // Each block goes to the vertex-stage index that vertexShader2D reads it from, so the
            // two must agree.
            encoder->setVertexBytes(u.viewportSize.data(), sizeof(u.viewportSize), 1);
            encoder->setVertexBytes(u.wlww.data(), sizeof(u.wlww), 2);
            encoder->setVertexBytes(u.scale.data(), sizeof(u.scale), 4);
            encoder->setVertexBytes(&u.photointerpret, sizeof(u.photointerpret), 5);
            encoder->setVertexBytes(u.zoomPan.data(), sizeof(u.zoomPan), 6);
            encoder->setFragmentTexture(_texture, 0);
            encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
        }
        encoder->endEncoding();
        if (const gpu::Drawable* drawable = view.currentDrawable())
            commandBuffer->presentDrawable(*drawable);
    }
    commandBuffer->commit();
}

void QXRenderer2D::getPost(const kit::Notification& note) {
    qCDebug(qxRender).noquote() << note.object.toString() << "in renderer2D";
    // QString::toInt gives 0 for text that is not a whole number, so such a note sets mode 0.
    state_.setMode(note.object.toString().toInt());
}

void QXRenderer2D::setWl(qint64 wl) {
    state_.setWl(wl);
    Q_EMIT wlChanged();
}

void QXRenderer2D::setWw(qint64 ww) {
    state_.setWw(ww);
    Q_EMIT wwChanged();
}

void QXRenderer2D::setSelectedZ(int z) {
    state_.setSelectedZ(z);
    Q_EMIT selectedZChanged();
}

void QXRenderer2D::setWindow(qint64 wl, qint64 ww) {
    // Both first: an observer of one must not see half of the new window.
    state_.setWw(ww);
    state_.setWl(wl);
    Q_EMIT wwChanged();
    Q_EMIT wlChanged();
}

void QXRenderer2D::showSlice(int z) {
    // The upper bound is raised to 0 when selectedZMax is negative, so std::clamp always gets lo ≤
    // hi; with a maximum of 29, 40 shows 29 and -3 shows 0.
    const int bounded = std::clamp(z, 0, std::max(state_.selectedZMax(), 0));
    // Unlike setSelectedZ, nothing is emitted when the slice stays the same.
    if (bounded != state_.selectedZ())
        setSelectedZ(bounded);
}

void QXRenderer2D::resetPlacement() {
    // Observers are told only when the state reports that the placement changed.
    if (state_.resetPlacement())
        Q_EMIT placementChanged();
}
