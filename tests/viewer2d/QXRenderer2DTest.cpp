// The slice renderer's state, the input it takes once per frame, when it reports a new
// picture, and the binding table of one draw as the recording GPU backend saw it.
#include "kit/core/NotificationCenter.h"

#include "RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using Kind = gpu::RecordedCommand::Kind;

// Adds a volume builder and direct input calls to RecordingRenderer, whose renderer, view, device
// and frame() the tests use. setVolume wraps raw bytes as a QXData with window 50 and 350; drag
// and scroll call the view's kit::Event handlers, skipping Qt; update asks updateInMTKView whether
// a new picture must be shown. Tests change state through these calls, the renderer's setters and
// the "mode2dviewer" notification, advance with frame(), and then read the renderer's getters and
// the RecordingDevice's committed buffers, encoders, commands and textures. The mode is posted on
// the process-wide default NotificationCenter, so tests that post "1" post "0" again.
struct QXRenderer2DFixture : RecordingRenderer {
    void setVolume(int w, int h, int d, QByteArray bytes, float sx = 1, float sy = 1, float sz = 1) {
        QXData v;
        v.setWidth(w);
        v.setHeight(h);
        v.setDepth(d);
        v.setCellspaceX(sx);
        v.setCellspaceY(sy);
        v.setCellspaceZ(sz);
        // The same window as the sample volume, so expectations about the window hold for either
        // volume.
        v.setWl(50);
        v.setWw(350);
        v.setData(std::make_shared<const QByteArray>(std::move(bytes)));
        renderer.setVolume(v);
    }
    void drag(double dx, double dy) {
        kit::Event e;
        e.type = kit::Event::Type::LeftMouseDragged;
        e.deltaX = dx;
        e.deltaY = dy;
        view.mouseDragged(e);
    }
    // Here deltaY counts whole notches, not Qt's eighths; a positive notch moves toward slice 0.
    void scroll(double notches) {
        kit::Event e;
        e.type = kit::Event::Type::ScrollWheel;
        e.deltaY = notches;
        view.scrollWheel(e);
    }
    // True when updateInMTKView reports a new picture to show.
    bool update() { return renderer.updateInMTKView(view); }
};

void postMode(const char* mode) {
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QString::fromLatin1(mode));
}

// Reports a size mismatch, copies at most sizeof(T) bytes and zero-fills the rest, so a short
// buffer gives a defined value.
template <typename T>
T readAs(const QByteArray& bytes) {
    T value{};
    EXPECT_EQ(bytes.size(), static_cast<qsizetype>(sizeof(T)));
    std::memcpy(&value, bytes.constData(), std::min<std::size_t>(sizeof(T), bytes.size()));
    return value;
}

}  // namespace

TEST(QXRenderer2DTest, ANewRendererDrawsNothingUntilItIsGivenAVolume) {
    const auto device = std::make_shared<gpu::RecordingDevice>();
    QXMTKView2D view(nullptr, device);
    view.setPaused(true);
    view.resize(800, 600);
    QXRenderer2D renderer(view);
    view.setDelegate(&renderer);
    EXPECT_FALSE(renderer.data());
    // With no volume there is no slice to select; -1 is the maximum.
    EXPECT_EQ(renderer.selectedZMax(), -1);
    gpu::RenderPassDescriptor pass;
    pass.size = QSize(800, 600);
    // With a real pass the frame commits an encoder, but there is no Draw command in it.
    view.drawFrame(&pass);
    for (const auto& command : device->committed().back().encoders.at(0).commands)
        EXPECT_NE(command.kind, Kind::Draw);
    view.setDelegate(nullptr);
}

TEST(QXRenderer2DTest, TheSampleVolumeShowsFromSliceZero) {
    QXRenderer2DFixture f;
    EXPECT_EQ(f.renderer.selectedZ(), 0);
    EXPECT_EQ(f.renderer.selectedZMax(), 360);
    EXPECT_EQ(f.renderer.wl(), 50);
    EXPECT_EQ(f.renderer.ww(), 350);
    EXPECT_EQ(f.renderer.photointerpret(), 2);
    // The renderer holds the volume's own buffer.
    EXPECT_EQ(f.renderer.data(), f.renderer.volume().data()) << "the buffer is shared, not copied";
    ASSERT_TRUE(f.renderer.data());
    EXPECT_EQ(f.renderer.data()->size(), 189267968);
    f.frame();
    const auto s = f.renderer.scale();
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 1.0f);
    EXPECT_NEAR(s[2], 0.84775f, 1e-5);
    EXPECT_FLOAT_EQ(s[3], 0.0f);
    // The viewport is the 800 x 600 size the fixture gives the view.
    EXPECT_EQ(f.renderer.viewportSize(), (std::array<std::uint32_t, 2>{800, 600}));
}

