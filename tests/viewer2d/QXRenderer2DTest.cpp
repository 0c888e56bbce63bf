// The slice renderer's state and per-frame rules, and the binding table of one draw as the
// recording GPU backend saw it.
#include "kit/NotificationCenter.h"

#include "RecordingRenderer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Kind = gpu::RecordedCommand::Kind;

struct Fixture : RecordingRenderer {
    void setVolume(int w, int h, int d, QByteArray bytes, float sx = 1, float sy = 1, float sz = 1) {
        QXData v;
        v.setWidth(w);
        v.setHeight(h);
        v.setDepth(d);
        v.setCellspaceX(sx);
        v.setCellspaceY(sy);
        v.setCellspaceZ(sz);
        v.setWl(50);
        v.setWw(350);
        v.setData(std::make_shared<const QByteArray>(std::move(bytes)));
        renderer.setVolume(v);
    }
};

template <typename T>
T readAs(const QByteArray& bytes) {
    T value{};
    EXPECT_EQ(bytes.size(), static_cast<qsizetype>(sizeof(T)));
    std::memcpy(&value, bytes.constData(), std::min<std::size_t>(sizeof(T), bytes.size()));
    return value;
}

}  // namespace

TEST(QXRenderer2DTest, StartsOnSliceZeroOfTheSampleVolume) {
    Fixture f;
    EXPECT_EQ(f.renderer.selectedZ(), 0);
    EXPECT_EQ(f.renderer.selectedZMax(), 360);
    EXPECT_EQ(f.renderer.wl(), 50);
    EXPECT_EQ(f.renderer.ww(), 350);
    EXPECT_EQ(f.renderer.photointerpret(), 2);
    ASSERT_TRUE(f.renderer.qxdata());
    EXPECT_EQ(f.renderer.data(), f.renderer.qxdata()->data()) << "the buffer is shared, not copied";
    ASSERT_TRUE(f.renderer.data());
    EXPECT_EQ(f.renderer.data()->size(), 189267968);
    f.frame();
    const auto s = f.renderer.scale();
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 1.0f);
    EXPECT_NEAR(s[2], 0.84775f, 1e-5);
    EXPECT_FLOAT_EQ(s[3], 0.0f);
    EXPECT_EQ(f.renderer.viewportSize(), (std::array<std::uint32_t, 2>{800, 600}));
}

TEST(QXRenderer2DTest, ScrollStepsThatWouldLeaveTheVolumeAreDroppedWhole) {
    struct Case {
        int from;
        int swipe;
        std::vector<int> expected;  // slice after each frame
    };
    const Case cases[] = {
        {3, 1, {2, 1, 0, 0, 0}},
        {1, 3, {1, 1}},
        {358, -1, {359, 360, 360}},
        {358, -3, {358}},
        {5, 0, {5, 5}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.renderer.setSelectedZ(c.from);
        // Held amounts act on every frame, as a trackpad's do until it ends its gesture.
        f.view.scrollWheel([&] {
            kit::Event e;
            e.type = kit::Event::Type::ScrollWheel;
            e.deltaY = c.swipe;
            return e;
        }());
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            f.frame();
            seen.push_back(f.renderer.selectedZ());
        }
        EXPECT_EQ(seen, c.expected) << "from " << c.from << " swipe " << c.swipe;
    }
}

TEST(QXRenderer2DTest, HeldDragChangesTheWindowOnEveryFrameAndNotifies) {
    Fixture f;
    int wwNotes = 0, wlNotes = 0, zNotes = 0;
    QObject::connect(&f.renderer, &QXRenderer2D::wwChanged, [&] { ++wwNotes; });
    QObject::connect(&f.renderer, &QXRenderer2D::wlChanged, [&] { ++wlNotes; });
    QObject::connect(&f.renderer, &QXRenderer2D::selectedZChanged, [&] { ++zNotes; });
    f.view.setDeltaX(5);
    f.view.setDeltaY(5);
    for (int i = 0; i < 10; ++i)
        f.frame();
    EXPECT_EQ(f.renderer.ww(), 400);
    EXPECT_EQ(f.renderer.wl(), 0);
    EXPECT_EQ(wwNotes, 10);
    EXPECT_EQ(wlNotes, 10);
    EXPECT_EQ(zNotes, 10) << "the slice setter runs on every frame, also for a step of 0";
    EXPECT_EQ(f.renderer.wlww(), (std::array<std::int32_t, 2>{0, 400}));
}

