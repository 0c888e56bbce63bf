#pragma once

#include "viewer3d/CLUTSlot.h"
#include "viewer3d/PatientView.h"
#include "viewer3d/ViewInput3D.h"
#include "viewer3d/VolumeTransferFunction.h"
#include "viewer3d/VolumeUniforms.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

// The volume renderer's viewing state and the arithmetic of each frame: the view's
// movements folded into rotation, zoom and window, then the matrices and the other
// uniforms. No GPU and no widgets: tests drive it directly.
class VolumeViewingState {
public:
    // How samples along a ray make a pixel: composited through the curves (or the grey
    // window), or their maximum or minimum shown grey through the window.
    enum class BlendMode : std::uint8_t { Composite = 0, Maximum = 1, Minimum = 2 };

    // The defaults after creation: window 1300 / 1600, no rotation, zoom 0, the whole box.
    VolumeViewingState();

    // The defaults after a volume hand-over: as after creation but window width 1700.
    // The CLUT slots and the last frame's matrices stay.
    void resetForHandOver();

    void setVolumeGeometry(std::uint64_t width, std::uint64_t height, std::uint64_t depth, float cellspaceX,
                           float cellspaceY, float cellspaceZ);
    // Drawable size in pixels, each side truncated to an unsigned 32-bit integer.
    void setDrawableSize(QSizeF size);
    // The patient's directions (LPS) of the volume's columns, rows and slices: the box is
    // placed in the patient's space, so that the standard views show the patient's sides.
    // Without them the box stands in the camera's space as stored.
    void setPatientAxes(const std::array<Float3, 3>& axes);
    bool hasPatientAxes() const { return hasPatientAxes_; }
    // Turns the camera to a standard view of the patient (the user's turns start again) and
    // frames the box at the next frame.
    void showStandardView(StandardView view);
    // At the next frame with a size, the zoom at which the box's picture spans 80 % of the
    // view where it is tightest.
    void frameAtNextUpdate();
    // The part of the box where something can show (texture space, 0 ... 1): framing fits it
    // rather than the whole box, so the head fills the view, not the air around it. An empty
    // part (nothing shows) frames the whole box.
    void setContentBox(Float3 low, Float3 high);
    // The first four points go to slot `index` (0, 1, 3 the opacity curve, anything else 2);
    // a list of fewer than four changes nothing, except that an empty one for slot 3 takes
    // the opacity curve away (the opacity is then the largest channel).
    void updateCLUT(const QList<QPointF>& points, qint32 index);

    // One frame: folds the input in and recomputes the uniforms. Returns true when the
    // picture differs from the last frame's (input that moved something, or any change of
    // state since the previous call).
    bool update(const ViewInput3D& input);

    float zoom() const { return zoom_; }
    float xrot() const { return xrot_; }
    float yrot() const { return yrot_; }
    float zrot() const { return zrot_; }
    std::int64_t wl() const { return wl_; }
    std::int64_t ww() const { return ww_; }
    std::int64_t clutmode() const { return clutmode_; }
    // Mode 1 (of the low byte): grey through the window; the others colour by the curves.
    bool isGreyscale() const { return (clutmode_ & 0xFF) == 1; }
    BlendMode blendMode() const { return blendMode_; }
    // "composite", "mip" or "minip", as the command line and the curve files name them.
    static std::optional<BlendMode> blendModeNamed(QStringView name);
    static QString nameOfBlendMode(BlendMode mode);
    // Compositing lit by the gradient (a headlight), or flat.
    bool shading() const { return shading_; }
    void setShading(bool on) { assign(shading_, on); }
    // A projection reads the window: the right drag moves it as in grey.
    bool usesWindow() const { return isGreyscale() || blendMode_ != BlendMode::Composite; }
    float xcept() const { return cept_[0]; }
    float ycept() const { return cept_[1]; }
    float zcept() const { return cept_[2]; }
    float xceptBtm() const { return ceptBtm_[0]; }
    float yceptBtm() const { return ceptBtm_[1]; }
    float zceptBtm() const { return ceptBtm_[2]; }

