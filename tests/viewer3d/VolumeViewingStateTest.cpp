// The per-frame arithmetic of the volume renderer without a GPU: input folded into the
// viewing state once per frame, the matrices and uniforms, the two sets of defaults and
// the CLUT slot rule.
#include "viewer3d/MatrixUtilities.h"
#include "viewer3d/VolumeViewingState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kStraightAngle = std::numbers::pi_v<float>;

// The sample volume's geometry and an 800 x 600 drawable.
VolumeViewingState sampleState() {
    VolumeViewingState s;
    s.setVolumeGeometry(512, 512, 361, 0.5898f, 0.5898f, 0.5f);
    s.setDrawableSize({800, 600});
    return s;
}

bool allFinite(const VolumeUniforms& u) {
    const auto* f = reinterpret_cast<const float*>(&u);
    for (int i = 0; i < 60; ++i)
        if (!std::isfinite(f[i]))
            return false;
    return true;
}

QList<QPointF> points(double first) {
    return {{first, 0.1}, {first + 10, 0.2}, {first + 20, 0.3}, {first + 30, 0.4}, {first + 40, 0.5}};
}

}  // namespace

TEST(VolumeViewingStateTest, InputActsOncePerFrameWithTheSystemsFactors) {
    struct Case {
        const char* name;
        ViewInput3D input;
        int frames;
        float xrot, yrot, zoom;
        std::int64_t wl, ww;
        std::int64_t clutmode = 1;  // grey: the right drag moves the window
    };
    const Case cases[] = {
        {"nothing moves", {}, 5, 0, 0, 0, 1300, 1600},
        {"deltaX 10 for 30 frames", {10, 0, 0, 0, 0}, 30, 0, -1.5f, 0, 1300, 1600},
        {"deltaY -4 once", {0, -4, 0, 0, 0}, 1, -0.02f, 0, 0, 1300, 1600},
        {"a drag of (3, -2)", {3, -2, 0, 0, 0}, 1, -0.01f, -0.015f, 0, 1300, 1600},
        {"one scroll notch", {0, 0, 1, 0, 0}, 1, 0, 0, 0.1f, 1300, 1600},
        {"right drag (3, -4)", {0, 0, 0, 3, -4}, 1, 0, 0, 0, 1308, 1606},
        {"right drag (-1, 2) twice", {0, 0, 0, -1, 2}, 2, 0, 0, 0, 1292, 1596},
        {"right drag in colour: the curves take it", {0, 0, 0, 3, -4}, 1, 0, 0, 0, 1300, 1600, 0},
    };
    for (const Case& c : cases) {
        VolumeViewingState s = sampleState();
        s.setClutmode(c.clutmode);
        for (int i = 0; i < c.frames; ++i)
            s.update(c.input);
        EXPECT_NEAR(s.xrot(), c.xrot, 1e-5f) << c.name;
        EXPECT_NEAR(s.yrot(), c.yrot, 1e-5f) << c.name;
        EXPECT_NEAR(s.zoom(), c.zoom, 1e-6f) << c.name;
        EXPECT_EQ(s.wl(), c.wl) << c.name;
        EXPECT_EQ(s.ww(), c.ww) << c.name;
        EXPECT_EQ(s.wlww()[0], c.wl) << c.name;
        EXPECT_EQ(s.wlww()[1], c.ww) << c.name;
    }
}

TEST(VolumeViewingStateTest, OnlyAChangeMakesANewPicture) {
    VolumeViewingState s = sampleState();
    EXPECT_TRUE(s.update({}));  // the first frame
    EXPECT_FALSE(s.update({}));
    EXPECT_TRUE(s.update({1, 0, 0, 0, 0}));
    EXPECT_FALSE(s.update({}));
    s.setXcept(0.5f);
    EXPECT_TRUE(s.update({}));
    s.setXcept(0.5f);  // the same value
    EXPECT_FALSE(s.update({}));
    const auto generation = s.transferFunctionGeneration();
    s.updateCLUT(points(50), 0);
    EXPECT_TRUE(s.update({}));
    EXPECT_GT(s.transferFunctionGeneration(), generation);
    s.setClutmode(1);
    EXPECT_TRUE(s.update({}));
    const auto afterCurve = s.transferFunctionGeneration();
    EXPECT_TRUE(s.update({0, 0, 0, 1, 0}));  // the grey window moved
    EXPECT_GT(s.transferFunctionGeneration(), afterCurve);
    s.setDrawableSize({640, 480});
    EXPECT_TRUE(s.update({}));
}