TEST(QXRenderer2DTest, NotchesMoveOneSliceEachAndStopAtTheEndsOfTheVolume) {
    struct Case {
        int from;
        std::vector<int> notches;   // summed by the view before each frame
        std::vector<int> expected;  // slice after each frame
    };
    // Each notch sum acts once per frame, and the slice is clamped to 0..360: from 358, -3 stops
    // at 360, and from 0, 400 stays at 0.
    const Case cases[] = {
        {3, {1, 1, 1, 1, 1}, {2, 1, 0, 0, 0}},
        {1, {3, 0}, {0, 0}},  // as three frames of one notch would end
        {358, {-1, -1, -1}, {359, 360, 360}},
        {358, {-3}, {360}},
        {5, {0, 0}, {5, 5}},
        {5, {-2, 2}, {7, 5}},
        {0, {400}, {0}},
    };
    for (const Case& c : cases) {
        QXRenderer2DFixture f;
        f.renderer.setSelectedZ(c.from);
        std::vector<int> seen;
        for (const int n : c.notches) {
            f.scroll(n);
            f.frame();
            seen.push_back(f.renderer.selectedZ());
        }
        EXPECT_EQ(seen, c.expected) << "from " << c.from;
    }
}

TEST(QXRenderer2DTest, InputActsOnceOnTheFrameThatTakesItAndNotifies) {
    QXRenderer2DFixture f;
    int wwNotes = 0, wlNotes = 0, zNotes = 0;
    // The first frame's window notifications come before the connections, so they are not counted.
    f.frame();  // the first frame tells the observers the window
    QObject::connect(&f.renderer, &QXRenderer2D::wwChanged, [&] { ++wwNotes; });
    QObject::connect(&f.renderer, &QXRenderer2D::wlChanged, [&] { ++wlNotes; });
    QObject::connect(&f.renderer, &QXRenderer2D::selectedZChanged, [&] { ++zNotes; });
    f.drag(5, 5);
    f.drag(0, 2);
    for (int i = 0; i < 10; ++i)
        f.frame();
    // Drags (5, 5) and (0, 2) give width 350 + 5 = 355 and level 50 - 7 = 43, set once over ten
    // frames.
    EXPECT_EQ(f.renderer.ww(), 355);
    EXPECT_EQ(f.renderer.wl(), 43);
    EXPECT_EQ(wwNotes, 1);
    EXPECT_EQ(wlNotes, 1);
    EXPECT_EQ(zNotes, 0) << "no scroll, no slice change";
    // wlww packs level first, then width.
    EXPECT_EQ(f.renderer.wlww(), (std::array<std::int32_t, 2>{43, 355}));
}

TEST(QXRenderer2DTest, MeasuringModeFreezesWindowAndSliceAndDropsItsInput) {
    QXRenderer2DFixture f;
    f.frame();
    int notes = 0;
    QObject::connect(&f.renderer, &QXRenderer2D::wwChanged, [&] { ++notes; });
    QObject::connect(&f.renderer, &QXRenderer2D::wlChanged, [&] { ++notes; });
    QObject::connect(&f.renderer, &QXRenderer2D::selectedZChanged, [&] { ++notes; });
    f.renderer.setSelectedZ(10);
    // The count is reset after setSelectedZ so that only changes made while measuring are counted.
    notes = 0;
    postMode("1");
    // Mode 1 is the measuring mode; while it is on, drags and notches are taken and dropped.
    EXPECT_EQ(f.renderer.mode2dviewer(), 1);
    f.drag(7, -3);
    f.scroll(2);
    for (int i = 0; i < 3; ++i)
        f.frame();
    EXPECT_EQ(f.renderer.ww(), 350);
    EXPECT_EQ(f.renderer.wl(), 50);
    EXPECT_EQ(f.renderer.selectedZ(), 10);
    EXPECT_EQ(notes, 0) << "no setter runs while measuring";

    postMode("0");
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 350) << "a measuring drag does not act later";
    EXPECT_EQ(f.renderer.selectedZ(), 10);
    // Back in mode 0, drag (7, -3) gives width 357 and level 53, and 2 notches take slice 10 to 8.
    f.drag(7, -3);
    f.scroll(2);
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 357);
    EXPECT_EQ(f.renderer.wl(), 53);
    EXPECT_EQ(f.renderer.selectedZ(), 8);
}