    void setZoom(float v) { assign(zoom_, v); }
    void setXrot(float v) { assign(xrot_, v); }
    void setYrot(float v) { assign(yrot_, v); }
    void setZrot(float v) { assign(zrot_, v); }
    void setWl(std::int64_t v) { assignTransfer(wl_, v); }
    void setWw(std::int64_t v) { assignTransfer(ww_, v); }
    void setClutmode(std::int64_t v) { assignTransfer(clutmode_, v); }
    void setBlendMode(BlendMode v) { assignTransfer(blendMode_, v); }
    void setXcept(float v) { assign(cept_[0], v); }
    void setYcept(float v) { assign(cept_[1], v); }
    void setZcept(float v) { assign(cept_[2], v); }
    void setXceptBtm(float v) { assign(ceptBtm_[0], v); }
    void setYceptBtm(float v) { assign(ceptBtm_[1], v); }
    void setZceptBtm(float v) { assign(ceptBtm_[2], v); }

    const VolumeUniforms& uniforms() const { return _uniforms; }
    const std::array<std::int32_t, 2>& wlww() const { return _wlww; }
    const std::array<CLUTSlot, 3>& clutSlots() const { return slots_; }
    const std::optional<CLUTSlot>& opacitySlot() const { return opacitySlot_; }
    const std::array<std::uint32_t, 2>& viewportSize() const { return _viewportSize; }
    // The scale of step 4: the longest physical side becomes 1.
    Float3 scale() const;
    // The volume's physical extents and voxel spacing in millimetres.
    Float3 extents() const;
    Float3 spacing() const { return {cellspaceX_, cellspaceY_, cellspaceZ_}; }
    // Voxels along x, y and z.
    std::array<std::uint64_t, 3> dimensions() const { return {width_, height_, depth_}; }
    // Which values can show: the curves or the grey window; for a maximum projection the
    // window (values below it stay black); for a minimum every value.
    VolumeTransferFunction transferFunction() const;
    // Counts changes of what turns values into colour and opacity (window, mode, slots).
    std::uint64_t transferFunctionGeneration() const { return transferGeneration_; }

    // Where a voxel position (column, row, slice; fractions allowed) appears in the last
    // frame's picture, in normalised device coordinates (-1 ... 1, y up); none while no
    // volume is set or when the point lies behind the eye.
    std::optional<QPointF> deviceCoordinates(const std::array<double, 3>& voxel) const;

    // The eye's distance from the centre of the box is 2 - zoom. Each frame keeps the zoom
    // between these bounds for the box it shows.
    float closestZoom() const;
    float farthestZoom() const;

private:
    template <typename T>
    void assign(T& field, T value) {
        if (field != value)
            changed_ = true;
        field = value;
    }
    template <typename T>
    void assignTransfer(T& field, T value) {
        if (field != value) {
            changed_ = true;
            ++transferGeneration_;
        }
        field = value;
    }
    void setDefaults(std::int64_t windowWidth);
    // Half the diagonal of the scaled box.
    float boundingRadius() const;
    // The largest of |x| and |y| of the content box's corners in normalised device
    // coordinates, with the eye at `distance` from the centre.
    float pictureExtent(float distance) const;
    // Eye, up and view matrix for an eye at `distance` from the centre, with the turns.
    struct Camera {
        Float4 eye;
        Float4x4 view;
    };
    Camera camera(float distance) const;

    float zoom_ = 0, xrot_ = 0, yrot_ = 0, zrot_ = 0;
    std::int64_t wl_ = 0, ww_ = 0, clutmode_ = 0;
    BlendMode blendMode_ = BlendMode::Composite;
    bool shading_ = false;
    std::array<float, 3> cept_{}, ceptBtm_{};
    std::array<CLUTSlot, 3> slots_{};
    std::optional<CLUTSlot> opacitySlot_;
    std::uint64_t width_ = 0, height_ = 0, depth_ = 0;
    float cellspaceX_ = 0, cellspaceY_ = 0, cellspaceZ_ = 0;
    std::array<std::uint32_t, 2> _viewportSize{0, 0};
    Float4x4 patientAxes_ = Float4x4::identity();
    Float4x4 viewBasis_ = Float4x4::identity();
    bool framingAsked_ = false;
    bool hasPatientAxes_ = false;
    std::array<Float3, 2> content_{{{0, 0, 0}, {1, 1, 1}}};
    VolumeUniforms _uniforms;
    std::array<std::int32_t, 2> _wlww{0, 0};
    bool changed_ = true;
    std::uint64_t transferGeneration_ = 0;
};
