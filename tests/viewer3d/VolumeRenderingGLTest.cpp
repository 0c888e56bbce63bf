// Real OpenGL draws of small synthetic volumes through the volume renderer, read back and
// compared with the CPU reference ray caster of the same rules, and with the geometry
// they must show: a centred square, a clipped half, a mirror image, the view from inside.
#include "ReferenceRayCaster.h"

#include "clut/CLUTOpacityModel.h"
#include "clut/CurveFile.h"
#include "clut/CurveLibrary.h"
#include "kit/gpu/GLDevice.h"
#include "viewer3d/ApplyCurveFile.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace {

using Quality = QXRenderer3D::Quality;

// The editor's three preset curves as the hand-over exports them.
const CLUTSlot kRed{{50, 85, 395, 532}, {0.618f, 0.868f, 0.766f, 0.443f}};
const CLUTSlot kGreen{{50, 214, 390, 532}, {0.41f, 0.748f, 0.58f, 0.571f}};
const CLUTSlot kBlue{{50, 130, 232, 532}, {0.157f, 0.371f, 0.5f, 0.713f}};

QList<QPointF> points(const CLUTSlot& s) {
    QList<QPointF> p;
    for (int i = 0; i < 4; ++i)
        p.append({s.x[i], s.y[i]});
    return p;
}

ReferenceVolume makeVolume(std::uint32_t n, const std::function<std::int16_t(int, int, int)>& value,
                           std::array<float, 3> spacing = {1, 1, 1}) {
    ReferenceVolume v{n, n, n, spacing, std::vector<std::int16_t>(std::size_t{n} * n * n)};
    for (std::uint32_t z = 0; z < n; ++z)
        for (std::uint32_t y = 0; y < n; ++y)
            for (std::uint32_t x = 0; x < n; ++x)
                v.voxels[(std::size_t{z} * n + y) * n + x] = value(int(x), int(y), int(z));
    return v;
}

// 1 inside the half-open box, 0 outside.
bool inside(int x, int y, int z, std::array<int, 6> box) {
    return x >= box[0] && x < box[1] && y >= box[2] && y < box[3] && z >= box[4] && z < box[5];
}

class VolumeView {
public:
    explicit VolumeView(QSize size) : view_(nullptr, gpu::Device::systemDefault()), renderer_(view_) {
        view_.setPaused(true);
        view_.resize(size);
        view_.setDelegate(&renderer_);
        renderer_.setQualityOverride(Quality::Full);
        for (int slot = 0; slot < 3; ++slot)
            renderer_.updateCLUT(points(std::array{kRed, kGreen, kBlue}[slot]), slot);
    }
    ~VolumeView() { view_.setDelegate(nullptr); }

    void show(const ReferenceVolume& v) {
        volume_ = v;
        record_ = QXData();
        record_.setWidth(v.width);
        record_.setHeight(v.height);
        record_.setDepth(v.depth);
        record_.setCellspaceX(v.spacing[0]);
        record_.setCellspaceY(v.spacing[1]);
        record_.setCellspaceZ(v.spacing[2]);
        record_.setData(std::make_shared<const QByteArray>(reinterpret_cast<const char*>(v.voxels.data()),
                                                           qsizetype(v.voxels.size() * 2)));
        ASSERT_TRUE(renderer_.updateVolumeDataWithQXData(record_)) << renderer_.volumeError().toStdString();
    }
    // The record of the volume shown, as an editor's hand-over takes it.
    const QXData& record() const { return record_; }
    VolumeViewingState& state() { return renderer_.state(); }
    QXRenderer3D& renderer() { return renderer_; }

    // The state brought up to date (a frame without a drawable), then drawn.
    QImage frame() {
        view_.drawFrame(nullptr);
        return view_.drawFrameOffscreen();
    }
    QImage reference() const {
        ReferenceFrame f;
        const VolumeViewingState& s = renderer_.state();
        f.uniforms = s.uniforms();
        f.wlww = s.wlww();
        f.curves = s.clutSlots();
        f.opacity = s.opacitySlot();
        f.step = renderer_.rayParameters(Quality::Full).extentsAndStep.w;
        f.referenceLength = QXRenderer3D::kReferenceLength;
        const VolumeRayParameters march = renderer_.rayParameters(Quality::Full);
        f.jitter = march.jitterStart != 0;
        if (march.shade)
            f.lighting = {march.lighting.x, march.lighting.y, march.lighting.z, march.lighting.w};
        f.size = QSize(int(s.viewportSize()[0]), int(s.viewportSize()[1]));
        return referenceRender(volume_, f);
    }

private:
    QXMTKView3D view_;
    QXRenderer3D renderer_;
    ReferenceVolume volume_;
    QXData record_;
};

