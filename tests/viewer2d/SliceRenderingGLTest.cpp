// Real OpenGL draws of small synthetic volumes through the slice renderer, read back as
// pixels: the grey level through the window, the orientation, the letterboxing, the
// inversion of MONOCHROME1 and rows of odd width.
#include "kit/gpu/GLDevice.h"
#include "viewer2d/QXMTKView2D.h"
#include "loading/SampleVolume.h"
#include "viewer2d/QXRenderer2D.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A single slice of signed 16-bit voxels; the spacing is in millimetres per voxel.
struct Volume {
    int width, height;
    std::vector<std::int16_t> voxels;  // one slice, x fastest
    float spacingX = 1, spacingY = 1;
};

class SliceView {
public:
    // The view is paused, so it draws only when a test asks for a frame on the real default
    // device.
    explicit SliceView(QSize size) : view_(nullptr, gpu::Device::systemDefault()), renderer_(view_) {
        view_.setPaused(true);
        view_.resize(size);
        view_.setDelegate(&renderer_);
    }
    // Clears the delegate in the destructor body, before renderer_ and then view_ are destroyed,
    // so the view never keeps a pointer to a destroyed renderer.
    ~SliceView() { view_.setDelegate(nullptr); }

    // Photometric 1 is the inverted MONOCHROME1 case; the colour test passes 0.
    void show(const Volume& v, qint64 wl, qint64 ww, int photometric = 2) {
        QXData record;
        record.setWidth(v.width);
        record.setHeight(v.height);
        record.setDepth(1);
        record.setCellspaceX(v.spacingX);
        record.setCellspaceY(v.spacingY);
        record.setCellspaceZ(1);
        record.setWl(static_cast<float>(wl));
        record.setWw(static_cast<float>(ww));
        // The byte count is the voxel count times 2, one int16 per voxel; the QByteArray takes a
        // copy of the bytes.
        record.setData(std::make_shared<const QByteArray>(reinterpret_cast<const char*>(v.voxels.data()),
                                                          static_cast<qsizetype>(v.voxels.size() * 2)));
        renderer_.setVolume(record);
        renderer_.setPhotointerpret(photometric);
    }
    QImage frame() { return view_.drawFrameOffscreen(); }
    QXMTKView2D& view() { return view_; }
    QXRenderer2D& renderer() { return renderer_; }

private:
    QXMTKView2D view_;
    QXRenderer2D renderer_;
};

int grey(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

// The expected grey of a value through a window: level - width/2 black, level + width/2 white.
int expectedGrey(double value, double level, double width) {
    // With level 50 and width 350, black is at -125 and white at 225, so a value of 100 gives 255
    // x 225 / 350 = 164; values outside the window clamp to 0 or 255.
    return static_cast<int>(std::lround(255.0 * std::clamp((value - (level - width / 2)) / width, 0.0, 1.0)));
}

}  // namespace

// The values include the int16 extremes, to check that they clamp rather than wrap.
TEST(SliceRenderingGLTest, KnownVoxelsThroughTheWindowWithTheFirstRowOnTop) {
    // 4 x 4 voxels in a 400 x 400 view: each voxel covers 100 x 100 pixels.
    const std::vector<std::int16_t> values{-1000, -75, 0,   40,  //
                                           50,    100, 200, 224, //
                                           225,   226, 400, 3000, //
                                           -32768, 32767, 49, 51};
    SliceView s({400, 400});
    s.show({4, 4, values}, 50, 350);
    const QImage image = s.frame();
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.size(), QSize(400, 400));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int v = values[y * 4 + x];
            // Each voxel's grey is sampled at the centre of its 100 x 100 block, within 1 level of
            // rounding.
            EXPECT_NEAR(grey(image, x * 100 + 50, y * 100 + 50), expectedGrey(v, 50, 350), 1)
                << "voxel (" << x << ", " << y << ") = " << v;
        }
}