TEST(VolumeViewingStateTest, ScaleModelMatrixAndEyeFromTheVolume) {
    VolumeViewingState s = sampleState();
    s.update({});
    const Float3 scale = s.scale();
    EXPECT_FLOAT_EQ(scale.x, 1);
    EXPECT_FLOAT_EQ(scale.y, 1);
    EXPECT_NEAR(scale.z, 0.5977f, 1e-4f);
    Float4x4 model = Float4x4::identity();
    model.at(0, 0) = 1;
    model.at(1, 1) = 1;
    model.at(2, 2) = scale.z;
    EXPECT_EQ(s.uniforms().modelMatrix, model);
    const Float4 eye = s.uniforms().cameraPosition;
    EXPECT_EQ(eye.x, 0);
    EXPECT_EQ(eye.y, 0);
    EXPECT_EQ(eye.z, -2);
    EXPECT_EQ(eye.w, 1);
    EXPECT_EQ(s.uniforms().viewMatrix, matrixLookAt({0, 0, -2}, {0, 0, 0}, {0, 1, 0}));

    // A volume whose z extent is the longest.
    s.setVolumeGeometry(10, 20, 100, 2, 1, 1);
    s.update({});
    EXPECT_FLOAT_EQ(s.scale().x, 0.2f);
    EXPECT_FLOAT_EQ(s.scale().y, 0.2f);
    EXPECT_FLOAT_EQ(s.scale().z, 1);
}

TEST(VolumeViewingStateTest, RotationsComposeAsZThenXThenY) {
    // R = Rz Rx Ry: with xrot = yrot = pi/2 the eye (0, 0, -2) goes to (-2, 0, 0); the
    // order Ry Rx would put it at (0, 2, 0).
    VolumeViewingState s = sampleState();
    s.setXrot(kStraightAngle / 2);
    s.setYrot(kStraightAngle / 2);
    s.update({});
    const Float4 eye = s.uniforms().cameraPosition;
    EXPECT_NEAR(eye.x, -2, 1e-5f);
    EXPECT_NEAR(eye.y, 0, 1e-5f);
    EXPECT_NEAR(eye.z, 0, 1e-5f);

    s.setXrot(0);
    s.setYrot(0);
    s.setZrot(kStraightAngle / 2);
    s.setZoom(0.5f);
    s.update({});
    // The z turn moves neither the eye nor the target, only the up direction.
    EXPECT_NEAR(s.uniforms().cameraPosition.z, -1.5f, 1e-6f);
    const Float4 up = s.uniforms().viewMatrix * Float4{-1, 0, 0, 1};
    EXPECT_NEAR(up.y, 1, 1e-5f);  // world -x is the view's up
}

TEST(VolumeViewingStateTest, AspectAndProjection) {
    struct Case {
        const char* name;
        QSizeF size;
        std::uint32_t width, height;
        float xs;
    };
    const Case cases[] = {
        {"800 x 600", {800, 600}, 800, 600, 2.41557f / 1.33333f},
        {"taller than wide", {300, 600}, 300, 600, 2.41557f * 2},
        {"fractions dropped", {640.9, 480.99}, 640, 480, 2.41557f / 1.33333f},
        {"no size yet", {0, 0}, 0, 0, 2.41557f},
        {"zero height", {500, 0}, 500, 0, 2.41557f},
    };
    for (const Case& c : cases) {
        VolumeViewingState s = sampleState();
        s.setDrawableSize(c.size);
        s.update({});
        EXPECT_EQ(s.viewportSize()[0], c.width) << c.name;
        EXPECT_EQ(s.viewportSize()[1], c.height) << c.name;
        const Float4x4& p = s.uniforms().projectionMatrix;
        EXPECT_NEAR(p.at(0, 0), c.xs, 1e-4f) << c.name;
        EXPECT_NEAR(p.at(1, 1), 2.41557f, 1e-5f) << c.name;
        EXPECT_NEAR(p.at(2, 2), 1.01010f, 1e-5f) << c.name;
        EXPECT_NEAR(p.at(2, 3), -0.10101f, 1e-5f) << c.name;
        EXPECT_TRUE(allFinite(s.uniforms())) << c.name;
    }
}

