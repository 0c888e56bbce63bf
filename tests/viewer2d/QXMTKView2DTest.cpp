// The 2D view's input: real Qt events in, the recorded movements out, and the scroll rule
// (each scroll event acts for exactly one frame).
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct Fixture {
    std::shared_ptr<gpu::RecordingDevice> device = std::make_shared<gpu::RecordingDevice>();
    QXMTKView2D view{nullptr, device};
    QXRenderer2D renderer{view};

    Fixture() {
        view.setPaused(true);
        view.resize(400, 300);
        view.setDelegate(&renderer);
        // The first click into an inactive window is swallowed; these clicks go to an
        // active one.
        QApplication::setActiveWindow(&view);
    }
    ~Fixture() { view.setDelegate(nullptr); }

    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void wheel(int angle) {
        QWheelEvent e(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }
    void frame() { view.drawFrame(nullptr); }
};

}  // namespace

TEST(QXMTKView2DTest, DragRecordsWholePointsAndPressOrReleaseClearsThem) {
    Fixture f;
    kit::Event fractional;
    fractional.type = kit::Event::Type::LeftMouseDragged;
    fractional.deltaX = 2.7;
    fractional.deltaY = -0.4;
    f.view.mouseDragged(fractional);
    EXPECT_EQ(f.view.deltaX(), 2);
    EXPECT_EQ(f.view.deltaY(), 0) << "-0.4 truncates toward zero";

    f.mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(f.view.deltaX(), 0);
    f.mouse(QEvent::MouseMove, {103, 99}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.view.deltaX(), 3);
    EXPECT_EQ(f.view.deltaY(), -1);
    f.mouse(QEvent::MouseMove, {96, 120}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.view.deltaX(), -7);
    EXPECT_EQ(f.view.deltaY(), 21) << "moving down the screen is positive";

    // A drag held still keeps acting, frame after frame.
    f.frame();
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 350 - 14);
    EXPECT_EQ(f.renderer.wl(), 50 - 42);

    f.mouse(QEvent::MouseButtonRelease, {96, 120}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.view.deltaX(), 0);
    EXPECT_EQ(f.view.deltaY(), 0);
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 336) << "no drift after the button is released";

    f.mouse(QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(f.view.deltaX(), 0);
}

TEST(QXMTKView2DTest, HoveringChangesNothing) {
    Fixture f;
    f.mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);
    f.mouse(QEvent::MouseMove, {60, 90}, Qt::NoButton, Qt::NoButton);
    f.frame();
    EXPECT_EQ(f.renderer.ww(), 350);
    EXPECT_EQ(f.renderer.wl(), 50);
}

TEST(QXMTKView2DTest, EachScrollEventActsForExactlyOneFrame) {
    Fixture f;
    f.renderer.setSelectedZ(100);
    f.wheel(-120);  // one notch towards the user: one slice up
    EXPECT_EQ(f.view.swipeZ(), -1);
    for (int i = 0; i < 5; ++i)
        f.frame();
    EXPECT_EQ(f.renderer.selectedZ(), 101);
    EXPECT_EQ(f.view.swipeZ(), 0);

    // Three notches before the next frame: three slices, one per frame.
    f.wheel(120);
    f.wheel(120);
    f.wheel(120);
    for (int i = 0; i < 6; ++i)
        f.frame();
    EXPECT_EQ(f.renderer.selectedZ(), 98);

    // Touchpad fractions add up to whole notches; -3.9 notches truncate to 3 slices.
    f.wheel(40);
    f.wheel(40);
    f.wheel(40);
    for (int i = 0; i < 6; ++i)
        f.frame();
    EXPECT_EQ(f.renderer.selectedZ(), 97);
    f.wheel(-468);
    EXPECT_EQ(f.view.swipeZ(), -3);
    f.frame();
    f.frame();
    EXPECT_EQ(f.renderer.selectedZ(), 100);
}
