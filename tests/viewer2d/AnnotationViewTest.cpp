// The measurement overlay over a GPU view that records what it is passed: both
// conversions, measurements made with real mouse events, what is drawn (read back from
// the overlay's own picture), the clearing events, and every event passed on.
#include "kit/ui/GPUView.h"
#include "kit/core/NotificationCenter.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/AnnotationView.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using Type = kit::Event::Type;

// A GPU view whose mouse and scroll handlers only record the event type. Tests use it to see
// exactly which events the overlay passes on, and in what order.
class RecordingView : public kit::GPUView {
public:
    RecordingView() : kit::GPUView(nullptr, std::make_shared<gpu::RecordingDevice>()) { setPaused(true); }
    void mouseDown(const kit::Event& e) override { received.push_back(e.type); }
    void mouseDragged(const kit::Event& e) override { received.push_back(e.type); }
    void mouseUp(const kit::Event& e) override { received.push_back(e.type); }
    void mouseMoved(const kit::Event& e) override { received.push_back(e.type); }
    void rightMouseDown(const kit::Event& e) override { received.push_back(e.type); }
    void rightMouseDragged(const kit::Event& e) override { received.push_back(e.type); }
    void rightMouseUp(const kit::Event& e) override { received.push_back(e.type); }
    void scrollWheel(const kit::Event& e) override { received.push_back(e.type); }
    std::vector<Type> received;
};

// A 512 x 512 slice of 0.625 mm pixels (320 mm square) unless told otherwise.
struct AnnotationViewFixture {
    RecordingView view;
    // The overlay is created as a child of `view`, so Qt deletes it along with the view. The
    // fixture therefore keeps only a raw pointer.
    AnnotationView* overlay;