TEST(VolumeViewingStateTest, UniformBytesFollowTheState) {
    VolumeViewingState s = sampleState();
    s.setXcept(0.75f);
    s.setYcept(0.5f);
    s.setZcept(0.25f);
    s.setXceptBtm(0.1f);
    s.setYceptBtm(0.2f);
    s.setZceptBtm(-0.3f);
    s.setClutmode(257);  // only the low 8 bits reach the GPU
    s.update({});
    const auto* bytes = reinterpret_cast<const unsigned char*>(&s.uniforms());
    float floats[4];
    std::memcpy(floats, bytes + 208, 16);
    EXPECT_EQ(floats[0], 0.75f);
    EXPECT_EQ(floats[1], 0.5f);
    EXPECT_EQ(floats[2], 0.25f);
    EXPECT_EQ(floats[3], 0);
    std::memcpy(floats, bytes + 224, 16);
    EXPECT_EQ(floats[0], 0.1f);
    EXPECT_EQ(floats[1], 0.2f);
    EXPECT_EQ(floats[2], -0.3f);
    EXPECT_EQ(floats[3], 0);
    std::memcpy(floats, bytes + 192, 16);
    EXPECT_EQ(floats[2], -2);
    EXPECT_EQ(floats[3], 1);
    EXPECT_EQ(bytes[240], 1);
    for (int i = 241; i < 256; ++i)
        EXPECT_EQ(bytes[i], 0) << "padding byte " << i;
    // The model matrix's first column at offset 0, column-major.
    std::memcpy(floats, bytes, 16);
    EXPECT_EQ(floats[0], 1);
    EXPECT_EQ(floats[1], 0);
}

// Zooming in stops before the eye or the near plane enters the box (the wheel through the
// centre showed black, then the far side mirrored); zooming out stops before the far plane
// cuts it. Whatever the zoom set or the notches turned, the eye stays in front of the box.
TEST(VolumeViewingStateTest, ZoomStopsBeforeTheEyeEntersTheVolume) {
    struct Case {
        const char* name;
        float zoom;
        int notches;
    };
    const Case cases[] = {
        {"a hundred notches in", 0, 100},  {"set at the centre", 2, 0},   {"set past the centre", 3, 0},
        {"set just short of the centre", 1.9995f, 0}, {"a hundred notches out", 0, -100},
    };
    for (const Case& c : cases) {
        VolumeViewingState s = sampleState();
        s.setZoom(c.zoom);
        s.setYrot(0.4f);
        s.update({0, 0, c.notches, 0, 0});
        EXPECT_TRUE(allFinite(s.uniforms())) << c.name;
        const Float4 eye = s.uniforms().cameraPosition;
        const float distance = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        const Float3 scale = s.scale();
        const float radius = 0.5f * std::sqrt(scale.x * scale.x + scale.y * scale.y + scale.z * scale.z);
        EXPECT_GE(distance, radius + 0.1f - 1e-5f) << c.name << ": the near plane clear of the box";
        EXPECT_LE(distance + radius, 10 + 1e-4f) << c.name << ": the far plane behind it";
        EXPECT_LT(eye.z, 0) << c.name << ": the eye on the front side";
    }
    // Out of the closest zoom, one notch back brings the eye back at once.
    VolumeViewingState s = sampleState();
    s.update({0, 0, 100, 0, 0});
    const float closest = s.zoom();
    EXPECT_FLOAT_EQ(closest, s.closestZoom());
    s.update({0, 0, -1, 0, 0});
    EXPECT_NEAR(s.zoom(), closest - 0.1f, 1e-6f);
}

TEST(VolumeViewingStateTest, AVolumeWithoutExtentKeepsTheUnitCube) {
    VolumeViewingState s;
    s.setVolumeGeometry(0, 0, 0, 0, 0, 0);
    s.setDrawableSize({100, 100});
    s.update({});
    EXPECT_EQ(s.scale().x, 1);
    EXPECT_EQ(s.scale().z, 1);
    EXPECT_TRUE(allFinite(s.uniforms()));
}

TEST(VolumeViewingStateTest, CLUTSlotRule) {
    struct Case {
        qint32 index;
        int slot;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 2}, Case{-1, 2}}) {
        VolumeViewingState s;
        s.updateCLUT(points(100), c.index);
        for (int slot = 0; slot < 3; ++slot) {
            const CLUTSlot& got = s.clutSlots()[slot];
            if (slot == c.slot) {
                EXPECT_EQ(got.x, (std::array<float, 4>{100, 110, 120, 130})) << c.index;
                EXPECT_EQ(got.y, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f})) << c.index;
            } else {
                EXPECT_EQ(got, CLUTSlot{}) << "index " << c.index << " touched slot " << slot;
            }
        }
    }
    VolumeViewingState s;
    s.updateCLUT({{1, 1}, {2, 1}, {3, 1}}, 0);
    EXPECT_EQ(s.clutSlots()[0], CLUTSlot{});
}