struct Difference {
    int max = 0;
    double mean = 0;
    double fractionOver8 = 0;  // of the pixels, those with a channel more than 8 levels off
};

Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    if (a.size() != b.size())
        return {255, 255, 1};
    std::size_t over = 0;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int diff = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            d.max = std::max(d.max, diff);
            sum += diff;
            over += diff > 8;
        }
    const double n = double(a.width()) * a.height();
    d.mean = sum / n;
    d.fractionOver8 = double(over) / n;
    return d;
}

void expectClose(const QImage& gpu, const QImage& reference, const char* what) {
    const Difference d = compare(gpu, reference);
    EXPECT_LT(d.mean, 1.0) << what;
    EXPECT_LT(d.fractionOver8, 0.01) << what << " (largest difference " << d.max << ")";
}

// The rows and columns that hold a pixel brighter than the background.
QRect litBox(const QImage& image, int threshold = 24) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > threshold)
                box |= QRect(x, y, 1, 1);
    return box;
}

// A cube of value 300 in air, half the volume's side, centred.
ReferenceVolume cubeInAir() {
    return makeVolume(32, [](int x, int y, int z) -> std::int16_t {
        return inside(x, y, z, {8, 24, 8, 24, 8, 24}) ? 300 : -1000;
    });
}

}  // namespace

TEST(VolumeRenderingGLTest, ABrightCubeInAirIsACentredSquare) {
    VolumeView v({128, 128});
    v.show(cubeInAir());
    const QImage image = v.frame();
    ASSERT_FALSE(image.isNull());
    const QRect box = litBox(image);
    ASSERT_FALSE(box.isEmpty());
    // The surface where interpolation reaches the curves (value 50) lies 1050/1300 of a
    // voxel outside the cube's last voxel centre: half side h = (16 - 8.3077) / 32, the
    // front face h nearer than the centre.
    const double h = (16 - (7.5 + 1050.0 / 1300)) / 32;
    const double side = h / (2 - h) * 2.41557 * 128;
    EXPECT_NEAR(box.width(), side, 1.5);
    EXPECT_NEAR(box.height(), side, 1.5);
    EXPECT_NEAR(box.left(), 127 - box.right(), 1) << "centred";
    EXPECT_NEAR(box.top(), 127 - box.bottom(), 1) << "centred";
    const QRgb centre = image.pixel(64, 64);
    EXPECT_GT(qRed(centre), qBlue(centre)) << "the curves colour value 300 warm";
    expectClose(image, v.reference(), "cube in air");
}

TEST(VolumeRenderingGLTest, TheClippingBoxCutsWhereTheBoundsSay) {
    VolumeView v({128, 128});
    v.show(cubeInAir());
    const QRect whole = litBox(v.frame());
    v.state().setXcept(0.5f);
    const QImage image = v.frame();
    const QRect half = litBox(image);
    ASSERT_FALSE(half.isEmpty());
    // The cut plane x = 0.5 runs through the centre; the half at low x that stays lies on
    // the right, since world +x is on the left of the view.
    EXPECT_NEAR(half.left(), 64, 1.5);
    EXPECT_NEAR(half.right(), whole.right(), 1);
    EXPECT_EQ(half.top(), whole.top());
    expectClose(image, v.reference(), "clipped in x");

    v.state().setXcept(1);
    v.state().setYceptBtm(0.6f);  // above the middle of the cube only
    v.state().setZcept(0.7f);
    const QImage top = v.frame();
    EXPECT_LT(litBox(top).height(), whole.height() / 2);
    expectClose(top, v.reference(), "clipped in y and z");
}

