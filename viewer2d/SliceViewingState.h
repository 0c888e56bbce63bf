#pragma once

#include "loading/QXData.h"
#include "viewer2d/SlicePlacement.h"
#include "viewer2d/ViewInput2D.h"

#include <QSizeF>

#include <array>
#include <cstdint>

// The slice renderer's viewing state and the arithmetic of each frame: the volume shown,
// the window, the slice, the interaction mode and the placement; the view's movements
// folded in once per frame; the values each draw sends to the GPU. No GPU and no widgets:
// tests drive it directly.
class SliceViewingState {
public:
    // What the GPU gets with one draw, in the order of the binding table.
    struct Uniforms {
        std::array<std::uint32_t, 2> viewportSize{0, 0};
        std::array<std::int32_t, 2> wlww{0, 0};
        // The slice's physical width and height over the larger of the two, its depth over
        // the same, 0.
        std::array<float, 4> scale{0, 0, 0, 0};
        std::int32_t photointerpret = 2;
        // Zoom, then the pan as a fraction of the view's half size (x, y up).
        std::array<float, 4> zoomPan{1, 0, 0, 0};
    };
    // What one update changed, for the observers: each is also set once on the first update
    // in the normal mode after a volume or the start, so that observers learn the state.
    struct Changes {
        bool window = false;
        bool slice = false;
        bool placement = false;
    };

    // Takes a volume (its buffer shared) and its photometric code: window from the record,
    // slice 0, the fitted view.
    void setVolume(const QXData& volume, int photometric);
    const QXData& volume() const { return volume_; }

    qint64 wl() const { return wl_; }
    qint64 ww() const { return ww_; }
    int selectedZ() const { return selectedZ_; }
    int selectedZMax() const { return selectedZMax_; }
    int photointerpret() const { return photointerpret_; }
    int mode() const { return mode_; }
    void setWl(qint64 wl);
    void setWw(qint64 ww);
    void setSelectedZ(int z);
    void setSelectedZMax(int z) { selectedZMax_ = z; }
    void setPhotointerpret(int code);
    // 0: window and slice follow the input; 1: measuring, they stay; 2: the crosshair tool,
    // the slice follows the wheel and the window stays.
    void setMode(int mode);

    const SlicePlacement& placement() const { return placement_; }
    // Back to the fitted view; false when it was there already.
    bool resetPlacement();
    // Drawable size in pixels, each side truncated to an unsigned 32-bit integer.
    void setDrawableSize(QSizeF pixels);

    // One frame: the zoom and pan (in both modes) and, in the normal mode, a drag right
    // widens the window and a drag down lowers the level, one unit per point, and a notch
    // away from the user moves one slice toward 0, stopping at either end.
    Changes update(const ViewInput2D& input, QSizeF viewPoints);
    // The values of the next draw.
    Uniforms uniforms() const;

    // The next picture differs from the last one drawn; reading clears it.
    bool takePictureChanged();
    // The slice texture does not hold the selected slice of the volume; reading clears it.
    bool takeTextureStale();

private:
    QXData volume_;
    qint64 wl_ = 0;
    qint64 ww_ = 0;
    int selectedZ_ = 0;
    int selectedZMax_ = -1;
    int photointerpret_ = 2;
    int mode_ = 0;
    SlicePlacement placement_;
    std::array<std::uint32_t, 2> viewportSize_{0, 0};
    bool pictureChanged_ = true;
    bool textureStale_ = true;
    // Observers have not yet heard of the window and the slice of this volume.
    bool stateUnannounced_ = true;
};