    // Passing laidOut = false leaves the overlay without any frame-change notification. The "not
    // laid out" case at 485 depends on this.
    explicit AnnotationViewFixture(QSize size, bool laidOut = true) {
        view.resize(size);
        overlay = new AnnotationView(view.rect(), &view);
        // The overlay observes the view's frame before layOut sends the resize, so that first
        // notification reaches it.
        overlay->observeFrameOfView(view);
        overlay->setNextResponder(&view);
        overlay->setCellspaceX(0.625f);
        overlay->setCellspaceY(0.625f);
        if (laidOut)
            layOut();
        // The view is made the active window so the first press is not taken as a
        // window-activating click, which the test at 655 shows is swallowed.
        QApplication::setActiveWindow(&view);
    }
    // What the first layout of a shown view does: its frame-change notification.
    void layOut() {
        // An invalid old size makes this look like the first layout.
        QResizeEvent e(view.size(), QSize());
        QApplication::sendEvent(&view, &e);
    }
    static void post(const char* name, const char* object = nullptr) {
        // The object travels as a string QVariant. Tests pass "1" or "0" for "mode2dviewer".
        kit::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr,
                                                      object ? QVariant(QString::fromLatin1(object)) : QVariant());
    }
    // Points are y-up view points, as the overlay reckons.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // Flips y-up to Qt's y-down coordinates. In a 600-high view, (100, 0) becomes local (100,
        // 600), while (100, 300) stays (100, 300).
        const QPointF local(at.x(), view.height() - at.y());
        QMouseEvent e(type, local, overlay->mapToGlobal(local), button, buttons, Qt::NoModifier);
        // The event is sent to the overlay, not the view, so anything the view records had to be
        // passed on by the overlay.
        QApplication::sendEvent(overlay, &e);
    }
    void press(QPointF at) { mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
    void drag(QPointF at) { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
    // Press, two drags, then release. From (100, 300) to (400, 300), the drags land at (250, 300)
    // and (400, 300).
    void measure(QPointF from, QPointF to) {
        press(from);
        drag((from + to) / 2);
        drag(to);
        release(to);
    }
    QImage picture() const {
        // The overlay renders onto a transparent image so only its own drawing is counted.
        // Converting to straight ARGB lets qRed, qGreen and qBlue compare unpremultiplied values.
        QImage image(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

bool isMeasurementColour(QRgb p) {
    // A pixel counts when alpha is above 120, red is below 40, green is above 90, and green and
    // blue differ by less than 25.
    return qAlpha(p) > 120 && qRed(p) < 40 && qGreen(p) > 90 && std::abs(qGreen(p) - qBlue(p)) < 25;
}

// Measurement-coloured pixels in a rectangle given in y-up points.
int colouredPixels(const QImage& image, QRectF yUp) {
    int n = 0;
    // Both edges are included, after truncation to int, because QRectF's bottom() and right() are
    // y+height and x+width. The rectangle {110, 298, 280, 4} covers 281 columns by 5 rows, which
    // is 1405 pixels.
    for (int y = int(yUp.top()); y <= int(yUp.bottom()); ++y)
        for (int x = int(yUp.left()); x <= int(yUp.right()); ++x) {
            // Turns a y-up y into an image row. Points outside the image are skipped, not clamped.
            const int row = image.height() - 1 - y;
            if (x >= 0 && x < image.width() && row >= 0 && row < image.height())
                n += isMeasurementColour(image.pixel(x, row));
        }
    return n;
}

int colouredPixels(const QImage& image) { return colouredPixels(image, QRectF(0, 0, image.width(), image.height())); }

}  // namespace

TEST(AnnotationViewTest, ConversionsPlaceTheSliceAsTheRendererShowsIt) {
    struct Case {
        QSize view;
        int width, height;  // slice pixels of 0.625 mm
        QPointF point, millimetres;
    };
    // An 800×600 view shows the 320 mm slice at 600/320 = 1.875 px/mm, centred on x 100..700, so
    // (400, 300) maps to 160 mm. A 600×800 view centres it on y 100..700, so y = 500 gives
    // 400/1.875 = 213.333 mm. A 320×160 mm slice keeps 1.875 px/mm: its 300-pixel height is
    // centred on y 150..450.
    const Case cases[] = {
        {{800, 600}, 512, 512, {100, 0}, {0, 0}},
        {{800, 600}, 512, 512, {700, 600}, {320, 320}},
        {{800, 600}, 512, 512, {400, 300}, {160, 160}},
        {{600, 800}, 512, 512, {0, 100}, {0, 0}},
        {{600, 800}, 512, 512, {300, 500}, {160, 213.333}},
        {{600, 800}, 512, 512, {600, 700}, {320, 320}},
        // 320 x 160 mm: the wider side spans the view's height, centred both ways.
        {{800, 600}, 512, 256, {100, 150}, {0, 0}},
        {{800, 600}, 512, 256, {700, 450}, {320, 160}},
    };
    for (const Case& c : cases) {
        AnnotationViewFixture f(c.view);
        f.overlay->setSliceWidth(c.width);
        f.overlay->setSliceHeight(c.height);
        AnnotationViewFixture::post("mode2dviewer", "1");
        const auto mm = f.overlay->convertPointFrameToReal(c.point);
        ASSERT_TRUE(mm) << c.view.width() << "x" << c.view.height();
        EXPECT_NEAR(mm->x(), c.millimetres.x(), 1e-3) << c.point.x() << "," << c.point.y();
        EXPECT_NEAR(mm->y(), c.millimetres.y(), 1e-3) << c.point.x() << "," << c.point.y();
        // Mapping the millimetres back must give the starting point again.
        const auto back = f.overlay->convertPointRealToFrame(*mm);
        ASSERT_TRUE(back);
        EXPECT_NEAR(back->x(), c.point.x(), 1e-3);
        EXPECT_NEAR(back->y(), c.point.y(), 1e-3);
    }
}

TEST(AnnotationViewTest, NothingIsMeasuredOrDrawnUntilBothSizesAreKnown) {
    {
        SCOPED_TRACE("the view has not been laid out");
        // Before layout, conversion fails and a measurement is ignored. After layOut, (100, 300)
        // to (400, 300) is 300 px / 1.875 = 160 mm.
        AnnotationViewFixture f({800, 600}, false);
        AnnotationViewFixture::post("mode2dviewer", "1");
        EXPECT_FALSE(f.overlay->convertPointFrameToReal({400, 300}));
        f.measure({100, 300}, {300, 300});
        EXPECT_FALSE(f.overlay->curROI());
        EXPECT_EQ(f.overlay->distanceStr(), "distance: ");
        f.layOut();
        f.measure({100, 300}, {400, 300});
        EXPECT_EQ(f.overlay->distanceStr(), "distance: 160.00 mm") << "measuring works from the first layout on";
    }
    {
        SCOPED_TRACE("the slice has no size");
        AnnotationViewFixture f({800, 600});
        // With a zero slice width, a drag leaves no measurement and nothing is drawn.
        f.overlay->setSliceWidth(0);
        AnnotationViewFixture::post("mode2dviewer", "1");
        f.measure({100, 300}, {400, 300});
        EXPECT_FALSE(f.overlay->curROI());
        EXPECT_EQ(colouredPixels(f.picture()), 0);
    }
}

TEST(AnnotationViewTest, ADragMeasuresInMillimetresAndShowsTheLineAndItsLabel) {
    // The German locale writes decimals with a comma. It stays in force through the release, yet
    // the expected text uses a point. It is reset before the first ASSERT, so a failure cannot
    // leave it set.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    AnnotationViewFixture f({800, 600});
    AnnotationViewFixture::post("mode2dviewer", "1");
    f.press({100, 300});
    f.drag({250, 300});
    f.drag({400, 300});
    QImage image = f.picture();
    // The live line while dragging: the 5-row band around y = 300, from x 110 to 390.
    EXPECT_GT(colouredPixels(image, {110, 298, 280, 4}), 200) << "the live line";
    f.release({400, 300});
    QLocale::setDefault(QLocale::c());

    ASSERT_TRUE(f.overlay->curROI());
    // The start (100, 300) maps to (0, 300/1.875 = 160) mm, and the end (400, 300) maps to x =
    // 300/1.875 = 160 mm.
    EXPECT_NEAR(f.overlay->curROI()->start.x(), 0, 1e-3);
    EXPECT_NEAR(f.overlay->curROI()->start.y(), 160, 1e-3);
    EXPECT_NEAR(f.overlay->curROI()->end.x(), 160, 1e-3);
    EXPECT_EQ(f.overlay->distanceStr(), "distance: 160.00 mm");
    image = f.picture();
    EXPECT_GT(colouredPixels(image, {110, 298, 280, 4}), 200) << "the stored line";
    EXPECT_EQ(colouredPixels(image, {110, 310, 280, 280}), 0) << "nothing above the line but its label";
    EXPECT_GT(colouredPixels(image, {402, 302, 150, 16}), 30) << "the label starts at the line's end";
    // Nothing is drawn left of x = 95, which lies outside the slice (it starts at x = 100).
    EXPECT_EQ(colouredPixels(image, {0, 0, 95, 600}), 0);

    // The next press drops the measurement; no line leads from it to the last drag.
    f.press({500, 100});
    EXPECT_FALSE(f.overlay->curROI());
    EXPECT_EQ(colouredPixels(f.picture()), 0);
}

TEST(AnnotationViewTest, AClickMeasuresNothingAndShowsItsLabelAtThePoint) {
    AnnotationViewFixture f({800, 600});
    AnnotationViewFixture::post("mode2dviewer", "1");
    f.press({400, 300});
    f.release({400, 300});
    // A click with no drag still gives a zero-length result and draws its label at the point.
    EXPECT_EQ(f.overlay->distanceStr(), "distance:  0.00 mm");
    EXPECT_GT(colouredPixels(f.picture(), {400, 300, 150, 18}), 30);
}

// A label that would run past the view's edge is moved inside it, whole: a click near each
// edge shows as much of its label as one in the middle.
TEST(AnnotationViewTest, TheLabelStaysWholeInsideTheViewAtEveryEdge) {
    AnnotationViewFixture f({900, 600});
    AnnotationViewFixture::post("mode2dviewer", "1");
    f.press({450, 300});
    f.release({450, 300});
    const int whole = colouredPixels(f.picture());
    ASSERT_GT(whole, 30);
    // Points on and near each edge and corner. Each must show at least 9/10 of the label pixels
    // that a click in the middle shows.
    const QPointF edges[] = {{860, 300}, {899, 300}, {450, 599}, {899, 599}, {1, 1}, {899, 1}};
    for (const QPointF at : edges) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(at.x()).arg(at.y()).toStdString());
        f.press(at);
        f.release(at);
        EXPECT_GE(colouredPixels(f.picture()), whole * 9 / 10);
    }
}

// Zoomed 4x about the line's middle, the stored line is drawn four times as long where its
// ends now lie, and measuring between those points gives the same length in millimetres.
TEST(AnnotationViewTest, AtEveryZoomTheLineFollowsTheSliceAndMeasuresTheSame) {
    AnnotationViewFixture f({800, 600});
    AnnotationViewFixture::post("mode2dviewer", "1");
    // 100 px / 1.875 = 53.33 mm.
    f.measure({200, 300}, {300, 300});
    const QString atOne = f.overlay->distanceStr();
    EXPECT_EQ(atOne, "distance: 53.33 mm");

    // The same view and slice, zoomed 4× about the line's middle (250, 300). The ends, 50 px
    // either side of it, move to 200 px either side: x = 50 and x = 450.
    SlicePlacement zoomed;
    zoomed.setView({800, 600});
    zoomed.setSlice({320, 320});
    zoomed.zoomAbout({250, 300}, 4);
    f.overlay->followPlacement(zoomed);
    const auto start = f.overlay->convertPointRealToFrame(f.overlay->curROI()->start);
    const auto end = f.overlay->convertPointRealToFrame(f.overlay->curROI()->end);
    ASSERT_TRUE(start && end);
    EXPECT_NEAR(start->x(), 50, 1e-6);
    EXPECT_NEAR(end->x(), 450, 1e-6);
    const QImage image = f.picture();
    // The band x 60..440 is 381 × 5 pixels, and the line drawn there must fill more than 700 of
    // them.
    EXPECT_GT(colouredPixels(image, {60, 298, 380, 4}), 700) << "the stored line, four times as long";

    // Both ends scale by the same zoom, so the millimetre length, and with it the text, is
    // unchanged.
    f.measure(*start, *end);
    EXPECT_EQ(f.overlay->distanceStr(), atOne);
}

TEST(AnnotationViewTest, NoLiveLineFromTheViewsEdges) {
    // A press at x = 0 lies left of the slice (which spans x 100..700), and one at y = 0 lies on
    // the view's bottom edge. A drag from either must draw nothing.
    const QPointF starts[] = {{0, 300}, {300, 0}};
    for (const QPointF start : starts) {
        AnnotationViewFixture f({800, 600});
        AnnotationViewFixture::post("mode2dviewer", "1");
        f.press(start);
        f.drag({400, 400});
        EXPECT_EQ(colouredPixels(f.picture()), 0) << start.x() << "," << start.y();
    }
}

TEST(AnnotationViewTest, ModeChangesAndLoadsClearTheMeasurement) {
    struct Case {
        const char* name;
        const char* object;
        int modeAfter;
    };
    // Turning the mode on again, turning it off, and the DICOM-open notification with no object
    // must each clear a finished measurement.
    const Case cases[] = {
        {"mode2dviewer", "1", 1},
        {"mode2dviewer", "0", 0},
        {"menuOpenDICOM", nullptr, 0},
    };
    for (const Case& c : cases) {
        AnnotationViewFixture f({800, 600});
        AnnotationViewFixture::post("mode2dviewer", "1");
        f.measure({200, 200}, {300, 300});
        ASSERT_TRUE(f.overlay->curROI());
        AnnotationViewFixture::post(c.name, c.object);
        EXPECT_EQ(f.overlay->mode2dviewer(), c.modeAfter) << c.name << " " << (c.object ? c.object : "");
        EXPECT_FALSE(f.overlay->curROI()) << c.name;
        // The press point is also reset to the origin.
        EXPECT_EQ(f.overlay->mousedownpoint(), QPointF(0, 0));
        EXPECT_EQ(colouredPixels(f.picture()), 0) << c.name;
    }
}

TEST(AnnotationViewTest, TheNormalModeMeasuresAndDrawsNothing) {
    AnnotationViewFixture f({800, 600});
    AnnotationViewFixture::post("mode2dviewer", "0");
    f.press({100, 300});
    f.drag({300, 300});
    EXPECT_EQ(colouredPixels(f.picture()), 0);
    f.release({300, 300});
    EXPECT_FALSE(f.overlay->curROI());
}

TEST(AnnotationViewTest, EveryMouseEventReachesTheGPUViewInBothModes) {
    for (const char* mode : {"0", "1"}) {
        AnnotationViewFixture f({800, 600});
        AnnotationViewFixture::post("mode2dviewer", mode);
        f.press({100, 100});
        f.drag({120, 100});
        f.release({120, 100});
        // The right-button press, drag and release must pass through too.
        f.mouse(QEvent::MouseButtonPress, {200, 200}, Qt::RightButton, Qt::RightButton);
        f.mouse(QEvent::MouseMove, {210, 200}, Qt::NoButton, Qt::RightButton);
        f.mouse(QEvent::MouseButtonRelease, {210, 200}, Qt::RightButton, Qt::NoButton);
        // A move without a button is not among them: neither view asks for pointer motion.
        f.mouse(QEvent::MouseMove, {300, 300}, Qt::NoButton, Qt::NoButton);
        // A vertical wheel step of 120.
        QWheelEvent wheel(QPointF(50, 50), f.overlay->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.overlay, &wheel);
        // Exactly these seven events, in this order, in both modes: the left drag, the right drag
        // and the wheel.
        const std::vector<Type> expected{Type::LeftMouseDown,  Type::LeftMouseDragged,  Type::LeftMouseUp,
                                         Type::RightMouseDown, Type::RightMouseDragged, Type::RightMouseUp,
                                         Type::ScrollWheel};
        EXPECT_EQ(f.view.received, expected) << "mode " << mode;
    }
}

TEST(AnnotationViewTest, TheClickThatActivatesTheWindowIsSwallowed) {
    AnnotationViewFixture f({800, 600});
    AnnotationViewFixture::post("mode2dviewer", "1");
    // With another window active, the whole press–drag–release is swallowed. Neither the view nor
    // the measurement sees any of it.
    QWidget other;
    QApplication::setActiveWindow(&other);
    f.measure({100, 300}, {400, 300});
    EXPECT_TRUE(f.view.received.empty());
    EXPECT_FALSE(f.overlay->curROI());
}

TEST(AnnotationViewTest, FollowsTheFrameOfItsOwnViewOnly) {
    AnnotationViewFixture f({800, 600});
    // A resize of some other view must leave this overlay's size alone.
    RecordingView other;
    other.resize(300, 200);
    QResizeEvent e(other.size(), QSize());
    QApplication::sendEvent(&other, &e);
    EXPECT_EQ(f.overlay->size(), QSize(800, 600));

    f.view.resize(640, 480);
    f.layOut();
    EXPECT_EQ(f.overlay->geometry(), QRect(0, 0, 640, 480));
    AnnotationViewFixture::post("mode2dviewer", "1");
    // At 640×480 the slice fits at 480/320 = 1.5 px/mm, and its 480-pixel width is centred on x
    // 80..560, so x = 80 maps to 0 mm.
    const auto mm = f.overlay->convertPointFrameToReal({80, 0});
    ASSERT_TRUE(mm);
    EXPECT_NEAR(mm->x(), 0, 1e-3) << "conversions use the new size";
}

TEST(AnnotationViewTest, CrosshairOverTheViewWhileMeasuring) {
    AnnotationViewFixture f({800, 600});
    const auto enter = [&f] {
        QEnterEvent e(QPointF(10, 10), QPointF(10, 10), f.overlay->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(f.overlay, &e);
    };
    const auto leave = [&f] {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(f.overlay, &e);
    };
    AnnotationViewFixture::post("mode2dviewer", "1");
    enter();
    // The cross cursor appears only on entering while the mode is on. Leaving restores the arrow,
    // and with the mode off, entering keeps the arrow.
    EXPECT_EQ(f.overlay->cursor().shape(), Qt::CrossCursor);
    leave();
    EXPECT_EQ(f.overlay->cursor().shape(), Qt::ArrowCursor);
    AnnotationViewFixture::post("mode2dviewer", "0");
    enter();
    EXPECT_EQ(f.overlay->cursor().shape(), Qt::ArrowCursor);
}