TEST(VolumeRenderingGLTest, TurningByPiAboutYGivesTheMirrorImage) {
    VolumeView v({96, 96});
    // Without the per-pixel jitter the two views sample their rays alike.
    QXRenderer3D::Options steady;
    steady.jitter = false;
    v.renderer().setOptions(steady);
    // An off-centre block, symmetric front to back.
    v.show(makeVolume(32, [](int x, int y, int z) -> std::int16_t {
        return inside(x, y, z, {3, 13, 6, 26, 8, 24}) ? 250 + 8 * (y - 6) : -1000;
    }));
    const QImage front = v.frame();
    v.state().setYrot(std::numbers::pi_v<float>);
    const QImage back = v.frame();
    expectClose(back, v.reference(), "from behind");
    const Difference d = compare(back, front.mirrored(true, false));
    EXPECT_LT(d.mean, 0.5);
    EXPECT_LT(d.fractionOver8, 0.005) << "largest difference " << d.max;
    EXPECT_GT(litBox(front).center().x(), 48) << "world +x on the left: the block at low x shows right";
}

// A lit ball: brightest where its surface faces the eye, darker toward its rim, monotone
// along a radius of the picture, as the reference lights it; unlit, the same ball is flat.
TEST(VolumeRenderingGLTest, AShadedBallIsBrightestWhereItFacesTheEye) {
    VolumeView v({96, 96});
    v.show(makeVolume(40, [](int x, int y, int z) -> std::int16_t {
        const double r = std::hypot(x - 19.5, y - 19.5, z - 19.5);
        return std::int16_t(std::clamp(300.0 * (14 - r), -1000.0, 300.0));  // a ball of 300 with a soft edge
    }));
    const QImage flat = v.frame();
    v.state().setShading(true);
    const QImage shaded = v.frame();
    expectClose(shaded, v.reference(), "shaded ball");

    const QRect box = litBox(shaded);
    ASSERT_GT(box.width(), 30);
    const int cy = box.center().y(), cx = box.center().x();
    // Along the radius to the right: the brightness falls from the centre to the rim.
    int previous = 256;
    int falls = 0;
    for (int x = cx; x < box.right() - 2; ++x) {
        const int g = qGray(shaded.pixel(x, cy));
        EXPECT_LE(g, previous + 6) << "x " << x;  // the jittered passes' noise
        falls += g < previous;
        previous = std::min(previous, g);
    }
    EXPECT_GT(falls, 5);
    EXPECT_GT(qGray(shaded.pixel(cx, cy)), qGray(shaded.pixel(box.right() - 3, cy)) + 40) << "the rim darker";
    // Unlit, the centre and the same place near the rim differ far less.
    EXPECT_LT(std::abs(qGray(flat.pixel(cx, cy)) - qGray(flat.pixel(box.right() - 3, cy))),
              qGray(shaded.pixel(cx, cy)) - qGray(shaded.pixel(box.right() - 3, cy)));
}

// The standard views of a volume stored in the patient's axes (columns to the left, rows to
// the back, slices up), with one blob on the patient's left and one on top: each view shows
// them on the side where they belong.
TEST(VolumeRenderingGLTest, TheStandardViewsShowEachSideWhereItBelongs) {
    VolumeView v({96, 96});
    v.show(makeVolume(32, [](int x, int y, int z) -> std::int16_t {
        const bool onTheLeft = inside(x, y, z, {25, 31, 13, 19, 13, 19});
        const bool onTop = inside(x, y, z, {13, 19, 13, 19, 25, 31});
        return onTheLeft || onTop ? 300 : -1000;
    }));
    struct Case {
        StandardView view;
        int leftBlobX;  // -1 left half, 0 middle, 1 right half of the picture
        int topBlobY;   // -1 upper half, 0 middle
    };
    const Case cases[] = {
        {StandardView::Anterior, 1, -1}, {StandardView::Posterior, -1, -1}, {StandardView::Left, 0, -1},
        {StandardView::Right, 0, -1},    {StandardView::Superior, -1, 0},   {StandardView::Inferior, 1, 0},
    };
    // The blobs are told apart by clipping one away at a time.
    const auto side = [](double at) { return at < 40 ? -1 : at > 56 ? 1 : 0; };
    for (const Case& c : cases) {
        v.state().showStandardView(c.view);
        v.state().setXceptBtm(0.65f);  // x from 21 on: the left blob alone
        const QRect left = litBox(v.frame());
        v.state().setXceptBtm(0);
        v.state().setXcept(0.7f);  // x below 22: the top blob alone
        const QRect top = litBox(v.frame());
        v.state().setXcept(1);
        ASSERT_FALSE(left.isEmpty()) << int(c.view);
        ASSERT_FALSE(top.isEmpty()) << int(c.view);
        EXPECT_EQ(side(left.center().x()), c.leftBlobX) << int(c.view) << " left blob at x " << left.center().x();
        EXPECT_EQ(side(top.center().y()), c.topBlobY) << int(c.view) << " top blob at y " << top.center().y();
    }
}

