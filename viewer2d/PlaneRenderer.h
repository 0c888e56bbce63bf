#pragma once

#include "document/SlicePlane.h"
#include "kit/gpu/Device.h"
#include "kit/ui/GPUView.h"
#include "loading/QXData.h"
#include "viewer2d/PlaneSlab.h"
#include "viewer2d/SlicePlacement.h"

#include <QtGlobal>

#include <memory>
#include <optional>

// How a plane reads between voxel centres: linear interpolation (smooth, the default at
// rest) or the nearest voxel (to see the voxels themselves).
enum class PlaneSampling { Linear, Nearest };

// Draws one plane of a volume from the volume texture that the window's planes share (one
// upload per volume, not one per view): the slice shown, through the window, at the plane's
// physical aspect, placed by the plane's own zoom and pan. A slab is folded on the CPU
// (`resliceImage`, at the voxels' resolution) and drawn as one slice: on a software
// renderer that is two to three times faster than folding in the shader, and within the
// frame budget anywhere. The view draws again only when the picture changed.
class PlaneRenderer : public kit::GPUViewDelegate {
public:
    explicit PlaneRenderer(kit::GPUView& view);
    ~PlaneRenderer() override;

    // Shows `plane` of `volume` (its buffer shared) from `texture` (made by
    // gpu::newVolumeTexture for that volume), from the middle slice, fitted.
    void setVolume(std::shared_ptr<gpu::Texture> texture, const SlicePlane& plane, const QXData& volume);
    // Nothing is drawn until a volume is given.
    const std::optional<SlicePlane>& plane() const { return plane_; }

    int slice() const { return slice_; }
    // Moves to slice `s`, kept within the plane.
    void setSlice(int s);
    qint64 level() const { return level_; }
    qint64 width() const { return width_; }
    void setWindow(qint64 level, qint64 width);
    // 1 shows low values white (MONOCHROME1), 2 (the default) dark.
    void setPhotometric(int code);
    const PlaneSlab& slab() const { return slab_; }
    void setSlab(const PlaneSlab& slab);
    PlaneSampling sampling() const { return sampling_; }
    void setSampling(PlaneSampling sampling);
    // While the point moves, frames are drawn from the nearest voxel, and the last one is
    // drawn again linearly once the point rests: on a software renderer a linear frame costs
    // about three times a nearest one. A plane not drawn meanwhile is not drawn again.
    void setMoving(bool moving);
    // What the next frame samples with.
    PlaneSampling drawnSampling() const { return moving_ ? PlaneSampling::Nearest : sampling_; }

    // Where the plane lies in the view; its zoom and pan are this plane's own.
    const SlicePlacement& placement() const { return placement_; }
    // Changes the zoom and pan (the view and slice sizes are the renderer's).
    void place(const SlicePlacement& placement);

    void mtkViewDrawableSizeWillChange(kit::GPUView& view, QSizeF size) override;
    bool updateInMTKView(kit::GPUView& view) override;
    void drawInMTKView(kit::GPUView& view) override;

private:
    void changed() { pictureChanged_ = true; }
    // The slab's picture for the slice shown, folded again when the slice or the slab changed;
    // false when there is no slab to draw.
    bool prepareSlab();

    std::shared_ptr<gpu::Device> device_;
    std::shared_ptr<gpu::RenderPipelineState> pipeline_;
    // The slice shader, for the slab's picture.
    std::shared_ptr<gpu::RenderPipelineState> slabPipeline_;
    std::unique_ptr<gpu::CommandQueue> queue_;
    std::shared_ptr<gpu::Buffer> quad_;
    std::shared_ptr<gpu::SamplerState> linear_;
    std::shared_ptr<gpu::SamplerState> nearest_;
    std::shared_ptr<gpu::Texture> volume_;
    std::optional<SlicePlane> plane_;
    QXData voxels_;
    std::shared_ptr<gpu::Texture> slabTexture_;
    bool slabStale_ = true;
    int slice_ = 0;
    qint64 level_ = 0;
    qint64 width_ = 1;
    int photometric_ = 2;
    PlaneSlab slab_;
    PlaneSampling sampling_ = PlaneSampling::Linear;
    bool moving_ = false;
    PlaneSampling lastDrawn_ = PlaneSampling::Linear;
    SlicePlacement placement_;
    std::array<std::uint32_t, 2> viewport_{0, 0};
    bool pictureChanged_ = true;
};
