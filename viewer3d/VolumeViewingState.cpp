/*
 * Holds the volume view's camera, window and curve state and turns it into per-frame uniforms.
 * Setters go through `assign` or `assignTransfer`, which raise `changed_` (and the transfer
 * generation) only when a value differs. `update` consumes that flag, folds in the input, clamps
 * the zoom, runs a pending framing search and rebuilds the matrices. `deviceCoordinates` reads the
 * matrices of the last `update`, so it follows it.
 */
#include "viewer3d/VolumeViewingState.h"

#include "viewer3d/MatrixUtilities.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr float kFieldOfView = 0.785f;
// The eye is kept between these planes by `closestZoom` and `farthestZoom`.
constexpr float kNear = 0.1f;
constexpr float kFar = 10.0f;
// How much of the view a framed box spans, where its picture is tightest.
constexpr float kFramedExtent = 0.8f;

// Rounds toward zero: 1599.6 becomes 1599 and -2.5 becomes -2.
std::int64_t truncated(double v) { return static_cast<std::int64_t>(std::trunc(v)); }

Float3 xyz(Float4 v) { return {v.x, v.y, v.z}; }

}  // namespace

VolumeViewingState::VolumeViewingState() { setDefaults(1600); }

void VolumeViewingState::resetForHandOver() { setDefaults(1700); }

// Slots, blend mode, shading, geometry, patient axes and view basis are left as they are;
// `changed_` is set at the end so the next frame reports a change even if nothing differed.
void VolumeViewingState::setDefaults(std::int64_t windowWidth) {
    setZoom(0);
    setXrot(0);
    setYrot(0);
    setZrot(0);
    // The clipping bounds open to the whole box: upper 1, lower 0.
    for (int i = 0; i < 3; ++i) {
        assign(cept_[i], 1.0f);
        assign(ceptBtm_[i], 0.0f);
    }
    setWl(1300);
    setWw(windowWidth);
    setClutmode(0);
    changed_ = true;
}

// No checks: zero sizes or spacings are handled later by `scale` and the framing guard.
void VolumeViewingState::setVolumeGeometry(std::uint64_t width, std::uint64_t height, std::uint64_t depth,
                                           float cellspaceX, float cellspaceY, float cellspaceZ) {
    width_ = width;
    height_ = height;
    depth_ = depth;
    cellspaceX_ = cellspaceX;
    cellspaceY_ = cellspaceY;
    cellspaceZ_ = cellspaceZ;
    changed_ = true;
}

void VolumeViewingState::setDrawableSize(QSizeF size) {
    // Zero, negative and NaN sides give 0; larger sides clamp to the 32-bit maximum; 799.7 gives
    // 799.
    const auto side = [](double v) { return v > 0 ? static_cast<std::uint32_t>(std::min(v, 4294967295.0)) : 0u; };
    const std::array<std::uint32_t, 2> viewport{side(size.width()), side(size.height())};
    assign(_viewportSize, viewport);
}

void VolumeViewingState::updateCLUT(const QList<QPointF>& points, qint32 index) {
    constexpr qint32 kOpacitySlot = 3;
    // This falls through to the size check below, which returns at once for the empty list.
    if (index == kOpacitySlot && points.isEmpty())
        assignTransfer(opacitySlot_, std::optional<CLUTSlot>());
    if (points.size() < 4)
        return;
    CLUTSlot slot;
    for (int i = 0; i < 4; ++i) {
        slot.x[i] = static_cast<float>(points[i].x());
        slot.y[i] = static_cast<float>(points[i].y());
    }
    if (index == kOpacitySlot)
        assignTransfer(opacitySlot_, std::optional<CLUTSlot>(slot));
    else
        assignTransfer(slots_[index == 0 ? 0 : index == 1 ? 1 : 2], slot);
}

Float3 VolumeViewingState::extents() const {
    // For example, 512 voxels at 0.5 mm give 256 mm.
    return {cellspaceX_ * static_cast<float>(width_), cellspaceY_ * static_cast<float>(height_),
            cellspaceZ_ * static_cast<float>(depth_)};
}

// A volume without extent keeps the unit cube rather than dividing by zero.
Float3 VolumeViewingState::scale() const {
    const Float3 e = extents();
    // Extents 256, 256 and 160 give scale 1, 1 and 0.625.
    const float m = std::max(e.z, std::max(e.y, e.x));
    if (!(m > 0) || !std::isfinite(m))
        return {1, 1, 1};
    return {e.x / m, e.y / m, e.z / m};
}

// The eye stays outside the sphere around the box with the near plane clear of it, and
// the far plane stays behind it: zooming stops there instead of entering the volume and
// showing its far side mirrored.
float VolumeViewingState::boundingRadius() const {
    // For the unit cube this is about 0.866. Since no scaled side exceeds 1, the radius never
    // exceeds that, so `farthestZoom` stays below `closestZoom`.
    const Float3 s = scale();
    return 0.5f * std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
}