TEST(VolumeViewingStateTest, TheTwoSetsOfDefaults) {
    VolumeViewingState s = sampleState();
    EXPECT_EQ(s.wl(), 1300);
    EXPECT_EQ(s.ww(), 1600);
    EXPECT_EQ(s.uniforms().modelMatrix, Float4x4::identity());
    EXPECT_EQ(s.uniforms().projectionMatrix, Float4x4::identity());

    s.update({5, 6, 3, 2, 1});
    s.setZrot(0.3f);
    s.setClutmode(1);
    s.setXcept(0.5f);
    s.setZceptBtm(0.4f);
    s.updateCLUT(points(50), 1);
    const VolumeUniforms before = s.uniforms();

    s.resetForHandOver();
    EXPECT_EQ(s.zoom(), 0);
    EXPECT_EQ(s.xrot(), 0);
    EXPECT_EQ(s.yrot(), 0);
    EXPECT_EQ(s.zrot(), 0);
    EXPECT_EQ(s.clutmode(), 0);
    EXPECT_EQ(s.xcept(), 1);
    EXPECT_EQ(s.ycept(), 1);
    EXPECT_EQ(s.zcept(), 1);
    EXPECT_EQ(s.xceptBtm(), 0);
    EXPECT_EQ(s.yceptBtm(), 0);
    EXPECT_EQ(s.zceptBtm(), 0);
    EXPECT_EQ(s.wl(), 1300);
    EXPECT_EQ(s.ww(), 1700);
    EXPECT_EQ(s.clutSlots()[1].x[0], 50);  // the slots stay
    // The matrices stay until the next frame.
    EXPECT_EQ(std::memcmp(&s.uniforms(), &before, sizeof before), 0);
    EXPECT_TRUE(s.update({}));
    EXPECT_EQ(s.uniforms().cameraPosition.z, -2);
}

// Where a voxel appears in the picture: the middle of the volume in the middle at any turn,
// the two ends of a row mirrored about it and swapped by a half turn, nothing without a
// volume.
TEST(VolumeViewingStateTest, AVoxelIsFoundInThePictureWhereTheCubeDrawsIt) {
    VolumeViewingState s = sampleState();
    s.update({});
    const std::optional<QPointF> centre = s.deviceCoordinates({255.5, 255.5, 180});
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x(), 0, 1e-5);
    EXPECT_NEAR(centre->y(), 0, 1e-5);
    const std::optional<QPointF> first = s.deviceCoordinates({0, 255.5, 180});
    const std::optional<QPointF> last = s.deviceCoordinates({511, 255.5, 180});
    ASSERT_TRUE(first && last);
    EXPECT_NEAR(first->x(), -last->x(), 1e-5);
    EXPECT_GT(std::fabs(first->x()), 0.1);
    EXPECT_NEAR(first->y(), 0, 1e-5);

    s.setYrot(kStraightAngle);
    s.update({});
    const std::optional<QPointF> turned = s.deviceCoordinates({0, 255.5, 180});
    ASSERT_TRUE(turned);
    EXPECT_NEAR(turned->x(), last->x(), 1e-4) << "a half turn swaps the ends";

    EXPECT_FALSE(VolumeViewingState().deviceCoordinates({0, 0, 0})) << "no volume";
}

