#pragma once

#include "kit/ui/GPUView.h"
#include "kit/core/NotificationCenter.h"
#include "loading/QXData.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/SliceViewingState.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <memory>

// Draws one slice of the volume it is given into the 2D view, with the window (level,
// width) and the photometric code applied on the GPU. Its viewing state and the arithmetic
// of each frame live in SliceViewingState; this class takes the view's mouse and scroll
// movements once per frame, keeps the GPU objects and encodes the frames. The view draws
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

    // Builds the pipeline; shows nothing until a volume is given.
    explicit QXRenderer2D(QXMTKView2D& view);
    ~QXRenderer2D() override;

    // Shows a new volume (its buffer shared, not copied) with its photometric code, from
    // slice 0 with the record's window, fitted.
    void setVolume(const QXData& volume, int photometric = 2);

    void mtkViewDrawableSizeWillChange(kit::GPUView& view, QSizeF size) override;
    // In the normal mode a drag right widens the window, a drag down lowers the level, one
    // point per unit, and a scroll notch away from the user moves one slice toward 0. In
    // both modes a Ctrl+scroll notch zooms by 2^(1/4) about the pointer (four notches double),
    // a middle drag pans, and a middle double click returns to the fitted view.
    bool updateInMTKView(kit::GPUView& view) override;
    void drawInMTKView(kit::GPUView& view) override;
    void DrawA(kit::GPUView& view);

    const SliceViewingState& state() const { return state_; }
    qint64 wl() const { return state_.wl(); }
    qint64 ww() const { return state_.ww(); }
    int selectedZ() const { return state_.selectedZ(); }
    int selectedZMax() const { return state_.selectedZMax(); }
    int photointerpret() const { return state_.photointerpret(); }
    // The volume shown.
    const QXData& volume() const { return state_.volume(); }
    const VoxelBuffer& data() const { return state_.volume().data(); }

    // Setters notify observers on every call, also when the value does not change.
    void setWl(qint64 wl);
    void setWw(qint64 ww);
    void setSelectedZ(int z);
    void setSelectedZMax(int z) { state_.setSelectedZMax(z); }
    void setPhotointerpret(int code) { state_.setPhotointerpret(code); }
    // Shows the window (level, width) given, as one change.
    void setWindow(qint64 wl, qint64 ww);
    // Moves to slice `z`, kept within the volume.
    void showSlice(int z);

    // Where the slice lies in the view; the overlay and the readout convert by it.
    const SlicePlacement& placement() const { return state_.placement(); }
    // Back to the fitted view.
    void resetPlacement();

    // What the frame sends to the GPU, for tests and observers.
    int mode2dviewer() const { return state_.mode(); }
    std::array<float, 4> scale() const { return state_.uniforms().scale; }
    std::array<std::uint32_t, 2> viewportSize() const { return state_.uniforms().viewportSize; }
    std::array<std::int32_t, 2> wlww() const { return state_.uniforms().wlww; }
    std::array<float, 4> zoomPan() const { return state_.uniforms().zoomPan; }

Q_SIGNALS:
    void wlChanged();
    void wwChanged();
    void selectedZChanged();
    void placementChanged();

private:
    void getPost(const kit::Notification& note);
    void fillTexture();

    std::shared_ptr<gpu::Device> _device;
    std::shared_ptr<gpu::RenderPipelineState> _pipelineState;
    std::unique_ptr<gpu::CommandQueue> _commandQueue;
    std::shared_ptr<gpu::Buffer> _vertices;
    std::shared_ptr<gpu::Texture> _texture;
    SliceViewingState state_;
    kit::NotificationCenter::Token modeObservation_;
};
