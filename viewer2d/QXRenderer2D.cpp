#include "viewer2d/QXRenderer2D.h"

#include "kit/Log.h"
#include "loading/series/SeriesVolume.h"
#include "viewer2d/QXMTKView2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

const std::array<QXRenderer2D::SliceVertex, 6> QXRenderer2D::kQuad{{
    {{512, -512}, {1, 1}},
    {{-512, -512}, {0, 1}},
    {{-512, 512}, {0, 0}},
    {{512, -512}, {1, 1}},
    {{-512, 512}, {0, 0}},
    {{512, 512}, {1, 0}},
}};

static_assert(sizeof(QXRenderer2D::SliceVertex) == 16 && sizeof(QXRenderer2D::kQuad) == 96);

QXRenderer2D::QXRenderer2D(QXMTKView2D& view) {
    modeObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("mode2dviewer"), nullptr, [this](const kit::Notification& note) { getPost(note); });
    _mode2dviewer = 0;

    _device = view.device();
    gpu::RenderPipelineDescriptor pipeline;
    pipeline.label = QStringLiteral("Simple Pipeline");
    const gpu::Library library = _device->newDefaultLibrary();
    pipeline.vertexFunction = library.newFunctionWithName(QStringLiteral("vertexShader2D"));
    pipeline.fragmentFunction = library.newFunctionWithName(QStringLiteral("fragmentShader2D"));
    pipeline.colorAttachments[0].pixelFormat = view.colorPixelFormat();
    QString error;
    _pipelineState = _device->newRenderPipelineState(pipeline, &error);
    if (!_pipelineState)
        qCWarning(qxRender) << "slice pipeline failed to build; nothing will be drawn:" << error;
    _commandQueue = _device->newCommandQueue();

    if (!data_) {
        qxdata_ = QXData::initWithBundle();
        data_ = qxdata_->data();
    }
    adoptVolume();
    _vertices = _device->newBuffer(kQuad.data(), sizeof(kQuad));
}

QXRenderer2D::~QXRenderer2D() = default;

void QXRenderer2D::setVolume(const QXData& volume) {
    *qxdata_ = volume;
    data_ = qxdata_->data();
    adoptVolume();
}

void QXRenderer2D::updateDataWithDicomDictionary2(const SeriesDictionary& dictionary) {
    const SeriesDictionary::Record f = dictionary.value(QStringLiteral("1"));
    VoxelBuffer stacked = stackSeries(dictionary);
    if (!f || !stacked) {
        qCWarning(qxRender) << "a series without a complete stack of slices was not taken over";
        return;
    }
    const auto n = static_cast<std::uint64_t>(dictionary.count());
    const float spacingZ = n == 1 ? 1.0f : dictionary.cellSpaceZ();
    ww_ = static_cast<qint64>(f->ww());
    wl_ = static_cast<qint64>(f->wl());
    photointerpret_ = photometricCode(f->photinterpret());
    replaceVolume(std::move(stacked), f->width(), f->height(), n, {f->cellSpaceX(), f->cellSpaceY(), spacingZ});
    if (n > 1)
        qCDebug(qxRender, "spaceX: %f spaceY: %f spaceZ: %f", _cellspaceX, _cellspaceY, _cellspaceZ);
}

void QXRenderer2D::updateVolumeDataWithNRRDfmt(const NRRDfmt* record) {
    if (!record)
        return;
    QMetaObject::invokeMethod(this, [this, copy = *record] { applyNRRD(copy); }, Qt::QueuedConnection);
}

void QXRenderer2D::applyNRRD(const NRRDfmt& record) {
    if (!holdsVoxels(record.data, record.width, record.height, record.depth) || record.depth == 0) {
        qCWarning(qxRender) << "an NRRD volume without all its voxels was not taken over";
        return;
    }
    wl_ = kNRRDWindowLevel;
    ww_ = kNRRDWindowWidth;
    // A colour code left from an RGB series would read four bytes per voxel of this buffer.
    photointerpret_ = 2;
    replaceVolume(record.data, record.width, record.height, record.depth,
                  {record.cellspaceX, record.cellspaceY, record.cellspaceZ});
}