TEST(SliceRenderingGLTest, SliceFitsTheViewUndistortedAndCentred) {
    struct Case {
        const char* what;
        QSize view;
        float spacingX, spacingY;
        QRect slice;  // where the slice must appear, in image pixels
    };
    // For example, a square slice in an 800 x 400 view scales to 400 x 400 and sits 200 pixels in
    // from the left.
    const Case cases[] = {
        {"wide view", {800, 400}, 1, 1, {200, 0, 400, 400}},
        {"tall view", {400, 800}, 1, 1, {0, 200, 400, 400}},
        {"slice twice as wide in millimetres", {400, 400}, 2, 1, {0, 100, 400, 200}},
        {"slice twice as tall in millimetres", {400, 400}, 1, 2, {100, 0, 200, 400}},
    };
    for (const Case& c : cases) {
        SliceView s(c.view);
        // Every voxel at the level: mid grey, distinct from the black around the slice.
        s.show({4, 4, std::vector<std::int16_t>(16, 50), c.spacingX, c.spacingY}, 50, 350);
        const QImage image = s.frame();
        ASSERT_FALSE(image.isNull()) << c.what;
        // Two-pixel margins either side of the edge let the slice border blend; pixels there are
        // not checked, and sampling every 7 pixels keeps the loop short.
        const QRect inner = c.slice.adjusted(2, 2, -2, -2);
        const QRect outer = c.slice.adjusted(-2, -2, 2, 2);
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) {
                if (inner.contains(x, y)) {
                    // A voxel at the level lands in mid-window: 255 / 2 = 127.5, which is about
                    // 128.
                    EXPECT_NEAR(grey(image, x, y), 128, 2) << c.what << " at " << x << "," << y;
                } else if (!outer.contains(x, y)) {
                    EXPECT_EQ(grey(image, x, y), 0) << c.what << " at " << x << "," << y;
                }
            }
    }
}

TEST(SliceRenderingGLTest, Monochrome1IsInverted) {
    SliceView s({200, 200});
    // -125 and 225 are the ends of the 50/350 window, so inversion must turn them into exactly 255
    // and 0.
    s.show({2, 1, {-125, 225}}, 50, 350, 1);
    const QImage image = s.frame();
    EXPECT_EQ(grey(image, 50, 100), 255);
    EXPECT_EQ(grey(image, 150, 100), 0);
}

TEST(SliceRenderingGLTest, RowsOfOddWidthAreNotSheared) {
    // Three voxels per row: rows of 6 bytes, not a multiple of 4.
    const std::vector<std::int16_t> values{0, 100, 200, 300, 0, 100, 200, 300, 0};
    SliceView s({300, 300});
    // Level 150 and width 300 put 0 at black and 300 at white, so each of the four values gets a
    // distinct grey.
    s.show({3, 3, values}, 150, 300);
    const QImage image = s.frame();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_NEAR(grey(image, x * 100 + 50, y * 100 + 50), expectedGrey(values[y * 3 + x], 150, 300), 1)
                << x << "," << y;
}

TEST(SliceRenderingGLTest, WidthBelowOneThresholdsAtTheLevel) {
    // At width 0 or below, a value under the level is black and a value at the level is white.
    for (const qint64 width : {0, -20}) {
        SliceView s({200, 200});
        s.show({2, 1, {49, 50}}, 50, width);
        const QImage image = s.frame();
        EXPECT_EQ(grey(image, 50, 100), 0) << width;
        EXPECT_EQ(grey(image, 150, 100), 255) << width;
    }
}

TEST(SliceRenderingGLTest, ShortBufferDrawsAnEmptyFrame) {
    SliceView s({200, 200});
    // A 4 x 4 slice needs 16 voxels; 15 leaves the buffer one voxel short, and the frame must
    // still come back, all black.
    Volume v{4, 4, std::vector<std::int16_t>(15, 50)};
    s.show(v, 50, 350);
    const QImage image = s.frame();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(grey(image, 100, 100), 0);
}