// Distance is 2 - zoom, so the nearest allowed distance r + kNear gives zoom 2 - (r + kNear),
// about 1.03 for the unit cube.
float VolumeViewingState::closestZoom() const { return 2 - (boundingRadius() + kNear); }

float VolumeViewingState::farthestZoom() const { return 2 - (kFar - boundingRadius()); }

namespace {

constexpr std::array<std::pair<const char*, VolumeViewingState::BlendMode>, 3> kBlendModeNames{
    {{"composite", VolumeViewingState::BlendMode::Composite},
     {"mip", VolumeViewingState::BlendMode::Maximum},
     {"minip", VolumeViewingState::BlendMode::Minimum}}};

}  // namespace

std::optional<VolumeViewingState::BlendMode> VolumeViewingState::blendModeNamed(QStringView name) {
    for (const auto& [text, mode] : kBlendModeNames)
        if (name == QLatin1String(text))
            return mode;
    return std::nullopt;
}

QString VolumeViewingState::nameOfBlendMode(BlendMode mode) {
    for (const auto& [text, named] : kBlendModeNames)
        if (named == mode)
            return QString::fromLatin1(text);
    // A mode missing from the table gives an empty string.
    return {};
}

VolumeTransferFunction VolumeViewingState::transferFunction() const {
    // The window as set, not as the last frame sent it: the map may be rebuilt before the
    // frame's update (for a framing that fits what shows).
    const auto level = static_cast<std::int32_t>(wl_), width = static_cast<std::int32_t>(ww_);
    switch (blendMode_) {
    case BlendMode::Maximum: return VolumeTransferFunction(1, level, width, slots_);
    // With width 0, the greyscale test becomes `hi >= INT32_MIN`, which always holds, so every
    // block counts as visible.
    case BlendMode::Minimum: return VolumeTransferFunction(1, std::numeric_limits<std::int32_t>::min(), 0, slots_);
    case BlendMode::Composite: break;
    }
    return VolumeTransferFunction(clutmode_, level, width, slots_, opacitySlot_);
}

bool VolumeViewingState::update(const ViewInput3D& input) {
    // Clears the pending flag so each setter change is reported by exactly one frame.
    bool changed = std::exchange(changed_, false);
    // In colour the curves take the right drag (the view's controller moves them): the window
    // stays as the greyscale left it.
    if ((input.rdeltaX != 0 || input.rdeltaY != 0) && usesWindow()) {
        // Two units per unit of drag: rdeltaX 10 widens the window by 20, and rdeltaY 5 lowers the
        // level by 10. The fields are written directly, so the generation is raised here.
        ww_ = truncated(static_cast<double>(ww_) + 2.0 * static_cast<double>(input.rdeltaX));
        wl_ = truncated(static_cast<double>(wl_) - 2.0 * static_cast<double>(input.rdeltaY));
        ++transferGeneration_;
        changed = true;
    }
    _wlww = {static_cast<std::int32_t>(wl_), static_cast<std::int32_t>(ww_)};

    // A drag of 100 in x turns yrot by -0.5; each zoom step adds 0.1.
    xrot_ = static_cast<float>(static_cast<double>(xrot_) + 0.005 * static_cast<double>(input.deltaY));
    yrot_ = static_cast<float>(static_cast<double>(yrot_) - 0.005 * static_cast<double>(input.deltaX));
    zoom_ = static_cast<float>(static_cast<double>(zoom_) + 0.1 * static_cast<double>(input.zoom));
    // Clamped every frame, so a new geometry also pulls an out-of-range zoom back.
    zoom_ = std::clamp(zoom_, farthestZoom(), closestZoom());
    changed = changed || input.deltaX != 0 || input.deltaY != 0 || input.zoom != 0;

    _uniforms.modelMatrix = patientAxes_ * matrixScale(scale());
    // Before the view reports its size (or with an empty one) the aspect is 1: nothing is
    // drawn then, and no division by zero reaches the matrices.
    const bool sized = _viewportSize[0] > 0 && _viewportSize[1] > 0;
    const double aspect =
        sized ? static_cast<double>(_viewportSize[0]) / static_cast<double>(_viewportSize[1]) : 1.0;
    _uniforms.projectionMatrix = matrixPerspective(kFieldOfView, static_cast<float>(aspect), kNear, kFar);
    // The request stays pending until a frame has a size and a volume; it uses this frame's
    // projection and model matrices, so it must come after them.
    if (framingAsked_ && sized && width_ > 0 && height_ > 0 && depth_ > 0) {
        framingAsked_ = false;
        // The extent shrinks as the eye backs away: halve the interval of distances.
        float closer = 2 - closestZoom(), farther = 2 - farthestZoom();
        for (int i = 0; i < 40; ++i) {
            const float middle = 0.5f * (closer + farther);
            (pictureExtent(middle) > kFramedExtent ? closer : farther) = middle;
        }
        zoom_ = 2 - farther;
        changed = true;
    }

    // Built after framing, so a new zoom shows in this same frame.
    const Camera c = camera(2 - zoom_);
    const Float4 eye = c.eye;
    _uniforms.viewMatrix = c.view;

    _uniforms.cameraPosition = {eye.x, eye.y, eye.z, 1};
    _uniforms.intercept = {cept_[0], cept_[1], cept_[2], 0};
    _uniforms.interceptBtm = {ceptBtm_[0], ceptBtm_[1], ceptBtm_[2], 0};
    // Only the low byte of the mode reaches the shader.
    _uniforms.clutmode = static_cast<std::uint8_t>(clutmode_ & 0xFF);
    _uniforms.blendMode = static_cast<std::uint8_t>(blendMode_);
    _uniforms.opacityCurve = opacitySlot_ ? 1 : 0;
    return changed;
}