void QXRenderer2D::replaceVolume(VoxelBuffer data, std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                                 std::array<float, 3> spacing) {
    _width = width;
    _height = height;
    _depth = depth;
    _cellspaceX = spacing[0];
    _cellspaceY = spacing[1];
    _cellspaceZ = spacing[2];
    data_ = std::move(data);
    // The bound first, so that observers of the slice see the new volume's count.
    selectedZMax_ = static_cast<int>(_depth - 1);
    setSelectedZ(0);
    qxdata_->setData(data_);
    qxdata_->setWidth(_width);
    qxdata_->setHeight(_height);
    qxdata_->setDepth(_depth);
    qxdata_->setCellspaceX(_cellspaceX);
    qxdata_->setCellspaceY(_cellspaceY);
    qxdata_->setCellspaceZ(_cellspaceZ);
    volumeChanged();
}

// Window, sizes and spacing from the volume record, back at slice 0.
void QXRenderer2D::adoptVolume() {
    ww_ = static_cast<qint64>(qxdata_->ww());
    wl_ = static_cast<qint64>(qxdata_->wl());
    _width = qxdata_->width();
    _height = qxdata_->height();
    _depth = qxdata_->depth();
    _cellspaceX = qxdata_->cellspaceX();
    _cellspaceY = qxdata_->cellspaceY();
    _cellspaceZ = qxdata_->cellspaceZ();
    // The bound first, so that observers of the slice see the new volume's count.
    selectedZMax_ = static_cast<int>(_depth - 1);
    setSelectedZ(0);
    photointerpret_ = 2;
    volumeChanged();
}

void QXRenderer2D::volumeChanged() {
    // A new volume opens fitted.
    placement_.reset();
    placement_.setSlice(QSizeF(_cellspaceX * static_cast<double>(_width), _cellspaceY * static_cast<double>(_height)));
    emit placementChanged();
    changed_ = true;
    textureStale_ = true;
    stateUnannounced_ = true;
}

// Uploads slice `selectedZ` into the slice texture. A volume that is missing, shorter than
// its sizes or too large for a texture, or a slice index outside it, leaves no texture:
// the frame stays empty rather than reading past the buffer.
void QXRenderer2D::fillTexture() {
    const std::uint64_t voxelSize = bytesPerVoxel(photointerpret_);
    const bool usable = holdsVoxels(data_, _width, _height, _depth, voxelSize) && selectedZ_ >= 0 &&
                        static_cast<std::uint64_t>(selectedZ_) < _depth && _width <= 16384 && _height <= 16384;
    if (!usable) {
        _texture.reset();
        return;
    }
    const auto w = static_cast<std::uint32_t>(_width);
    const auto h = static_cast<std::uint32_t>(_height);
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
        if (!_texture)
            return;
    }
    const std::size_t offset = voxelSize * _width * _height * static_cast<std::size_t>(selectedZ_);
    _texture->replaceRegion(gpu::Region{{0, 0, 0}, {w, h, 1}}, 0, data_->constData() + offset, voxelSize * w);
}

void QXRenderer2D::mtkViewDrawableSizeWillChange(kit::GPUView&, QSizeF size) {
    _viewportSize = {static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())};
}

bool QXRenderer2D::movePlacement(const QXMTKView2D::Input& input, QSizeF view) {
    const SlicePlacement before = placement_;
    placement_.setView(view);
    if (input.resetPlacement)
        placement_.reset();
    if (input.zoomNotches != 0)
        placement_.zoomAbout(input.zoomAt, std::exp2(static_cast<double>(input.zoomNotches) / 4));
    if (input.panX != 0 || input.panY != 0)
        placement_.panBy(QPointF(static_cast<double>(input.panX), -static_cast<double>(input.panY)));
    return !(placement_ == before);
}