TEST(QXRenderer2DTest, AnUpdateReportsANewPictureOnlyWhenSomethingShownChanged) {
    struct Case {
        const char* what;
        std::function<void(QXRenderer2DFixture&)> act;
        bool changed;
    };
    // A drag of 0.6 truncates to nothing, and a notch at slice 0 is clamped away, so neither
    // reports a change; a press only clears the sums.
    const Case cases[] = {
        {"nothing", [](QXRenderer2DFixture&) {}, false},
        {"a drag", [](QXRenderer2DFixture& f) { f.drag(0, 1); }, true},
        {"a drag below one point", [](QXRenderer2DFixture& f) { f.drag(0.6, -0.6); }, false},
        {"a notch", [](QXRenderer2DFixture& f) { f.scroll(-1); }, true},
        {"a notch past the first slice", [](QXRenderer2DFixture& f) { f.scroll(1); }, false},
        {"a press", [](QXRenderer2DFixture& f) { f.view.mouseDown({}); }, false},
        {"the window width", [](QXRenderer2DFixture& f) { f.renderer.setWw(20); }, true},
        {"the window level", [](QXRenderer2DFixture& f) { f.renderer.setWl(20); }, true},
        {"the slice", [](QXRenderer2DFixture& f) { f.renderer.setSelectedZ(3); }, true},
        {"the photometric code", [](QXRenderer2DFixture& f) { f.renderer.setPhotointerpret(1); }, true},
        {"a volume", [](QXRenderer2DFixture& f) { f.setVolume(2, 2, 2, QByteArray(16, '\0')); }, true},
        {"the mode", [](QXRenderer2DFixture&) { postMode("1"); }, true},
    };
    for (const Case& c : cases) {
        QXRenderer2DFixture f;
        // The first update always reports, since nothing has been shown yet.
        EXPECT_TRUE(f.update()) << "the first picture";
        EXPECT_FALSE(f.update());
        c.act(f);
        EXPECT_EQ(f.update(), c.changed) << c.what;
        EXPECT_FALSE(f.update()) << c.what << ": reported once";
        // Mode 1 would stay on the shared notification center for the next case.
        postMode("0");
    }
}

TEST(QXRenderer2DTest, TheSliceIsUploadedOnlyWhenItOrTheVolumeChanged) {
    QXRenderer2DFixture f;
    f.frame();
    f.frame();
    const auto texture = f.device->lastTexture();
    ASSERT_TRUE(texture);
    // Two frames of the same slice upload the texture once.
    EXPECT_EQ(texture->uploadCount(), 1);
    f.drag(10, 0);
    f.frame();
    // The window is passed as inline bytes with the draw, so changing it needs no upload.
    EXPECT_EQ(texture->uploadCount(), 1) << "the window goes with the draw";
    f.scroll(-1);
    f.frame();
    f.frame();
    // A new slice uploads once, however many frames follow.
    EXPECT_EQ(texture->uploadCount(), 2);
    f.renderer.setPhotointerpret(1);
    f.frame();
    EXPECT_EQ(texture->uploadCount(), 3);
    // Six frames, six commits: a frame draws whether or not anything changed.
    EXPECT_EQ(f.device->committed().size(), 6u) << "stepped frames draw every time";
}

TEST(QXRenderer2DTest, OneDrawBindsTheTableOfTheSliceRenderer) {
    QXRenderer2DFixture f;
    f.frame();
    const auto& buffers = f.device->committed();
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_EQ(buffers[0].label, "MyCommand");
    EXPECT_TRUE(buffers[0].presented);
    ASSERT_EQ(buffers[0].encoders.size(), 1u);
    const auto& encoder = buffers[0].encoders[0];
    EXPECT_EQ(encoder.label, "MyRenderEncoder");

    std::vector<Kind> kinds;
    for (const auto& c : encoder.commands)
        kinds.push_back(c.kind);
    // One draw: viewport, pipeline, the quad, five blocks of inline bytes, the slice texture, then
    // six vertices.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Viewport, Kind::Pipeline, Kind::VertexBuffer, Kind::VertexBytes,
                                        Kind::VertexBytes, Kind::VertexBytes, Kind::VertexBytes, Kind::VertexBytes,
                                        Kind::FragmentTexture, Kind::Draw, Kind::EndEncoding}));
    const auto& cmd = encoder.commands;
    EXPECT_EQ(cmd[0].viewport, (gpu::Viewport{0, 0, 800, 600, 0, 1}));

    EXPECT_EQ(cmd[2].index, 0);
    EXPECT_EQ(cmd[2].offset, 0u);
    // Six vertices of four floats at 4 bytes each is 96 bytes.
    ASSERT_EQ(cmd[2].bytes.size(), 96);
    EXPECT_EQ(std::memcmp(cmd[2].bytes.constData(), QXRenderer2D::kQuad.data(), 96), 0);
    const float* quad = reinterpret_cast<const float*>(cmd[2].bytes.constData());
    // Floats 8 to 11 are the third vertex.
    EXPECT_EQ((std::array<float, 4>{quad[8], quad[9], quad[10], quad[11]}), (std::array<float, 4>{-512, 512, 0, 0}))
        << "vertex 2 is the top left, texture origin";

    struct Inline {
        int index;
        std::size_t length;
    };
    // Index 1 is the viewport size, index 2 the level and width, index 5 the photometric code,
    // index 6 the placement; index 4's contents are not checked.
    const Inline expected[] = {{1, 8}, {2, 8}, {4, 16}, {5, 4}, {6, 16}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cmd[3 + i].index, expected[i].index);
        EXPECT_EQ(static_cast<std::size_t>(cmd[3 + i].bytes.size()), expected[i].length);
    }
    EXPECT_EQ((readAs<std::array<std::uint32_t, 2>>(cmd[3].bytes)), (std::array<std::uint32_t, 2>{800, 600}));
    EXPECT_EQ((readAs<std::array<std::int32_t, 2>>(cmd[4].bytes)), (std::array<std::int32_t, 2>{50, 350}));
    EXPECT_EQ(readAs<std::int32_t>(cmd[6].bytes), 2);
    EXPECT_EQ((readAs<std::array<float, 4>>(cmd[7].bytes)), (std::array<float, 4>{1, 0, 0, 0})) << "fitted, not moved";
    EXPECT_EQ(cmd[8].index, 0);
    // Six vertices as triangles draw the quad as two triangles.
    EXPECT_EQ(cmd[9].primitive, gpu::PrimitiveType::Triangle);
    EXPECT_EQ(cmd[9].vertexStart, 0);
    EXPECT_EQ(cmd[9].vertexCount, 6);

    const auto texture = f.device->lastTexture();
    ASSERT_TRUE(texture);
    // The texture bound at fragment index 0 is the one the device created last.
    EXPECT_EQ(static_cast<const void*>(static_cast<gpu::Texture*>(texture.get())), cmd[8].object);
}