VolumeViewingState::Camera VolumeViewingState::camera(float distance) const {
    const Float4x4 turn = viewBasis_ * matrixRotation(zrot_, {0, 0, 1}) * matrixRotation(xrot_, {1, 0, 0}) *
                          matrixRotation(yrot_, {0, 1, 0});
    // The eye starts on -z at `distance` with +y up; both are turned, and the view looks at the
    // origin.
    const Float4 eye = turn * Float4{0, 0, -distance, 1};
    const Float4 up = turn * Float4{0, 1, 0, 0};
    return {eye, matrixLookAt(xyz(eye), {0, 0, 0}, xyz(up))};
}

float VolumeViewingState::pictureExtent(float distance) const {
    const Float4x4 toClip = _uniforms.projectionMatrix * camera(distance).view * _uniforms.modelMatrix;
    float extent = 0;
    for (int corner = 0; corner < 8; ++corner) {
        // The corner's bits choose low or high per axis: bit 0 for x, bit 1 for y, bit 2 for z, so
        // corner 5 is high x, low y and high z.
        const Float3& x = content_[corner & 1], &y = content_[(corner >> 1) & 1], &z = content_[corner >> 2];
        const Float4 p{x.x - 0.5f, y.y - 0.5f, z.z - 0.5f, 1};
        const Float4 clip = toClip * p;
        // A corner at or behind the eye counts as far too large, so the bisection moves away from
        // it.
        if (!(clip.w > 0))
            return 1e30f;
        extent = std::max({extent, std::fabs(clip.x / clip.w), std::fabs(clip.y / clip.w)});
    }
    return extent;
}

void VolumeViewingState::setPatientAxes(const std::array<Float3, 3>& axes) {
    assign(patientAxes_, matrixFromColumns(axes[0], axes[1], axes[2]));
    hasPatientAxes_ = true;
}

void VolumeViewingState::showStandardView(StandardView view) {
    setXrot(0);
    setYrot(0);
    setZrot(0);
    assign(viewBasis_, standardViewBasis(view));
    frameAtNextUpdate();
}

void VolumeViewingState::setContentBox(Float3 low, Float3 high) {
    // A NaN or a side with low not below high counts as empty.
    const bool empty = !(low.x < high.x && low.y < high.y && low.z < high.z);
    content_ = empty ? std::array<Float3, 2>{{{0, 0, 0}, {1, 1, 1}}} : std::array<Float3, 2>{low, high};
}

void VolumeViewingState::frameAtNextUpdate() {
    framingAsked_ = true;
    changed_ = true;
}

std::optional<QPointF> VolumeViewingState::deviceCoordinates(const std::array<double, 3>& voxel) const {
    const std::array<std::uint64_t, 3> sizes{width_, height_, depth_};
    Float4 model{0, 0, 0, 1};
    float* coordinate[3] = {&model.x, &model.y, &model.z};
    for (std::size_t i = 0; i < 3; ++i) {
        if (sizes[i] == 0)
            return std::nullopt;
        // The cube spans -0.5 ... 0.5 in model space, its texture 0 ... 1 over the voxels.
        *coordinate[i] = static_cast<float>((voxel[i] + 0.5) / static_cast<double>(sizes[i]) - 0.5);
    }
    const Float4 clip = _uniforms.projectionMatrix * (_uniforms.viewMatrix * (_uniforms.modelMatrix * model));
    // Points on or behind the eye plane have no picture position.
    if (!(clip.w > 0))
        return std::nullopt;
    return QPointF(clip.x / clip.w, clip.y / clip.w);
}