// Zooming far in stops with the eye outside the cube: the picture is the cube's front, no
// black and no mirrored far side, as the reference draws it from there.
TEST(VolumeRenderingGLTest, TheClosestZoomStillShowsTheFront) {
    VolumeView v({96, 72});
    // Soft everywhere: values spread over the curves, so every ray gathers colour.
    v.show(makeVolume(24, [](int x, int y, int z) -> std::int16_t { return std::int16_t(60 + 9 * x + 5 * y + 3 * z); }));
    v.state().setZoom(1.8f);  // asks for the eye 0.2 from the centre
    v.state().setXrot(0.3f);
    const QImage image = v.frame();
    EXPECT_FLOAT_EQ(v.state().zoom(), v.state().closestZoom());
    EXPECT_LT(v.state().uniforms().cameraPosition.z, 0) << "still in front";
    const QRect box = litBox(image, 8);
    EXPECT_GT(box.width() * box.height(), image.width() * image.height() / 2) << "the cube fills the view";
    expectClose(image, v.reference(), "closest zoom");
}

// Maximum and minimum intensity projections of soft tissue (500) holding a bright (1000) and
// a dark (-1000) cube, through the window 500 / 1000, turned and clipped: the bright cube
// white and the dark one unseen in the maximum, the dark cube black and the bright one unseen
// in the minimum, as the reference casts them.
TEST(VolumeRenderingGLTest, MaximumAndMinimumIntensityProjections) {
    using Blend = VolumeViewingState::BlendMode;
    VolumeView v({96, 96});
    v.show(makeVolume(32, [](int x, int y, int z) -> std::int16_t {
        if (inside(x, y, z, {6, 11, 6, 11, 14, 19}))
            return 1000;
        if (inside(x, y, z, {21, 26, 21, 26, 14, 19}))
            return -1000;
        return 500;
    }));
    v.state().setWl(500);
    v.state().setWw(1000);
    const auto count = [](const QImage& image, auto test, QRect area = {}) {
        if (area.isNull())
            area = image.rect();
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += test(qGray(image.pixel(x, y)));
        return n;
    };
    const auto white = [](int g) { return g >= 250; };
    const auto black = [](int g) { return g <= 5; };
    const auto between = [](int g) { return g > 5 && g < 120; };

    v.state().setBlendMode(Blend::Maximum);
    const QImage maximum = v.frame();
    EXPECT_GT(count(maximum, white), 20) << "the bright cube";
    // Inside the cube's picture (its edges are pixels that rays partly miss).
    const QRect inner = litBox(maximum).adjusted(3, 3, -3, -3);
    ASSERT_GT(inner.width(), 20);
    EXPECT_EQ(count(maximum, between, inner), 0) << "nothing darker than the tissue";
    const QRgb p = maximum.pixel(48, 48);
    EXPECT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << "grey";
    expectClose(maximum, v.reference(), "maximum");

    v.state().setBlendMode(Blend::Minimum);
    const QImage minimum = v.frame();
    EXPECT_EQ(count(minimum, white), 0);
    EXPECT_GT(count(minimum, black), count(maximum, black) + 20) << "the dark cube, besides the background";
    expectClose(minimum, v.reference(), "minimum");

    // Turned and clipped as compositing is: the bright cube's side of x cut away.
    v.state().setBlendMode(Blend::Maximum);
    v.state().setYrot(0.6f);
    v.state().setXceptBtm(0.4f);
    const QImage clipped = v.frame();
    EXPECT_EQ(count(clipped, white), 0) << "the bright cube clipped away";
    expectClose(clipped, v.reference(), "maximum, turned and clipped");
}

