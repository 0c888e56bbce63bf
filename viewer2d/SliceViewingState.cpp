/*
 * Holds the 2D slice view's volume, window, slice, mode and placement, and turns each frame's
 * input into reported changes. The setters raise pictureChanged_, and also textureStale_ when a
 * different slice must reach the texture; callers read and clear both flags through
 * takePictureChanged and takeTextureStale. update folds one ViewInput2D into the placement, window
 * and slice. uniforms packs the current state for the next draw.
 */
#include "viewer2d/SliceViewingState.h"

#include <algorithm>
#include <cmath>
#include <utility>

void SliceViewingState::setVolume(const QXData& volume, int photometric) {
    volume_ = volume;
    wl_ = static_cast<qint64>(volume.wl());
    ww_ = static_cast<qint64>(volume.ww());
    // A volume of depth 1 gives 0, and update then never moves the slice; depth 0 gives -1.
    selectedZMax_ = static_cast<int>(volume.depth()) - 1;
    selectedZ_ = 0;
    photointerpret_ = photometric;
    // A new volume opens fitted.
    placement_.reset();
    placement_.setSlice(QSizeF(volume.cellspaceX() * static_cast<double>(volume.width()),
                               volume.cellspaceY() * static_cast<double>(volume.height())));
    pictureChanged_ = true;
    textureStale_ = true;
    // Makes the next update outside mode 1 report the window and the slice even without input.
    stateUnannounced_ = true;
}

void SliceViewingState::setWl(qint64 wl) {
    wl_ = wl;
    pictureChanged_ = true;
}

void SliceViewingState::setWw(qint64 ww) {
    ww_ = ww;
    pictureChanged_ = true;
}

void SliceViewingState::setSelectedZ(int z) {
    selectedZ_ = z;
    pictureChanged_ = true;
    textureStale_ = true;
}

void SliceViewingState::setPhotointerpret(int code) {
    photointerpret_ = code;
    pictureChanged_ = true;
    textureStale_ = true;
}

void SliceViewingState::setMode(int mode) {
    mode_ = mode;
    pictureChanged_ = true;
}

bool SliceViewingState::resetPlacement() {
    // Zoom 1 and no pan count as already fitted, so nothing is redrawn.
    if (placement_.zoom() == 1 && placement_.pan().isNull())
        return false;
    placement_.reset();
    pictureChanged_ = true;
    return true;
}

void SliceViewingState::setDrawableSize(QSizeF pixels) {
    // Each side is truncated, so 801.7 pixels become 801.
    viewportSize_ = {static_cast<std::uint32_t>(pixels.width()), static_cast<std::uint32_t>(pixels.height())};
}

SliceViewingState::Changes SliceViewingState::update(const ViewInput2D& input, QSizeF viewPoints) {
    Changes changes;
    // Copied before any change, so one comparison covers the new view size, the reset, the zoom
    // and the pan together.
    const SlicePlacement before = placement_;
    placement_.setView(viewPoints);
    if (input.resetPlacement)
        placement_.reset();
    if (input.zoomNotches != 0)
        placement_.zoomAbout(input.zoomAt, std::exp2(static_cast<double>(input.zoomNotches) / 4));
    if (input.panX != 0 || input.panY != 0)
        placement_.panBy(QPointF(static_cast<double>(input.panX), -static_cast<double>(input.panY)));
    // Zoom and pan serve measuring as much as viewing: taken in both modes.
    if (!(placement_ == before)) {
        pictureChanged_ = true;
        changes.placement = true;
    }
    // Window and slice movements made while measuring belong to the measurement: dropped.
    if (mode_ == 1)
        return changes;
    // Read and cleared only outside mode 1, so an announcement due while measuring waits until the
    // mode changes.
    const bool announce = std::exchange(stateUnannounced_, false);
    // With the crosshair tool (2) the drags place the point; the wheel still moves the slices.
    if ((mode_ == 0 && (input.deltaX != 0 || input.deltaY != 0)) || announce) {
        // When only announcing, the deltas are 0: the setters rewrite the same values just to
        // raise the flags and report the window.
        setWw(ww_ + input.deltaX);
        setWl(wl_ - input.deltaY);
        changes.window = true;
    }
    // Several notches in one frame go as far as the volume allows, as the same notches
    // would one frame each.
    if (selectedZMax_ >= 1) {
        std::int64_t z = selectedZ_;
        if (input.swipeZ != 0)
            z = std::clamp<std::int64_t>(z - input.swipeZ, 0, selectedZMax_);
        if (z != selectedZ_ || announce) {
            setSelectedZ(static_cast<int>(z));
            changes.slice = true;
        }
    }
    return changes;
}

SliceViewingState::Uniforms SliceViewingState::uniforms() const {
    Uniforms u;
    u.viewportSize = viewportSize_;
    u.wlww = {static_cast<std::int32_t>(wl_), static_cast<std::int32_t>(ww_)};
    // Normalises by the larger in-plane extent: 512 × 0.5 wide and 256 × 1.0 high both give 256,
    // so scale is 1, 1. The third entry is cellspaceZ × height over the same maximum.
    const float ex = volume_.cellspaceX() * static_cast<float>(volume_.width());
    const float ey = volume_.cellspaceY() * static_cast<float>(volume_.height());
    const float m = ey > ex ? ey : ex;
    // A volume with no extent leaves scale at zeros rather than dividing by zero.
    if (m > 0)
        u.scale = {ex / m, ey / m, volume_.cellspaceZ() * static_cast<float>(volume_.height()) / m, 0};
    u.photointerpret = photointerpret_;
    u.zoomPan = placement_.zoomPan();
    return u;
}

bool SliceViewingState::takePictureChanged() { return std::exchange(pictureChanged_, false); }

bool SliceViewingState::takeTextureStale() { return std::exchange(textureStale_, false); }