// Each standard view puts the eye on its side of the patient, head up (face up from above and
// below), with the patient's sides where a reader expects them: from the front the patient's
// left on the right of the picture, from the feet as an axial slice is read. The volume's own
// axes are turned into the patient's first: here its columns run to the patient's right and
// its rows to the front.
TEST(VolumeViewingStateTest, StandardViewsShowThePatientsSides) {
    using Axis = std::array<double, 3>;
    struct Case {
        StandardView view;
        Float3 eyeSide;             // patient direction of the eye from the centre
        Axis towardsRight, towardsUp;  // voxel offsets from the centre: patient directions
    };
    // Voxel steps: +column is the patient's right (-x), +row anterior (-y), +slice superior.
    const Axis left{-3, 0, 0}, right{3, 0, 0}, anterior{0, 3, 0}, posterior{0, -3, 0}, superior{0, 0, 3};
    const Case cases[] = {
        {StandardView::Anterior, {0, -1, 0}, left, superior},
        {StandardView::Posterior, {0, 1, 0}, right, superior},
        {StandardView::Left, {1, 0, 0}, posterior, superior},
        {StandardView::Right, {-1, 0, 0}, anterior, superior},
        {StandardView::Superior, {0, 0, 1}, right, anterior},
        {StandardView::Inferior, {0, 0, -1}, left, anterior},
    };
    for (const Case& c : cases) {
        VolumeViewingState s;
        s.setVolumeGeometry(10, 10, 10, 1, 1, 1);
        s.setDrawableSize({400, 400});
        s.setPatientAxes({Float3{-1, 0, 0}, Float3{0, -1, 0}, Float3{0, 0, 1}});
        s.showStandardView(c.view);
        s.update({});
        const Float4 eye = s.uniforms().cameraPosition;
        const float distance = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
        EXPECT_NEAR(eye.x / distance, c.eyeSide.x, 1e-5f) << int(c.view);
        EXPECT_NEAR(eye.y / distance, c.eyeSide.y, 1e-5f) << int(c.view);
        EXPECT_NEAR(eye.z / distance, c.eyeSide.z, 1e-5f) << int(c.view);
        const auto at = [&s](const Axis& offset) {
            return s.deviceCoordinates({4.5 + offset[0], 4.5 + offset[1], 4.5 + offset[2]}).value_or(QPointF(9, 9));
        };
        EXPECT_GT(at(c.towardsRight).x(), 0.1) << int(c.view) << ": the right of the picture";
        EXPECT_NEAR(at(c.towardsRight).y(), 0, 1e-4) << int(c.view);
        EXPECT_GT(at(c.towardsUp).y(), 0.1) << int(c.view) << ": the top of the picture";
        EXPECT_NEAR(at(c.towardsUp).x(), 0, 1e-4) << int(c.view);
    }
}

// At open and with each standard view the picture of the box where something shows spans
// 80 % of the view where it is tightest (the sample opened at 7 % of the view's area),
// whatever the view's shape; the user's zoom then goes on from there.
TEST(VolumeViewingStateTest, AFramedBoxSpansEightyPercentOfTheView) {
    struct Case {
        const char* name;
        std::array<std::uint64_t, 3> size;
        Float3 spacing;
        QSizeF view;
        StandardView side;
        std::array<Float3, 2> content{{{0, 0, 0}, {1, 1, 1}}};  // texture space
    };
    const Case cases[] = {
        {"the sample from the front, wide view", {512, 512, 361}, {0.5898f, 0.5898f, 0.5f}, {800, 600},
         StandardView::Anterior},
        {"the sample from above, tall view", {512, 512, 361}, {0.5898f, 0.5898f, 0.5f}, {400, 700},
         StandardView::Superior},
        {"a long thin volume from the left", {40, 40, 400}, {1, 1, 1}, {800, 600}, StandardView::Left},
        {"what shows in the middle", {100, 100, 100}, {1, 1, 1}, {600, 600}, StandardView::Anterior,
         {{{0.15f, 0.2f, 0.15f}, {0.85f, 0.8f, 0.85f}}}},
    };
    for (const Case& c : cases) {
        VolumeViewingState s;
        s.setVolumeGeometry(c.size[0], c.size[1], c.size[2], c.spacing.x, c.spacing.y, c.spacing.z);
        s.setDrawableSize(c.view);
        s.setContentBox(c.content[0], c.content[1]);
        s.showStandardView(c.side);
        s.update({});
        // A corner at texture coordinate t lies at voxel t * n - 0.5.
        const auto voxel = [&c](int axis, float t) { return double(t) * double(c.size[std::size_t(axis)]) - 0.5; };
        double extent = 0;
        for (int corner = 0; corner < 8; ++corner) {
            const std::optional<QPointF> p =
                s.deviceCoordinates({voxel(0, c.content[corner & 1].x), voxel(1, c.content[(corner >> 1) & 1].y),
                                     voxel(2, c.content[corner >> 2].z)});
            ASSERT_TRUE(p) << c.name;
            extent = std::max({extent, std::fabs(p->x()), std::fabs(p->y())});
        }
        EXPECT_NEAR(extent, 0.8, 0.005) << c.name;
        const float framed = s.zoom();
        s.update({0, 0, 1, 0, 0});
        EXPECT_NEAR(s.zoom(), framed + 0.1f, 1e-5f) << c.name << ": the wheel goes on from the framed zoom";
    }
}