TEST(VolumeRenderingGLTest, ACurveChangeChangesTheColour) {
    VolumeView v({96, 96});
    v.show(cubeInAir());
    const QList<QPointF> off{{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    v.renderer().updateCLUT(points(kRed), 0);
    v.renderer().updateCLUT(off, 1);
    v.renderer().updateCLUT(off, 2);
    const QImage red = v.frame();
    expectClose(red, v.reference(), "red only");
    QRgb c = red.pixel(48, 48);
    EXPECT_GT(qRed(c), 100);
    EXPECT_EQ(qGreen(c), 0);
    EXPECT_EQ(qBlue(c), 0);

    v.renderer().updateCLUT(off, 0);
    v.renderer().updateCLUT({{250, 0.1}, {290, 0.9}, {310, 0.9}, {350, 0.1}}, 2);
    const QImage blue = v.frame();
    expectClose(blue, v.reference(), "blue only");
    c = blue.pixel(48, 48);
    EXPECT_EQ(qRed(c), 0);
    EXPECT_GT(qBlue(c), 100);
}

TEST(VolumeRenderingGLTest, GreyscaleThroughTheWindow) {
    VolumeView v({96, 96});
    v.show(makeVolume(32, [](int x, int y, int z) -> std::int16_t {
        const double r = std::hypot(x - 15.5, y - 15.5, z - 15.5);
        return r < 12 ? std::int16_t(1400 - 60 * r) : -1000;  // a ball, dense at its centre
    }));
    v.state().setClutmode(1);
    const QImage image = v.frame();
    const QRgb c = image.pixel(48, 48);
    EXPECT_EQ(qRed(c), qGreen(c));
    EXPECT_EQ(qGreen(c), qBlue(c));
    EXPECT_GT(qGray(c), 30);
    expectClose(image, v.reference(), "window 1300 / 1700");
}

TEST(VolumeRenderingGLTest, EmptySpaceSkippingChangesNothing) {
    VolumeView v({128, 96});
    // Scattered balls of different values in air and soft tissue, with noise.
    v.show(makeVolume(48, [](int x, int y, int z) -> std::int16_t {
        const int noise = int((x * 73856093u ^ y * 19349663u ^ z * 83492791u) % 13) - 6;
        int value = z < 20 ? 40 : -1000;
        const int centres[][4] = {{10, 12, 30, 380}, {30, 20, 10, 160}, {24, 36, 36, 1400}, {38, 8, 24, 75}};
        for (const auto& c : centres)
            if (std::hypot(x - c[0], y - c[1], z - c[2]) < 6)
                value = c[3];
        return std::int16_t(value + noise);
    }));
    v.state().setXrot(0.5f);
    v.state().setYrot(-0.7f);
    const QImage skipping = v.frame();
    QXRenderer3D::Options marchAll;
    marchAll.emptySpaceSkipping = false;
    v.renderer().setOptions(marchAll);
    const QImage marching = v.frame();
    const Difference d = compare(skipping, marching);
    EXPECT_LE(d.max, 2);
    EXPECT_GT(litBox(marching).width(), 20);
    expectClose(marching, v.reference(), "scattered balls");
}

// A window set between two frames is the one the skipping uses: blocks that the old window
// hid but the new one shows are drawn at once, as marching through everything draws them.
TEST(VolumeRenderingGLTest, AWindowSetBetweenFramesIsTheOneSkippingUses) {
    VolumeView v({96, 96});
    v.show(makeVolume(32, [](int x, int y, int z) -> std::int16_t {
        return inside(x, y, z, {4, 28, 4, 28, 4, 28}) ? std::int16_t(200 + 10 * x) : -1000;  // 240 ... 470
    }));
    v.state().setClutmode(1);
    const QImage narrow = v.frame();  // window 1300 / 1700: only values above 450 show
    v.state().setWl(300);
    v.state().setWw(400);
    const QImage skipping = v.frame();
    QXRenderer3D::Options marchAll;
    marchAll.emptySpaceSkipping = false;
    v.renderer().setOptions(marchAll);
    const QImage marching = v.frame();
    EXPECT_GT(litBox(marching).width(), litBox(narrow).width() + 10) << "the new window shows more";
    EXPECT_LE(compare(skipping, marching).max, 2);
}

TEST(VolumeRenderingGLTest, InteractiveFramesShowTheSamePictureCoarser) {
    VolumeView v({128, 128});
    v.show(cubeInAir());
    const QImage full = v.frame();
    v.renderer().setQualityOverride(Quality::Interactive);
    const QImage interactive = v.frame();
    EXPECT_EQ(v.renderer().lastDrawnQuality(), Quality::Interactive);
    const QRect a = litBox(full), b = litBox(interactive);
    EXPECT_NEAR(b.left(), a.left(), 2);
    EXPECT_NEAR(b.right(), a.right(), 2);
    EXPECT_NEAR(b.top(), a.top(), 2);
    const Difference d = compare(full, interactive);
    EXPECT_LT(d.mean, 3);
}

// At rest the picture is the mean of passes cast through other points of each pixel: the
// first pass is the one-ray picture, flat parts stay as they are, and a pattern finer than
// the pixels (a layer four voxels thick in a checkerboard, 1.2 voxels to a pixel) no longer beats
// against the pixel grid.
TEST(VolumeRenderingGLTest, TheRefinedPictureSmoothsWhatIsFinerThanAPixel) {
    const auto meanGrey = [](const QImage& image, QRect r) {
        double sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum / (r.width() * r.height());
    };
    const auto refine = [](VolumeView& v) {
        QImage refined;
        for (int pass = 1; pass < QXRenderer3D::kRefinementPasses; ++pass)
            refined = v.frame();
        EXPECT_EQ(v.renderer().refinementPasses(), QXRenderer3D::kRefinementPasses);
        return refined;
    };
    {
        VolumeView v({128, 128});
        v.show(cubeInAir());
        const QImage first = v.frame();
        expectClose(first, v.reference(), "the first pass");
        const QImage refined = refine(v);
        EXPECT_NEAR(meanGrey(first, QRect(54, 54, 20, 20)), meanGrey(refined, QRect(54, 54, 20, 20)), 2)
            << "the flat middle keeps its brightness";
        const QRect a = litBox(first), b = litBox(refined);
        EXPECT_NEAR(a.left(), b.left(), 1);
        EXPECT_NEAR(a.right(), b.right(), 1);
    }
    // The spread of the grey levels over the middle of the picture.
    const auto spread = [](const QImage& image) {
        double sum = 0, squares = 0, n = 0;
        for (int y = 22; y < 42; ++y)
            for (int x = 22; x < 42; ++x) {
                const double g = qGray(image.pixel(x, y));
                sum += g;
                squares += g * g;
                ++n;
            }
        const double mean = sum / n;
        return std::sqrt(std::max(0.0, squares / n - mean * mean));
    };
    VolumeView v({64, 64});
    v.show(makeVolume(64, [](int x, int y, int z) -> std::int16_t {
        return z >= 30 && z < 34 && (x + y) % 2 == 0 ? 300 : -1000;
    }));
    const QImage first = v.frame();
    const QImage refined = refine(v);
    const double before = spread(first), after = spread(refined);
    EXPECT_GT(before, 10) << "one ray per pixel beats against the checkerboard";
    EXPECT_LT(after, before / 2) << "before " << before << ", after " << after;
}

// With an opacity curve the channel curves give the colour alone: a cube bright in every
// channel but with a low opacity is a bright translucent grey, not the dark one that the
// same opacity taken from the channels would give; taking the curve away gives back the
// opaque picture. Both as the reference casts them.
TEST(VolumeRenderingGLTest, AnOpacityCurveSeparatesOpacityFromColour) {
    VolumeView v({96, 96});
    v.show(cubeInAir());
    const QList<QPointF> bright{{250, 0.9}, {280, 0.9}, {320, 0.9}, {350, 0.9}};
    for (int slot = 0; slot < 3; ++slot)
        v.renderer().updateCLUT(bright, slot);
    const QImage opaque = v.frame();
    v.renderer().updateCLUT({{250, 0.04}, {280, 0.04}, {320, 0.04}, {350, 0.04}}, 3);
    ASSERT_TRUE(v.state().opacitySlot());
    const QImage translucent = v.frame();
    expectClose(translucent, v.reference(), "bright colour, low opacity");
    const int grey = qGray(translucent.pixel(48, 48));
    EXPECT_GT(grey, 60) << "bright where the cube is";
    EXPECT_LT(grey, qGray(opaque.pixel(48, 48)) - 40) << "and seen through";

    const QList<QPointF> dim{{250, 0.04}, {280, 0.04}, {320, 0.04}, {350, 0.04}};
    v.renderer().updateCLUT({}, 3);
    for (int slot = 0; slot < 3; ++slot)
        v.renderer().updateCLUT(dim, slot);
    EXPECT_LT(qGray(v.frame().pixel(48, 48)), grey / 4) << "the same opacity from the channels is dark";

    for (int slot = 0; slot < 3; ++slot)
        v.renderer().updateCLUT(bright, slot);
    EXPECT_FALSE(v.state().opacitySlot());
    EXPECT_EQ(v.frame(), opaque) << "without the opacity curve, the opacity is the largest channel again";
}

namespace {

// A head of skin (40) over a ball of bone (1200) in air, for the presets.
ReferenceVolume skinOverBone() {
    return makeVolume(40, [](int x, int y, int z) -> std::int16_t {
        const double r = std::hypot(x - 19.5, y - 19.5, z - 19.5);
        return r < 10 ? 1200 : r < 15 ? 40 : -1000;
    });
}

}  // namespace

// Curves edited, saved to a file and loaded again after another preset give the same curves
// and the same picture, shading and blend included.
TEST(VolumeRenderingGLTest, SavedCurvesLoadedAgainGiveTheSamePicture) {
    VolumeView v({96, 96});
    v.show(skinOverBone());
    CLUTOpacityModel editor;
    editor.setDelegate(&v.renderer());
    ASSERT_TRUE(editor.updateVolumeDataWithQXData(v.record()));
    applyCurveFile(std::get<CurveFile>(CurveFile::read(CurveLibrary::presetPath("skin"))), editor, v.state());
    const CurvePoints& skin = editor.curves().curves()[0];
    editor.movePointAtIndex({0, 1}, skin[1] + QPointF(25, -0.1));
    const QList<CurvePoints> edited = editor.curves().curves();
    const QImage before = v.frame();

    QTemporaryDir dir;
    const QString path = dir.filePath("edited.json");
    ASSERT_FALSE(curveFileOf("edited", editor, v.state()).write(path));
    applyCurveFile(std::get<CurveFile>(CurveFile::read(CurveLibrary::presetPath("bone"))), editor, v.state());
    ASSERT_NE(v.frame(), before);

    const std::variant<CurveFile, QString> loaded = CurveFile::read(path);
    ASSERT_TRUE(std::holds_alternative<CurveFile>(loaded)) << std::get<QString>(loaded).toStdString();
    applyCurveFile(std::get<CurveFile>(loaded), editor, v.state());
    EXPECT_EQ(editor.curves().curves(), edited);
    EXPECT_TRUE(v.state().shading());
    EXPECT_EQ(v.frame(), before);
    editor.setDelegate(nullptr);
}

// A preset through the editor: every file of the Presets menu reads, drives the opacity by
// its own curve and, applied to a head of skin over bone, changes the curves and the picture
// (bone: lit, the skin gone); one undo brings back the curves, the view and the picture.
TEST(VolumeRenderingGLTest, APresetChangesTheCurvesAndThePictureAndUndoes) {
    for (const QString& key : CurveLibrary::presetKeys()) {
        const std::variant<CurveFile, QString> file = CurveFile::read(CurveLibrary::presetPath(key));
        ASSERT_TRUE(std::holds_alternative<CurveFile>(file)) << std::get<QString>(file).toStdString();
        EXPECT_TRUE(std::get<CurveFile>(file).curves.drivesOpacity.contains(true)) << key.toStdString();
    }
    VolumeView v({96, 96});
    v.show(skinOverBone());
    CLUTOpacityModel editor;
    editor.setDelegate(&v.renderer());
    ASSERT_TRUE(editor.updateVolumeDataWithQXData(v.record()));
    const QList<CurvePoints> curvesBefore = editor.curves().curves();
    const QImage before = v.frame();

    applyCurveFile(std::get<CurveFile>(CurveFile::read(CurveLibrary::presetPath("bone"))), editor, v.state());
    EXPECT_NE(editor.curves().curves(), curvesBefore);
    EXPECT_TRUE(v.state().shading());
    ASSERT_TRUE(v.state().opacitySlot());
    const QImage bone = v.frame();
    expectClose(bone, v.reference(), "the bone preset, lit");
    EXPECT_LT(litBox(bone).width(), litBox(before).width()) << "the skin no longer shows, the smaller bone does";

    editor.undo();
    EXPECT_EQ(editor.curves().curves(), curvesBefore);
    EXPECT_FALSE(v.state().shading());
    EXPECT_FALSE(v.state().opacitySlot());
    EXPECT_EQ(v.frame(), before);
    editor.redo();
    EXPECT_TRUE(v.state().shading());
    EXPECT_EQ(v.frame(), bone);
    editor.setDelegate(nullptr);
}
