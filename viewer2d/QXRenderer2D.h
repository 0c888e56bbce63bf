#pragma once

#include "kit/GPUView.h"
#include "kit/NotificationCenter.h"
#include "loading/nrrd/NRRDfmt.h"
#include "loading/QXData.h"
#include "loading/series/SeriesDictionary.h"
#include "viewer2d/SlicePlacement.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>

#include "viewer2d/QXMTKView2D.h"

// Draws one slice of the current volume into the 2D view, with the window (level, width)
// and the photometric code applied on the GPU. Once per frame it takes the view's mouse and
// scroll movements and folds them into the window and the slice index; the view draws
// again only when the picture changed.
class QXRenderer2D : public QObject, public kit::GPUViewDelegate {
    Q_OBJECT
    Q_PROPERTY(qint64 wl READ wl WRITE setWl NOTIFY wlChanged)
    Q_PROPERTY(qint64 ww READ ww WRITE setWw NOTIFY wwChanged)
    Q_PROPERTY(int selectedZ READ selectedZ WRITE setSelectedZ NOTIFY selectedZChanged)

public:
    // One corner of the quad: position, then texture coordinate.
    struct SliceVertex {
        float position[2];
        float texCoord[2];
    };
    static const std::array<SliceVertex, 6> kQuad;

    explicit QXRenderer2D(QXMTKView2D& view);
    ~QXRenderer2D() override;

    // Takes over a new volume: its buffer, sizes, spacings and window are copied into the
    // renderer's own record (which the 3D viewer is handed later) and the view returns to
    // slice 0. The buffer is shared, not copied.
    void setVolume(const QXData& volume);
    // Takes over a loaded DICOM series: the slices "1" ... "N" stacked in that order, the
    // size, spacing and window of slice "1". Main thread only.
    void updateDataWithDicomDictionary2(const SeriesDictionary& dictionary);
    // Takes over an imported NRRD volume. Safe from any thread: the record is copied here
    // and the volume replaced on the main thread between two frames.
    void updateVolumeDataWithNRRDfmt(const NRRDfmt* record);

    void mtkViewDrawableSizeWillChange(kit::GPUView& view, QSizeF size) override;
    // In the normal mode a drag right widens the window, a drag down lowers the level, one
    // point per unit, and a scroll notch away from the user moves one slice toward 0. In
    // both modes a Ctrl+scroll notch zooms by 2^(1/4) about the pointer (four notches double),
    // a middle drag pans, and a middle double click returns to the fitted view.
    bool updateInMTKView(kit::GPUView& view) override;
    void drawInMTKView(kit::GPUView& view) override;
    void DrawA(kit::GPUView& view);

    qint64 wl() const { return wl_; }
    qint64 ww() const { return ww_; }
    int selectedZ() const { return selectedZ_; }
    int selectedZMax() const { return selectedZMax_; }
    int photointerpret() const { return photointerpret_; }
    const std::shared_ptr<QXData>& qxdata() const { return qxdata_; }
    const VoxelBuffer& data() const { return data_; }

    // Setters notify observers on every call, also when the value does not change.
    void setWl(qint64 wl);
    void setWw(qint64 ww);
    void setSelectedZ(int z);
    void setSelectedZMax(int z) { selectedZMax_ = z; }
    void setPhotointerpret(int code);
    // Shows the window (level, width) given, as one change.
    void setWindow(qint64 wl, qint64 ww);
    // Moves to slice `z`, kept within the volume.
    void showSlice(int z);

    // Where the slice lies in the view; the overlay and the readout convert by it.
    const SlicePlacement& placement() const { return placement_; }
    // Back to the fitted view.
    void resetPlacement();

    // What the frame sends to the GPU, for tests and observers.
    int mode2dviewer() const { return _mode2dviewer; }
    std::array<float, 4> scale() const { return _scale; }
    std::array<std::uint32_t, 2> viewportSize() const { return _viewportSize; }
    std::array<std::int32_t, 2> wlww() const { return _wlww; }
    // Zoom, then the pan as a fraction of the view's half size (x, y up).
    std::array<float, 4> zoomPan() const { return zoomPan_; }

signals:
    void wlChanged();
    void wwChanged();
    void selectedZChanged();
    void placementChanged();

private:
    void getPost(const kit::Notification& note);
    void adoptVolume();
    void applyNRRD(const NRRDfmt& record);
    // Replaces the buffer and sizes, keeping the volume record in step; back at slice 0.
    void replaceVolume(VoxelBuffer data, std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                       std::array<float, 3> spacing);
    // Everything that the next picture shows may have changed.
    void volumeChanged();
    // Folds the zoom and pan input into the placement; true when it changed.
    bool movePlacement(const QXMTKView2D::Input& input, QSizeF view);
    void fillTexture();

    std::shared_ptr<gpu::Device> _device;
    std::shared_ptr<gpu::RenderPipelineState> _pipelineState;
    std::unique_ptr<gpu::CommandQueue> _commandQueue;
    std::shared_ptr<gpu::Buffer> _vertices;
    std::shared_ptr<gpu::Texture> _texture;
    float _cellspaceX = 0, _cellspaceY = 0, _cellspaceZ = 0;
    std::uint64_t _width = 0, _height = 0, _depth = 0;
    std::array<std::uint32_t, 2> _viewportSize{0, 0};
    std::array<std::int32_t, 2> _wlww{0, 0};
    std::array<float, 4> _scale{0, 0, 0, 0};
    std::array<float, 4> zoomPan_{1, 0, 0, 0};
    SlicePlacement placement_;
    int _mode2dviewer = 0;
    int selectedZ_ = 0;
    int selectedZMax_ = 0;
    int photointerpret_ = 2;
    std::shared_ptr<QXData> qxdata_;
    VoxelBuffer data_;
    qint64 wl_ = 0;
    qint64 ww_ = 0;
    // The next picture differs from the last one drawn.
    bool changed_ = true;
    // The texture does not hold the selected slice of the current volume.
    bool textureStale_ = true;
    // The window was assigned without its setters, or observers came after the slice was
    // set: they learn both on the next update in the normal mode.
    bool stateUnannounced_ = true;
    kit::NotificationCenter::Token modeObservation_;
};
