// The 2D view's input: real Qt events in, sums of whole points and notches out, taken once
// per frame by the slice renderer, so that every event acts once.
#include "kit/gpu/RecordingDevice.h"
#include "loading/SampleVolume.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives a paused QXMTKView2D with real Qt mouse and wheel events sent through
// QApplication::sendEvent, with a QXRenderer2D holding the sample volume as its delegate. Tests
// either read the view's pending sums directly (deltaX, deltaY, swipeZ, takeInput) or step frames
// by hand and check the renderer's window width, level, slice and placement. The fixture keeps the
// pointer's absolute position, so press, dragBy and release together make one left-button drag.
// Members are declared device, view, renderer because each is built from the one before. The
// destructor clears the delegate before the renderer, declared after the view, is destroyed.
struct QXMTKView2DFixture {
    std::shared_ptr<gpu::RecordingDevice> device = std::make_shared<gpu::RecordingDevice>();
    // The view and the test share one RecordingDevice, so tests can read what each frame
    // committed.
    QXMTKView2D view{nullptr, device};
    QXRenderer2D renderer{view};
    QPointF pointer{100, 100};

    QXMTKView2DFixture() {
        // While paused, the view runs no frames of its own; the renderer takes input only when
        // frame() is called.
        view.setPaused(true);
        // The height of 300 sets the y flip into view points: a press at y 250 is reported at y
        // 300 - 250 = 50.
        view.resize(400, 300);
        // The sample volume starts at window width 350 and level 50, the values the window tests
        // start from.
        renderer.setVolume(*loadSampleVolume().volume);
        view.setDelegate(&renderer);
        // The first click into an inactive window is swallowed; these clicks go to an
        // active one.
        QApplication::setActiveWindow(&view);
    }
    ~QXMTKView2DFixture() { view.setDelegate(nullptr); }

    // sendEvent delivers synchronously, so the view's sums are updated by the time this returns.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void press() { mouse(QEvent::MouseButtonPress, pointer, Qt::LeftButton, Qt::LeftButton); }
    // The move event carries the new absolute position; the view works out the delta from it, so
    // pointer must be updated first.
    void dragBy(QPointF by) {
        pointer += by;
        mouse(QEvent::MouseMove, pointer, Qt::NoButton, Qt::LeftButton);
    }
    void release() { mouse(QEvent::MouseButtonRelease, pointer, Qt::LeftButton, Qt::NoButton); }
    // Qt reports wheel angles in eighths of a degree, so 120 is one notch and 40 is a third of
    // one; pixelDelta is left empty.
    void wheel(int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPointF at = {50, 50}) {
        QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }
    // A null render pass is a frame with nothing to draw into; the renderer still takes and
    // applies the pending input.
    void frame() { view.drawFrame(nullptr); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
};

// Builds a drag as the view's own handler receives it, skipping Qt and the pointer's absolute
// position.
kit::Event dragEvent(double dx, double dy) {
    kit::Event e;
    e.type = kit::Event::Type::LeftMouseDragged;
    e.deltaX = dx;
    e.deltaY = dy;
    return e;
}

}  // namespace

// Hovering tells where the pointer is and nothing else: the window never moves with it.
TEST(QXMTKView2DTest, PointerMotionWithoutAButtonOnlyMovesTheReadout) {
    QXMTKView2DFixture f;
    EXPECT_TRUE(f.view.acceptsMouseMovedEvents());
    std::vector<QPointF> told;
    QObject::connect(&f.view, &QXMTKView2D::pointerMoved, [&](QPointF p) { told.push_back(p); });
    f.frame();
    const qint64 ww = f.renderer.ww(), wl = f.renderer.wl();
    for (const QPointF to : {QPointF(120, 100), QPointF(180, 40), QPointF(20, 250)})
        f.mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::NoButton);
    // Moves without a button add nothing to the pending input; they only emit pointerMoved.
    EXPECT_EQ(f.view.takeInput(), QXMTKView2D::Input{});
    f.frames(2);
    EXPECT_EQ(f.renderer.ww(), ww);
    EXPECT_EQ(f.renderer.wl(), wl);
    ASSERT_EQ(told.size(), 3u);
    // The last move at y 250 in a 300-point view is reported at y 50.
    EXPECT_EQ(told[2], QPointF(20, 50)) << "in view points, y up";
}

