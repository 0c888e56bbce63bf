#pragma once

#include "clut/ClutOpacityViewDelegate.h"
#include "kit/ui/GPUView.h"
#include "loading/QXData.h"
#include "viewer3d/InteractiveQuality.h"
#include "viewer3d/VolumeBlockGrid.h"
#include "viewer3d/VolumeRayParameters.h"
#include "viewer3d/VolumeViewingState.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QXMTKView3D;

// Draws the volume into the 3D view by ray casting on the GPU. Its viewing state and the
// per-frame arithmetic live in VolumeViewingState; this class takes the view's input once
// per frame, keeps the GPU objects (pipelines, the volume as one filterable 3D texture,
// the map of empty blocks) and encodes the frames. While the picture changes it draws at
// interactive quality (a quarter of the pixels, a coarser step). At rest it refines one
// picture at full quality: each pass casts every pixel's ray through another point of the
// pixel, and the view shows the mean of the passes so far, which smooths the fine patterns
// (moiré) that one ray per pixel makes of structures finer than a pixel.
class QXRenderer3D : public QObject, public kit::GPUViewDelegate, public ClutOpacityViewDelegate {
    Q_OBJECT

public:
    using Quality = InteractiveQuality::Quality;
    // Seconds since some fixed start; tests drive their own clock.
    using Clock = std::function<double()>;

    // Builds the pipelines; draws nothing until a volume is handed over.
    explicit QXRenderer3D(QXMTKView3D& view, Clock clock = {});
    ~QXRenderer3D() override;

    bool updateInMTKView(kit::GPUView& view) override;
    void drawInMTKView(kit::GPUView& view) override;
    void mtkViewDrawableSizeWillChange(kit::GPUView& view, QSizeF size) override;
    // Encodes one frame at the given quality into the view's current render pass.
    void DrawA(kit::GPUView& view, Quality quality);

    // Four points of the editor's curve for slot `index` (0, 1, 3 the opacity curve, anything
    // else 2); no points for slot 3: no opacity curve.
    void updateCLUT(const QList<QPointF>& points, qint32 index) override;

    // Hands a new volume over: uploads its buffer (shared, not copied) and resets the
    // viewing state to the hand-over defaults. A volume that the GPU cannot hold (larger
    // than its 3D texture limit, refused by the driver) or whose buffer is short is
    // refused: the previous volume and viewing state stay, volumeError() says why and
    // volumeRefused is emitted. Returns whether the volume was taken.
    bool updateVolumeDataWithQXData(const QXData& record);
    // Why the last volume offered was not taken; empty when it was.
    const QString& volumeError() const { return volumeError_; }
    bool hasVolume() const { return _texture != nullptr; }

    VolumeViewingState& state() { return state_; }
    const VolumeViewingState& state() const { return state_; }

    // How rays are cast. The defaults are the viewer's; tests and benchmarks switch parts
    // off to compare pictures and to measure what each part buys.
    struct Options {
        bool emptySpaceSkipping = true;
        bool earlyTermination = true;
        // Each pixel's first sample offset by a fraction of a step.
        bool jitter = true;
        // Interactive frames: this fraction of the drawable's width and height, and the
        // full-quality step times this factor.
        double interactiveResolution = 0.5;
        float interactiveStepFactor = 2.0f;
    };
    const Options& options() const { return options_; }
    void setOptions(const Options& options) { options_ = options; }

    // For benchmarks and snapshots: always draw at this quality; nullopt returns to the
    // rule of InteractiveQuality.
    void setQualityOverride(std::optional<Quality> quality) { qualityOverride_ = quality; }
    // The parameters of the ray march at each quality.
    VolumeRayParameters rayParameters(Quality quality, int refinementPass = 0) const;
    // The quality at which the current state is drawn.
    Quality frameQuality() const { return qualityOverride_.value_or(drawQuality_.value_or(quality_.current())); }
    // The quality of the last frame encoded with a render pass.
    Quality lastDrawnQuality() const { return lastDrawnQuality_; }