TEST(SliceRenderingGLTest, AShownWindowDrawsTheSampleThroughItsOwnContext) {
    // The path a user sees: the view in a window, drawn by Qt, sharing the device's objects.
    QMainWindow window;
    // The window owns the view as its parent; the renderer lives on the stack and the delegate is
    // cleared before the renderer goes.
    auto* view = new QXMTKView2D(&window, gpu::Device::systemDefault());
    window.setCentralWidget(view);
    QXRenderer2D renderer(*view);
    const VolumeLoad sample = loadSampleVolume();
    ASSERT_FALSE(sample.refused());
    renderer.setVolume(*sample.volume);
    view->setDelegate(&renderer);
    view->setPaused(true);
    window.resize(512, 512);
    window.show();
    // Grabs what Qt drew for the shown widget, not an offscreen frame.
    const QImage image = view->grabFramebuffer();
    view->setDelegate(nullptr);
    ASSERT_FALSE(image.isNull());
    // Slice 0 of the phantom: air in the corner, bone (white at 50/350) around the brain.
    EXPECT_EQ(grey(image, 5, 5), 0);
    // Counts pure-white pixels along the middle row; bone is white at this window.
    int white = 0;
    for (int x = 0; x < image.width(); ++x)
        white += grey(image, x, image.height() / 2) == 255;
    EXPECT_GT(white, 10) << "the skull crosses the middle row";
}

TEST(SliceRenderingGLTest, ColourSlicesShowTheirColoursFromFourBytesPerPixel) {
    // Two slices of 2 x 1 pixels, each pixel blue, green, red, 255.
    const std::vector<std::uint8_t> bgra{10, 20, 200, 255, 0, 255, 0, 255,  //
                                         200, 0, 0, 255, 1, 2, 3, 255};
    SliceView s({200, 200});
    QXData record;
    record.setWidth(2);
    record.setHeight(1);
    record.setDepth(2);
    record.setCellspaceX(1);
    record.setCellspaceY(2);
    record.setCellspaceZ(1);
    record.setData(std::make_shared<const QByteArray>(reinterpret_cast<const char*>(bgra.data()),
                                                      static_cast<qsizetype>(bgra.size())));
    s.renderer().setVolume(record);
    s.renderer().setPhotointerpret(0);
    QImage image = s.frame();
    // Bytes 10, 20, 200 read as blue, green, red give rgb(200, 20, 10); the alpha byte is masked
    // off before comparing.
    EXPECT_EQ(image.pixel(50, 100) & 0xFFFFFF, qRgb(200, 20, 10) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(150, 100) & 0xFFFFFF, qRgb(0, 255, 0) & 0xFFFFFF);

    // The second slice starts four bytes per pixel further on, not two.
    s.renderer().setSelectedZ(1);
    image = s.frame();
    EXPECT_EQ(image.pixel(50, 100) & 0xFFFFFF, qRgb(0, 0, 200) & 0xFFFFFF);
    EXPECT_EQ(image.pixel(150, 100) & 0xFFFFFF, qRgb(3, 2, 1) & 0xFFFFFF);
}

// Unlike the other tests, the view is not paused, so its frame clock draws by itself.
TEST(SliceRenderingGLTest, TheClockDrawsADragOnScreen) {
    QMainWindow window;
    auto* view = new QXMTKView2D(&window, gpu::Device::systemDefault());
    window.setCentralWidget(view);
    QXRenderer2D renderer(*view);
    const VolumeLoad sample = loadSampleVolume();
    ASSERT_FALSE(sample.refused());
    renderer.setVolume(*sample.volume);
    view->setDelegate(&renderer);
    window.resize(256, 256);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    // Reads the window back from the screen, so only frames the clock actually presented can show
    // a change.
    const auto screen = [&] { return window.screen()->grabWindow(window.winId()).toImage(); };
    // Gives the clock time to present its first frames before the reference picture is taken.
    QTest::qWait(300);
    const QImage before = screen();
    int white = 0;
    for (int x = 0; x < before.width(); ++x)
        white += grey(before, x, before.height() / 2) == 255;
    EXPECT_GT(white, 5) << "the skull is on screen";

    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        // The left button is held on every event, so the move counts as a drag.
        QMouseEvent e(type, at, view->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
    };
    send(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    // Dragging down 200 points lowers the level by 200: the sample's 50 becomes -150.
    send(QEvent::MouseMove, {100, 300}, Qt::LeftButton);  // level down 200: brighter
    ASSERT_TRUE(QTest::qWaitFor([&] { return renderer.wl() == -150; }, 5000));
    // Waits up to five seconds for the screen to differ from the picture taken before the drag.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen() != before; }, 5000)) << "the clock drew the change";
    view->setDelegate(nullptr);
}