// Ctrl+wheel zooms about the pointer, a middle drag pans, a middle double click asks for the
// fitted view; none of them touches the window or the slice.
TEST(QXMTKView2DTest, ZoomPanAndTheFittedViewHaveTheirOwnSums) {
    QXMTKView2DFixture f;
    // Ctrl turns these wheels into zoom: 240 + 120 is 360 eighths, 3 notches.
    f.wheel(240, Qt::ControlModifier, {100, 50});
    f.wheel(120, Qt::ControlModifier, {100, 60});
    f.mouse(QEvent::MouseButtonPress, {10, 10}, Qt::MiddleButton, Qt::MiddleButton);
    f.mouse(QEvent::MouseMove, {16, 4}, Qt::NoButton, Qt::MiddleButton);
    f.mouse(QEvent::MouseMove, {25, 9}, Qt::NoButton, Qt::MiddleButton);
    f.mouse(QEvent::MouseButtonRelease, {25, 9}, Qt::MiddleButton, Qt::NoButton);
    QXMTKView2D::Input expected;
    expected.zoomNotches = 3;
    // The zoom centre is the later wheel's position, (100, 60), flipped to 300 - 60 = 240.
    expected.zoomAt = QPointF(100, 240);
    expected.panX = 15;
    // The middle drag goes 10 -> 4 -> 9 in y, a sum of -1 in screen direction, and 10 -> 25 in x,
    // 15.
    expected.panY = -1;
    EXPECT_EQ(f.view.takeInput(), expected);

    f.mouse(QEvent::MouseButtonDblClick, {25, 9}, Qt::MiddleButton, Qt::MiddleButton);
    f.mouse(QEvent::MouseButtonRelease, {25, 9}, Qt::MiddleButton, Qt::NoButton);
    // The earlier input was already taken, so this take holds only the reset request.
    EXPECT_TRUE(f.view.takeInput().resetPlacement);

    // The renderer takes them: 3 notches zoom by 2^(3/4); the window and slice stay.
    f.frame();
    const qint64 ww = f.renderer.ww();
    f.wheel(360, Qt::ControlModifier, {200, 150});
    f.frame();
    // Each notch zooms by 2^(1/4); 360 eighths is 3 notches, 2^0.75.
    EXPECT_DOUBLE_EQ(f.renderer.placement().zoom(), std::exp2(0.75));
    EXPECT_EQ(f.renderer.ww(), ww);
    EXPECT_EQ(f.renderer.selectedZ(), 0);
    f.mouse(QEvent::MouseButtonDblClick, {25, 9}, Qt::MiddleButton, Qt::MiddleButton);
    f.frame();
    // The double click brings the zoom back to the fitted 1.
    EXPECT_DOUBLE_EQ(f.renderer.placement().zoom(), 1);
}

TEST(QXMTKView2DTest, DragsAddUpWholePointsUntilTakenAndAPressClearsThem) {
    QXMTKView2DFixture f;
    // Each event is cut to whole points before it is added: 2.7 gives 2 and -0.4 gives 0.
    f.view.mouseDragged(dragEvent(2.7, -0.4));
    EXPECT_EQ(f.view.deltaX(), 2);
    EXPECT_EQ(f.view.deltaY(), 0) << "-0.4 truncates toward zero";
    f.view.mouseDragged(dragEvent(2.7, -1.9));
    EXPECT_EQ(f.view.deltaX(), 4) << "each event's whole points, then summed";
    EXPECT_EQ(f.view.deltaY(), -1);

    // The notch comes before the press to show that a press clears only the drag sums.
    f.wheel(-120);
    f.press();
    EXPECT_EQ(f.view.deltaX(), 0);
    EXPECT_EQ(f.view.deltaY(), 0);
    EXPECT_EQ(f.view.swipeZ(), -1) << "a press leaves the scroll";
    f.dragBy({3, -1});
    f.dragBy({-10, 22});
    f.release();
    // Here Input's first three members hold the x and y drag sums and the notch sum: 3 - 10 = -7
    // and -1 + 22 = 21.
    EXPECT_EQ(f.view.takeInput(), (QXMTKView2D::Input{-7, 21, -1})) << "moving down the screen is positive";
    EXPECT_EQ(f.view.takeInput(), QXMTKView2D::Input{}) << "taken once";
}

TEST(QXMTKView2DTest, AHeldDragChangesNothingMore) {
    QXMTKView2DFixture f;
    f.press();
    f.dragBy({10, 4});
    f.frame();
    // A left drag adds x to the width and takes y from the level: 350 + 10 = 360 and 50 - 4 = 46.
    EXPECT_EQ(f.renderer.ww(), 360);
    EXPECT_EQ(f.renderer.wl(), 46);
    f.frames(5);  // the button still held, the pointer still
    EXPECT_EQ(f.renderer.ww(), 360);
    EXPECT_EQ(f.renderer.wl(), 46);
    f.release();
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 360);
}

