// The 3D view's input: each event truncated toward zero and summed until the renderer
// takes the sums once per frame; a left mouse-down clears four of them.
#include "viewer3d/QXMTKView3D.h"

#include "kit/gpu/RecordingDevice.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

struct QXMTKView3DFixture {
    QXMTKView3D view{nullptr, std::make_shared<gpu::RecordingDevice>()};

    QXMTKView3DFixture() {
        view.setPaused(true);
        view.resize(400, 300);
        QApplication::setActiveWindow(&view);
    }
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        // The event carries the point both in view coordinates and mapped to the screen.
        QMouseEvent e(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void wheel(int angle) {
        // Only the angle delta is set; a notch is 120 of it, so 120 and -360 later sum to -2.
        QWheelEvent e(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    }
};

// What the view passes on: every event it is given.
class Recorder : public QWidget, public kit::EventHandling {
public:
    Recorder() : kit::EventHandling(static_cast<QWidget&>(*this)) {}
    std::vector<kit::Event::Type> types;

    // Each handler records only the type, so the test compares the kinds and their order.
    void mouseDown(const kit::Event& e) override { types.push_back(e.type); }
    void mouseDragged(const kit::Event& e) override { types.push_back(e.type); }
    void mouseUp(const kit::Event& e) override { types.push_back(e.type); }
    void rightMouseDown(const kit::Event& e) override { types.push_back(e.type); }
    void rightMouseDragged(const kit::Event& e) override { types.push_back(e.type); }
    void rightMouseUp(const kit::Event& e) override { types.push_back(e.type); }
    void scrollWheel(const kit::Event& e) override { types.push_back(e.type); }
};

// The scroll field is set beside deltaY; the scroll cases give both the same value.
kit::Event event(kit::Event::Type type, double dx, double dy, double scroll = 0) {
    kit::Event e;
    e.type = type;
    e.deltaX = dx;
    e.deltaY = dy;
    e.scrollingDeltaY = scroll;
    return e;
}

}  // namespace

TEST(QXMTKView3DTest, EventsAreTruncatedThenSummedUntilTaken) {
    using T = kit::Event::Type;
    struct Case {
        const char* name;
        std::vector<kit::Event> events;
        ViewInput3D sums;
    };
    // Sums read left x, left y, scroll, right x, right y; each event truncates first, so two drags
    // of 2.9 give 2 + 2 = 4 rather than 5, and right drags of 3 and -1.5 give 3 - 1 = 2.
    const Case cases[] = {
        {"one drag (3.9, -2.2)", {event(T::LeftMouseDragged, 3.9, -2.2)}, {3, -2, 0, 0, 0}},
        {"each event truncated before the sum", {event(T::LeftMouseDragged, 2.9, 0.7), event(T::LeftMouseDragged, 2.9, 0.7)},
         {4, 0, 0, 0, 0}},
        {"right drags", {event(T::RightMouseDragged, 3, -4), event(T::RightMouseDragged, -1.5, 0)}, {0, 0, 0, 2, -4}},
        {"scroll 0.4 is nothing", {event(T::ScrollWheel, 0, 0.4, 0.4)}, {0, 0, 0, 0, 0}},
        {"two notches", {event(T::ScrollWheel, 0, 1, 1), event(T::ScrollWheel, 0, 1, 1)}, {0, 0, 2, 0, 0}},
        {"a mouse-down clears all but the scroll",
         {event(T::LeftMouseDragged, 5, 5), event(T::RightMouseDragged, 5, 5), event(T::ScrollWheel, 0, -2, -2),
          event(T::LeftMouseDown, 0, 0), event(T::LeftMouseDragged, 1, 0)},
         {1, 0, -2, 0, 0}},
        {"a mouse-up changes nothing", {event(T::LeftMouseDragged, 5, 6), event(T::LeftMouseUp, 0, 0)}, {5, 6, 0, 0, 0}},
        {"a right mouse-down clears nothing", {event(T::RightMouseDragged, 5, 6), event(T::RightMouseDown, 0, 0)},
         {0, 0, 0, 5, 6}},
    };
    // A fresh fixture per case keeps one case's sums out of the next.
    for (const Case& c : cases) {
        QXMTKView3DFixture f;
        for (const kit::Event& e : c.events)
            f.view.dispatch(e);
        // In the mouse-down case the left and right sums of 5 are cleared while the scroll keeps
        // -2, and the drag after it adds 1 to left x.
        EXPECT_EQ(f.view.takeInput(), c.sums) << c.name;
        // Taking the sums resets all five to zero.
        EXPECT_EQ(f.view.takeInput(), ViewInput3D{}) << c.name << ": taking clears";
    }
}

TEST(QXMTKView3DTest, RealMouseAndWheelEvents) {
    QXMTKView3DFixture f;
    // Moves from (100, 100) to (103, 99) to (96, 120) give deltas (3, -1) and (-7, 21), summing to
    // (-4, 20); the release adds nothing.
    f.mouse(QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton, Qt::LeftButton);
    f.mouse(QEvent::MouseMove, {103, 99}, Qt::NoButton, Qt::LeftButton);
    f.mouse(QEvent::MouseMove, {96, 120}, Qt::NoButton, Qt::LeftButton);
    f.mouse(QEvent::MouseButtonRelease, {96, 120}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.view.takeInput(), (ViewInput3D{-4, 20, 0, 0, 0})) << "y grows downward";

    // Moves with no button held add nothing.
    f.mouse(QEvent::MouseMove, {10, 10}, Qt::NoButton, Qt::NoButton);  // hovering
    f.mouse(QEvent::MouseMove, {60, 90}, Qt::NoButton, Qt::NoButton);
    f.wheel(120);
    f.wheel(-360);
    EXPECT_EQ(f.view.takeInput(), (ViewInput3D{0, 0, -2, 0, 0}));

    // Dragging right from (50, 50) to (58, 40) fills the last two fields with (8, -10).
    f.mouse(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton);
    f.mouse(QEvent::MouseMove, {58, 40}, Qt::NoButton, Qt::RightButton);
    f.mouse(QEvent::MouseButtonRelease, {58, 40}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(f.view.takeInput(), (ViewInput3D{0, 0, 0, 8, -10}));
}

TEST(QXMTKView3DTest, EveryEventIsPassedOn) {
    using T = kit::Event::Type;
    QXMTKView3DFixture f;
    Recorder next;
    // The view hands each event on, including those it sums.
    f.view.setNextResponder(&next);
    const std::vector<T> types{T::LeftMouseDown,  T::LeftMouseDragged,  T::LeftMouseUp, T::RightMouseDown,
                               T::RightMouseDragged, T::RightMouseUp, T::ScrollWheel};
    for (const T type : types)
        f.view.dispatch(event(type, 1, 1, 1));
    EXPECT_EQ(next.types, types);
    // Mouse-moved events stay off, so hovering adds no input.
    EXPECT_FALSE(f.view.acceptsMouseMovedEvents()) << "hovering never turns the volume";
}