bool QXRenderer2D::updateInMTKView(kit::GPUView& view) {
    const QXMTKView2D::Input input = static_cast<QXMTKView2D&>(view).takeInput();
    // Zoom and pan serve measuring as much as viewing: taken in both modes.
    if (movePlacement(input, QSizeF(view.size()))) {
        changed_ = true;
        emit placementChanged();
    }
    // Window and slice movements made while measuring belong to the measurement: dropped.
    if (_mode2dviewer == 0) {
        const bool announce = std::exchange(stateUnannounced_, false);
        if (input.deltaX != 0 || input.deltaY != 0 || announce) {
            setWw(ww_ + input.deltaX);
            setWl(wl_ - input.deltaY);
        }
        // Several notches in one frame go as far as the volume allows, as the same notches
        // would one frame each.
        if (selectedZMax_ >= 1) {
            std::int64_t z = selectedZ_;
            if (input.swipeZ != 0)
                z = std::clamp<std::int64_t>(z - input.swipeZ, 0, selectedZMax_);
            if (z != selectedZ_ || announce)
                setSelectedZ(static_cast<int>(z));
        }
    }
    return std::exchange(changed_, false);
}

void QXRenderer2D::drawInMTKView(kit::GPUView& view) {
    if (std::exchange(textureStale_, false))
        fillTexture();
    _wlww = {static_cast<std::int32_t>(wl_), static_cast<std::int32_t>(ww_)};
    const float ex = _cellspaceX * static_cast<float>(_width);
    const float ey = _cellspaceY * static_cast<float>(_height);
    const float m = ey > ex ? ey : ex;
    _scale = {ex / m, ey / m, _cellspaceZ * static_cast<float>(_height) / m, 0};
    const QSizeF points = placement_.view();
    zoomPan_ = {static_cast<float>(placement_.zoom()),
                points.width() > 0 ? static_cast<float>(2 * placement_.pan().x() / points.width()) : 0.0f,
                points.height() > 0 ? static_cast<float>(2 * placement_.pan().y() / points.height()) : 0.0f, 0};
    DrawA(view);
}

void QXRenderer2D::DrawA(kit::GPUView& view) {
    std::unique_ptr<gpu::CommandBuffer> commandBuffer = _commandQueue->commandBuffer();
    commandBuffer->setLabel(QStringLiteral("MyCommand"));
    if (const gpu::RenderPassDescriptor* pass = view.currentRenderPassDescriptor()) {
        std::unique_ptr<gpu::RenderCommandEncoder> encoder = commandBuffer->renderCommandEncoderWithDescriptor(*pass);
        encoder->setLabel(QStringLiteral("MyRenderEncoder"));
        if (_pipelineState && _texture && _viewportSize[0] > 0 && _viewportSize[1] > 0) {
            encoder->setViewport({0, 0, double(_viewportSize[0]), double(_viewportSize[1]), 0, 1});
            encoder->setRenderPipelineState(_pipelineState);
            encoder->setVertexBuffer(_vertices, 0, 0);
            encoder->setVertexBytes(_viewportSize.data(), sizeof(_viewportSize), 1);
            encoder->setVertexBytes(_wlww.data(), sizeof(_wlww), 2);
            encoder->setVertexBytes(_scale.data(), sizeof(_scale), 4);
            encoder->setVertexBytes(&photointerpret_, sizeof(photointerpret_), 5);
            encoder->setVertexBytes(zoomPan_.data(), sizeof(zoomPan_), 6);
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
    _mode2dviewer = note.object.toString().toInt();
    changed_ = true;
}

void QXRenderer2D::setWl(qint64 wl) {
    wl_ = wl;
    changed_ = true;
    emit wlChanged();
}

void QXRenderer2D::setWw(qint64 ww) {
    ww_ = ww;
    changed_ = true;
    emit wwChanged();
}

void QXRenderer2D::setSelectedZ(int z) {
    selectedZ_ = z;
    changed_ = true;
    textureStale_ = true;
    emit selectedZChanged();
}

void QXRenderer2D::setWindow(qint64 wl, qint64 ww) {
    setWw(ww);
    setWl(wl);
}

void QXRenderer2D::showSlice(int z) {
    const int bounded = std::clamp(z, 0, std::max(selectedZMax_, 0));
    if (bounded != selectedZ_)
        setSelectedZ(bounded);
}

void QXRenderer2D::resetPlacement() {
    if (placement_.zoom() == 1 && placement_.pan().isNull())
        return;
    placement_.reset();
    changed_ = true;
    emit placementChanged();
}

void QXRenderer2D::setPhotointerpret(int code) {
    photointerpret_ = code;
    changed_ = true;
    textureStale_ = true;
}