    // Passes of one full-quality picture, and how many the picture on screen holds (0 after
    // a change; a redraw at rest with all of them shows the picture again without casting).
    static constexpr int kRefinementPasses = InteractiveQuality::kRefinementPasses;
    int refinementPasses() const { return accumulatedPasses_; }

    // Step between samples at full quality: the finest voxel spacing, in mm.
    float fullQualityStep() const;
    static constexpr float kReferenceLength = 1.0f;

Q_SIGNALS:
    void volumeRefused(const QString& reason);
    // A frame was encoded (on screen or off): what lies over the picture follows it.
    void frameDrawn();

private:
    // Why the volume cannot be shown, found without the GPU's help; nothing when it may be.
    std::optional<QString> checkVolume(const QXData& record) const;
    // Uploads the volume; on failure returns why and changes nothing.
    std::optional<QString> uploadVolume(const QXData& record);
    void refreshVisibilityMap();
    void encodeVolume(gpu::RenderCommandEncoder& encoder, Quality quality, int refinementPass = 0);
    // Draws `picture` over the whole target, mixed in with `weight` by a blending pipeline.
    void encodePicture(gpu::RenderCommandEncoder& encoder, const std::shared_ptr<gpu::RenderPipelineState>& pipeline,
                       const std::shared_ptr<gpu::Texture>& picture, float weight);
    // Makes `target` a colour texture of `size` and `format`; returns whether it is one.
    bool ensureTarget(std::shared_ptr<gpu::Texture>& target, QSize size, gpu::PixelFormat format);
    // Draws at reduced resolution offscreen and scales the picture up into `pass`. Returns
    // false when the picture is to be drawn directly.
    bool encodeInteractive(gpu::CommandBuffer& commandBuffer, const gpu::RenderPassDescriptor& pass);
    // Casts the next pass of the full-quality picture and shows the mean of the passes.
    // Returns false when the offscreen targets cannot be had (then one pass is drawn directly).
    bool encodeRefinement(gpu::CommandBuffer& commandBuffer, const gpu::RenderPassDescriptor& pass);
    // Everything that decides the full-quality picture: a different key starts it again.
    QByteArray pictureKey() const;

    std::shared_ptr<gpu::Device> _device;
    std::shared_ptr<gpu::RenderPipelineState> _pipelineState;
    std::shared_ptr<gpu::RenderPipelineState> litPipelineState_;
    std::shared_ptr<gpu::RenderPipelineState> scaleUpPipeline_;
    std::shared_ptr<gpu::RenderPipelineState> accumulatePipeline_;
    std::unique_ptr<gpu::CommandQueue> _commandQueue;
    std::shared_ptr<gpu::DepthStencilState> _depthState;
    std::shared_ptr<gpu::SamplerState> linearSampler_;
    std::shared_ptr<gpu::Buffer> _vertices;
    std::shared_ptr<gpu::Texture> _texture;
    std::shared_ptr<gpu::Texture> visibilityTexture_;
    std::shared_ptr<gpu::Texture> interactiveColor_;
    std::shared_ptr<gpu::Texture> passColor_;
    std::shared_ptr<gpu::Texture> accumulation_;
    int accumulatedPasses_ = 0;
    QByteArray accumulatedKey_;

    VoxelBuffer _data;
    VolumeBlockGrid blocks_;
    std::uint64_t mappedGeneration_ = ~std::uint64_t{0};
    VolumeBlockGrid::Box visibleBox_{{0, 0, 0}, {1, 1, 1}};
    VolumeViewingState state_;

    Clock clock_;
    InteractiveQuality quality_;
    std::optional<Quality> drawQuality_;
    std::optional<Quality> qualityOverride_;
    Quality lastDrawnQuality_ = Quality::Full;
    Options options_;
    QString volumeError_;
};
