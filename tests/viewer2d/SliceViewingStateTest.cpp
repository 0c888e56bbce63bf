// The slice renderer's per-frame arithmetic without a GPU: the input folded into window,
// slice and placement, what observers hear of, and the values each draw sends.
#include "viewer2d/SliceViewingState.h"

#include <gtest/gtest.h>

namespace {

// Voxels are zero bytes, w * h * d * 2 of them, with a fixed window of 40/400.
QXData volume(std::uint64_t w, std::uint64_t h, std::uint64_t d, float sx, float sy, float sz) {
    QXData v;
    v.setWidth(w);
    v.setHeight(h);
    v.setDepth(d);
    v.setCellspaceX(sx);
    v.setCellspaceY(sy);
    v.setCellspaceZ(sz);
    v.setWl(40);
    v.setWw(400);
    v.setData(std::make_shared<const QByteArray>(static_cast<qsizetype>(w * h * d * 2), '\0'));
    return v;
}

// The view size passed to every update.
const QSizeF kView(400, 300);

}  // namespace

TEST(SliceViewingStateTest, InputFoldsIntoWindowSliceAndPlacement) {
    struct Case {
        const char* what;
        int mode;
        ViewInput2D input;
        qint64 wl, ww;
        int z;
        double zoom;
        SliceViewingState::Changes changes;  // after the first update, which announces
    };
    const Case cases[] = {
        {"nothing", 0, {}, 40, 400, 5, 1, {}},
        {"a drag right and down", 0, {.deltaX = 7, .deltaY = 3}, 37, 407, 5, 1, {.window = true}},
        {"two notches toward 0", 0, {.swipeZ = 2}, 40, 400, 3, 1, {.slice = true}},
        {"notches past the last slice", 0, {.swipeZ = -40}, 40, 400, 9, 1, {.slice = true}},
        {"four zoom notches double", 0, {.zoomNotches = 4, .zoomAt = {200, 150}}, 40, 400, 5, 2, {.placement = true}},
        {"measuring keeps window and slice", 1, {.deltaX = 7, .swipeZ = 2}, 40, 400, 5, 1, {}},
        {"measuring still zooms", 1, {.zoomNotches = 4, .zoomAt = {200, 150}}, 40, 400, 5, 2, {.placement = true}},
        {"the crosshair tool's drag places the point, not the window", 2, {.deltaX = 7, .deltaY = 3}, 40, 400, 5, 1, {}},
        {"the crosshair tool still scrolls the slices", 2, {.swipeZ = 2}, 40, 400, 3, 1, {.slice = true}},
    };
    for (const Case& c : cases) {
        SliceViewingState s;
        s.setVolume(volume(4, 3, 10, 1, 1, 1), 2);
        // The first update consumes the announcement of the new volume, so each case's changes
        // come from its own input alone.
        s.update({}, kView);
        s.setSelectedZ(5);
        s.setMode(c.mode);
        const SliceViewingState::Changes changes = s.update(c.input, kView);
        EXPECT_EQ(s.wl(), c.wl) << c.what;
        EXPECT_EQ(s.ww(), c.ww) << c.what;
        EXPECT_EQ(s.selectedZ(), c.z) << c.what;
        EXPECT_DOUBLE_EQ(s.placement().zoom(), c.zoom) << c.what;
        EXPECT_EQ(changes.window, c.changes.window) << c.what;
        EXPECT_EQ(changes.slice, c.changes.slice) << c.what;
        EXPECT_EQ(changes.placement, c.changes.placement) << c.what;
    }
}

TEST(SliceViewingStateTest, ObserversHearOfANewVolumeOnceInTheNormalMode) {
    SliceViewingState s;
    s.setVolume(volume(4, 3, 10, 1, 1, 1), 2);
    s.setMode(1);
    // While measuring (mode 1), the announcement is held back; it comes with the first update
    // after returning to mode 0, and only once.
    EXPECT_FALSE(s.update({}, kView).window) << "not while measuring";
    s.setMode(0);
    const SliceViewingState::Changes first = s.update({}, kView);
    EXPECT_TRUE(first.window);
    EXPECT_TRUE(first.slice);
    const SliceViewingState::Changes second = s.update({}, kView);
    EXPECT_FALSE(second.window);
    EXPECT_FALSE(second.slice);
    // The take functions read and clear their flags, so a second call returns false until
    // something changes again.
    EXPECT_TRUE(s.takePictureChanged());
    EXPECT_FALSE(s.takePictureChanged());
    EXPECT_TRUE(s.takeTextureStale());
    // A new level marks the picture changed, but the texture stays valid.
    s.setWl(10);
    EXPECT_TRUE(s.takePictureChanged());
    EXPECT_FALSE(s.takeTextureStale()) << "the window goes with the draw, not the texture";
}

TEST(SliceViewingStateTest, UniformsOfADraw) {
    struct Case {
        const char* what;
        QXData volume;
        int photometric;
        std::array<float, 4> scale;
    };
    // The scale is each axis's extent in millimetres relative to the largest: wide 200 x 100 at 1
    // mm gives y 0.5; square gives z = 0.5 x 512 / (0.5898 x 512), about 0.848; no volume gives
    // all zeros.
    const Case cases[] = {
        {"square", volume(512, 512, 361, 0.5898f, 0.5898f, 0.5f), 2, {1, 1, 0.5f * 512 / (0.5898f * 512), 0}},
        {"wide", volume(200, 100, 3, 1, 1, 2), 1, {1, 0.5f, 1, 0}},
        {"tall pixels", volume(100, 100, 3, 0.5f, 1, 1), 0, {0.5f, 1, 1, 0}},
        {"no volume", QXData(), 2, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SliceViewingState s;
        s.setVolume(c.volume, c.photometric);
        // Fractional drawable sizes are truncated: 800.7 x 600.2 becomes 800 x 600.
        s.setDrawableSize(QSizeF(800.7, 600.2));
        s.update({}, kView);
        s.update({.zoomNotches = 4, .zoomAt = {200, 150}, .panX = 20, .panY = 30}, kView);
        const SliceViewingState::Uniforms u = s.uniforms();
        EXPECT_EQ(u.viewportSize, (std::array<std::uint32_t, 2>{800, 600})) << c.what;
        EXPECT_EQ(u.wlww, (std::array<std::int32_t, 2>{static_cast<std::int32_t>(c.volume.wl()),
                                                       static_cast<std::int32_t>(c.volume.ww())}))
            << c.what;
        EXPECT_EQ(u.photointerpret, c.photometric) << c.what;
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(u.scale[i], c.scale[i]) << c.what << " " << i;
        // Zoom 2 about the centre, then 20 points right and 30 down: fractions of the half size.
        EXPECT_FLOAT_EQ(u.zoomPan[0], 2) << c.what;
        // The pan is a fraction of the half view: 20 / 200 = 0.1 right, and 30 down becomes -30 /
        // 150 = -0.2, the sign flipped for downward.
        EXPECT_FLOAT_EQ(u.zoomPan[1], 20.0f / 200) << c.what;
        EXPECT_FLOAT_EQ(u.zoomPan[2], -30.0f / 150) << c.what;
    }
}