TEST(QXMTKView2DTest, EventsBeforeAFrameActOnceTogether) {
    QXMTKView2DFixture f;
    f.press();
    for (int i = 0; i < 3; ++i)
        f.dragBy({10, 0});
    f.frame();
    // Three moves of 10 add up before the frame and act once: 350 + 30 = 380.
    EXPECT_EQ(f.renderer.ww(), 380);
    f.frames(3);
    EXPECT_EQ(f.renderer.ww(), 380);
}

TEST(QXMTKView2DTest, ADragChangesTheWindowAlikeFastOrSlow) {
    // 100 points right and 40 down, the pointer on whole points as a mouse reports it.
    struct Case {
        int frames;
        int eventsPerFrame;
    };
    // Cases cover the same drag spread over many frames, packed into one frame, and points
    // between.
    const Case cases[] = {{10, 1}, {1, 100}, {4, 25}, {1, 1}, {100, 1}};
    for (const Case& c : cases) {
        QXMTKView2DFixture f;
        const QPointF start = f.pointer;
        const int events = c.frames * c.eventsPerFrame;
        f.press();
        for (int i = 0, k = 0; i < c.frames; ++i) {
            for (int e = 0; e < c.eventsPerFrame; ++e) {
                ++k;
                // Targets are rounded to whole points, so every step's delta is whole and no
                // fraction is lost to truncation.
                const QPointF to = start + QPointF(std::round(100.0 * k / events), std::round(40.0 * k / events));
                f.dragBy(to - f.pointer);
            }
            f.frame();
        }
        // The extra frames show that no leftover sum acts later.
        f.frames(2);
        // Width 350 + 100 = 450 and level 50 - 40 = 10 in every case.
        EXPECT_EQ(f.renderer.ww(), 450) << c.frames << " x " << c.eventsPerFrame;
        EXPECT_EQ(f.renderer.wl(), 10) << c.frames << " x " << c.eventsPerFrame;
    }
}

TEST(QXMTKView2DTest, HoveringChangesNothing) {
    QXMTKView2DFixture f;
    f.mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    f.mouse(QEvent::MouseMove, {60, 90}, Qt::NoButton, Qt::NoButton);
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 350);
    EXPECT_EQ(f.renderer.wl(), 50);
}

TEST(QXMTKView2DTest, EachNotchMovesOneSlice) {
    QXMTKView2DFixture f;
    f.renderer.setSelectedZ(100);
    // A notch away from the user (+120) moves the slice down and one toward the user (-120) moves
    // it up.
    f.wheel(-120);  // one notch towards the user: one slice up
    EXPECT_EQ(f.view.swipeZ(), -1);
    f.frames(5);
    EXPECT_EQ(f.renderer.selectedZ(), 101);
    EXPECT_EQ(f.view.swipeZ(), 0);

    // Three notches before the next frame: three slices at once.
    f.wheel(120);
    f.wheel(120);
    f.wheel(120);
    f.frame();
    // Three notches taken in one frame go from 101 to 98.
    EXPECT_EQ(f.renderer.selectedZ(), 98);
    f.frames(3);
    EXPECT_EQ(f.renderer.selectedZ(), 98);

    // Touchpad fractions add up to whole notches; -3.9 notches truncate to 3 slices, the
    // fraction carried to the next event.
    f.wheel(40);
    f.wheel(40);
    f.wheel(40);
    f.frames(2);
    EXPECT_EQ(f.renderer.selectedZ(), 97);
    // -468 eighths is -3.9 notches; 3 act now and -0.9 is kept for the next event.
    f.wheel(-468);
    EXPECT_EQ(f.view.swipeZ(), -3);
    f.frames(2);
    EXPECT_EQ(f.renderer.selectedZ(), 100);
    f.wheel(-12);
    f.frame();
    EXPECT_EQ(f.renderer.selectedZ(), 101) << "0.9 carried over and 0.1 more make a notch";
}

TEST(QXMTKView2DTest, AHiddenViewStillTakesItsInput) {
    QXMTKView2DFixture f;
    f.press();
    f.dragBy({12, 0});
    f.wheel(-120);
    // Unpaused, the view's own clock calls the renderer even though the view was never shown.
    f.view.setPaused(false);
    // The 12-point drag gives 350 + 12 = 362, and the notch moves slice 0 to 1.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.renderer.ww() == 362; }, 10000)) << "the clock runs unseen";
    EXPECT_EQ(f.renderer.selectedZ(), 1);
    EXPECT_TRUE(f.device->committed().empty()) << "nothing drawn";
    // Later ticks of the clock must not apply the same input again.
    QTest::qWait(100);
    EXPECT_EQ(f.renderer.ww(), 362);
    EXPECT_EQ(f.renderer.selectedZ(), 1);
}