TEST(QXRenderer2DTest, TextureHoldsTheSelectedSlice) {
    QXRenderer2DFixture f;
    // 3 x 2 x 4 voxels of 2 bytes each; every voxel is different, so the wrong slice would not
    // match.
    QByteArray bytes(3 * 2 * 4 * 2, '\0');
    auto* v = reinterpret_cast<std::int16_t*>(bytes.data());
    for (int i = 0; i < 3 * 2 * 4; ++i)
        v[i] = static_cast<std::int16_t>(i * 100 - 1000);
    f.setVolume(3, 2, 4, bytes);
    f.renderer.setSelectedZ(2);
    f.frame();
    const auto texture = f.device->lastTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 3u);
    EXPECT_EQ(texture->height(), 2u);
    // Slice 2 starts at 2 * 3 * 2 * 2 = 24 bytes and is 3 * 2 * 2 = 12 bytes long.
    EXPECT_EQ(texture->contents(), bytes.mid(2 * 3 * 2 * 2, 3 * 2 * 2));
}

TEST(QXRenderer2DTest, NothingIsDrawnFromAVolumeThatIsMissingOrTooShort) {
    struct Case {
        const char* what;
        int w, h, d;
        qsizetype bytes;
        int selectedZ;
    };
    // A 4 x 4 x 3 volume needs 96 bytes; each case breaks that, or the slice range, in one way;
    // 2^30 cubed does not fit in 64 bits.
    const Case cases[] = {
        {"buffer one byte short", 4, 4, 3, 4 * 4 * 3 * 2 - 1, 0},
        {"empty buffer", 4, 4, 3, 0, 0},
        {"slice past the end", 4, 4, 3, 4 * 4 * 3 * 2, 3},
        {"negative slice", 4, 4, 3, 4 * 4 * 3 * 2, -1},
        {"sizes that overflow", 1 << 30, 1 << 30, 1 << 30, 16, 0},
    };
    for (const Case& c : cases) {
        QXRenderer2DFixture f;
        f.setVolume(c.w, c.h, c.d, QByteArray(c.bytes, '\0'));
        f.renderer.setSelectedZ(c.selectedZ);
        f.frame();
        const auto& encoder = f.device->committed().back().encoders.at(0);
        for (const auto& command : encoder.commands)
            EXPECT_NE(command.kind, Kind::Draw) << c.what;
    }
}

TEST(QXRenderer2DTest, HiddenViewCommitsAnEmptyFrameAndKeepsUpdatingState) {
    QXRenderer2DFixture f;
    f.drag(3, 0);
    // With no pass, the frame commits one buffer with no encoders, but the drag is still applied:
    // 350 + 3 = 353.
    f.view.drawFrame(nullptr);
    ASSERT_EQ(f.device->committed().size(), 1u);
    EXPECT_TRUE(f.device->committed()[0].encoders.empty());
    EXPECT_EQ(f.renderer.ww(), 353);
}