TEST(QXRenderer2DTest, MeasuringModeFreezesWindowAndSlice) {
    Fixture f;
    int notes = 0;
    QObject::connect(&f.renderer, &QXRenderer2D::wwChanged, [&] { ++notes; });
    QObject::connect(&f.renderer, &QXRenderer2D::wlChanged, [&] { ++notes; });
    QObject::connect(&f.renderer, &QXRenderer2D::selectedZChanged, [&] { ++notes; });
    f.renderer.setSelectedZ(10);
    notes = 0;
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QStringLiteral("1"));
    EXPECT_EQ(f.renderer.mode2dviewer(), 1);
    f.view.setDeltaX(7);
    f.view.setDeltaY(-3);
    kit::Event scroll;
    scroll.type = kit::Event::Type::ScrollWheel;
    scroll.deltaY = 2;
    f.view.scrollWheel(scroll);
    for (int i = 0; i < 3; ++i)
        f.frame();
    EXPECT_EQ(f.renderer.ww(), 350);
    EXPECT_EQ(f.renderer.wl(), 50);
    EXPECT_EQ(f.renderer.selectedZ(), 10);
    EXPECT_EQ(notes, 0) << "no setter runs while measuring";

    kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), nullptr, QStringLiteral("0"));
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 357);
    EXPECT_EQ(f.renderer.wl(), 53);
    EXPECT_EQ(f.renderer.selectedZ(), 8);
}

TEST(QXRenderer2DTest, OneDrawBindsTheTableOfTheSliceRenderer) {
    Fixture f;
    f.renderer.setSelectedZ(7);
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
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Viewport, Kind::Pipeline, Kind::VertexBuffer, Kind::VertexBytes,
                                        Kind::VertexBytes, Kind::VertexBytes, Kind::VertexBytes, Kind::VertexBytes,
                                        Kind::FragmentTexture, Kind::Draw, Kind::EndEncoding}));
    const auto& cmd = encoder.commands;
    EXPECT_EQ(cmd[0].viewport, (gpu::Viewport{0, 0, 800, 600, 0, 1}));

    EXPECT_EQ(cmd[2].index, 0);
    EXPECT_EQ(cmd[2].offset, 0u);
    ASSERT_EQ(cmd[2].bytes.size(), 96);
    EXPECT_EQ(std::memcmp(cmd[2].bytes.constData(), QXRenderer2D::kQuad.data(), 96), 0);
    const float* quad = reinterpret_cast<const float*>(cmd[2].bytes.constData());
    EXPECT_EQ((std::array<float, 4>{quad[8], quad[9], quad[10], quad[11]}), (std::array<float, 4>{-512, 512, 0, 0}))
        << "vertex 2 is the top left, texture origin";

    struct Inline {
        int index;
        std::size_t length;
    };
    const Inline expected[] = {{1, 8}, {2, 8}, {3, 4}, {4, 16}, {5, 4}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cmd[3 + i].index, expected[i].index);
        EXPECT_EQ(static_cast<std::size_t>(cmd[3 + i].bytes.size()), expected[i].length);
    }
    EXPECT_EQ((readAs<std::array<std::uint32_t, 2>>(cmd[3].bytes)), (std::array<std::uint32_t, 2>{800, 600}));
    EXPECT_EQ((readAs<std::array<std::int32_t, 2>>(cmd[4].bytes)), (std::array<std::int32_t, 2>{50, 350}));
    EXPECT_EQ(readAs<std::int32_t>(cmd[5].bytes), 7);
    EXPECT_EQ(readAs<std::int32_t>(cmd[7].bytes), 2);
    EXPECT_EQ(cmd[8].index, 0);
    EXPECT_EQ(cmd[9].primitive, gpu::PrimitiveType::Triangle);
    EXPECT_EQ(cmd[9].vertexStart, 0);
    EXPECT_EQ(cmd[9].vertexCount, 6);

    const auto texture = f.device->lastTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(static_cast<const void*>(static_cast<gpu::Texture*>(texture.get())), cmd[8].object);
}

TEST(QXRenderer2DTest, TextureHoldsTheSelectedSlice) {
    Fixture f;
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
    EXPECT_EQ(texture->contents(), bytes.mid(2 * 3 * 2 * 2, 3 * 2 * 2));
}

TEST(QXRenderer2DTest, NothingIsDrawnFromAVolumeThatIsMissingOrTooShort) {
    struct Case {
        const char* what;
        int w, h, d;
        qsizetype bytes;
        int selectedZ;
    };
    const Case cases[] = {
        {"buffer one byte short", 4, 4, 3, 4 * 4 * 3 * 2 - 1, 0},
        {"empty buffer", 4, 4, 3, 0, 0},
        {"slice past the end", 4, 4, 3, 4 * 4 * 3 * 2, 3},
        {"negative slice", 4, 4, 3, 4 * 4 * 3 * 2, -1},
        {"sizes that overflow", 1 << 30, 1 << 30, 1 << 30, 16, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.setVolume(c.w, c.h, c.d, QByteArray(c.bytes, '\0'));
        f.renderer.setSelectedZ(c.selectedZ);
        f.frame();
        const auto& encoder = f.device->committed().back().encoders.at(0);
        for (const auto& command : encoder.commands)
            EXPECT_NE(command.kind, Kind::Draw) << c.what;
    }
}

TEST(QXRenderer2DTest, HiddenViewCommitsAnEmptyFrameAndKeepsUpdatingState) {
    Fixture f;
    f.view.setDeltaX(3);
    f.view.drawFrame(nullptr);
    ASSERT_EQ(f.device->committed().size(), 1u);
    EXPECT_TRUE(f.device->committed()[0].encoders.empty());
    EXPECT_EQ(f.renderer.ww(), 353);
}
