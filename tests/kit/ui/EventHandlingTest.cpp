// One event plumbing for the plain views and the GPU views: real Qt events in, the
// platform's handlers out, with the pointer-motion, first-mouse, next-responder and context
// menu rules.
#include "kit/ui/EventHandling.h"
#include "kit/ui/GPUView.h"
#include "kit/ui/View.h"
#include "kit/gpu/RecordingDevice.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Type = kit::Event::Type;

// Records what reaches its handlers, then lets the base pass it on.
template <class Base>
struct Recording : Base {
    using Base::Base;
    // Types in the order they reached the handlers; the scroll handler leaves out events whose
    // scrollingDeltaY is zero, so one wheel notch adds exactly one entry.
    std::vector<Type> received;
    std::vector<int> clickCounts;  // of the middle presses
    // Answer given by acceptsFirstMouse for every event; the activation test sets it to false and
    // then true.
    bool firstMouse = false;
    // Returned by menuForEvent for every event; while null a right press shows no menu.
    QMenu* menu = nullptr;

    void record(const kit::Event& e) { received.push_back(e.type); }
    // Each override records first and then calls the base, so the recorded order is the arrival
    // order and the base still forwards the event to a next responder.
    void mouseDown(const kit::Event& e) override {
        record(e);
        Base::mouseDown(e);
    }
    void mouseDragged(const kit::Event& e) override {
        record(e);
        Base::mouseDragged(e);
    }
    void mouseUp(const kit::Event& e) override {
        record(e);
        Base::mouseUp(e);
    }
    void mouseMoved(const kit::Event& e) override {
        record(e);
        Base::mouseMoved(e);
    }
    void rightMouseDown(const kit::Event& e) override {
        record(e);
        Base::rightMouseDown(e);
    }
    void rightMouseDragged(const kit::Event& e) override {
        record(e);
        Base::rightMouseDragged(e);
    }
    void rightMouseUp(const kit::Event& e) override {
        record(e);
        Base::rightMouseUp(e);
    }
    void otherMouseDown(const kit::Event& e) override {
        record(e);
        // everything() sends a middle press and then a middle double click, so a view that
        // receives both records {1, 2}.
        clickCounts.push_back(e.clickCount);
        Base::otherMouseDown(e);
    }
    void otherMouseDragged(const kit::Event& e) override {
        record(e);
        Base::otherMouseDragged(e);
    }
    void otherMouseUp(const kit::Event& e) override {
        record(e);
        Base::otherMouseUp(e);
    }
    void scrollWheel(const kit::Event& e) override {
        if (e.scrollingDeltaY != 0)  // not the closing event of the GPU view's scroll rule
            record(e);
        Base::scrollWheel(e);
    }
    bool acceptsFirstMouse(const kit::Event&) const override { return firstMouse; }
    QMenu* menuForEvent(const kit::Event&) override { return menu; }
};

using PlainView = Recording<kit::View>;

struct GPUView : Recording<kit::GPUView> {
    // Paused, the frame clock runs nothing, so only the events sent here reach the handlers.
    GPUView() : Recording<kit::GPUView>(nullptr, std::make_shared<gpu::RecordingDevice>()) { setPaused(true); }
};

// The global position is mapped from the local one so the two agree. sendEvent delivers
// synchronously, so the handlers have run by the time it returns.
void mouse(QWidget& w, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// One upward notch: an angle delta of 120 on y, at local (5, 5), with no scroll phase.
void wheel(QWidget& w) {
    QWheelEvent e(QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
}

// Every kind of input once: a left click with a drag, a double click, a right click with a
// drag, a middle click with a drag and a middle double click, a hover and a notch of the wheel.
void everything(QWidget& w) {
    // Press, move with the left button held, release: LeftMouseDown, LeftMouseDragged,
    // LeftMouseUp.
    mouse(w, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseMove, {12, 10}, Qt::NoButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, {12, 10}, Qt::LeftButton, Qt::NoButton);
    // A double click arrives as its own event type and maps to a second LeftMouseDown, with no
    // press sent before it.
    mouse(w, QEvent::MouseButtonDblClick, {12, 10}, Qt::LeftButton, Qt::LeftButton);
    mouse(w, QEvent::MouseButtonRelease, {12, 10}, Qt::LeftButton, Qt::NoButton);
    mouse(w, QEvent::MouseButtonPress, {20, 20}, Qt::RightButton, Qt::RightButton);
    mouse(w, QEvent::MouseMove, {22, 20}, Qt::NoButton, Qt::RightButton);
    mouse(w, QEvent::MouseButtonRelease, {22, 20}, Qt::RightButton, Qt::NoButton);
    mouse(w, QEvent::MouseButtonPress, {20, 20}, Qt::MiddleButton, Qt::MiddleButton);
    mouse(w, QEvent::MouseMove, {24, 20}, Qt::NoButton, Qt::MiddleButton);
    mouse(w, QEvent::MouseButtonRelease, {24, 20}, Qt::MiddleButton, Qt::NoButton);
    mouse(w, QEvent::MouseButtonDblClick, {24, 20}, Qt::MiddleButton, Qt::MiddleButton);
    mouse(w, QEvent::MouseButtonRelease, {24, 20}, Qt::MiddleButton, Qt::NoButton);
    // The only move with no button held, so it is the only candidate for MouseMoved.
    mouse(w, QEvent::MouseMove, {30, 30}, Qt::NoButton, Qt::NoButton);
    wheel(w);
}

// Fourteen entries, one per event from everything() except the buttonless move.
const std::vector<Type> kWithoutMotion{
    Type::LeftMouseDown,  Type::LeftMouseDragged,  Type::LeftMouseUp,    Type::LeftMouseDown,
    Type::LeftMouseUp,    Type::RightMouseDown,    Type::RightMouseDragged, Type::RightMouseUp,
    Type::OtherMouseDown, Type::OtherMouseDragged, Type::OtherMouseUp,   Type::OtherMouseDown,
    Type::OtherMouseUp,   Type::ScrollWheel};

std::vector<Type> withMotion() {
    std::vector<Type> expected = kWithoutMotion;
    // The hover comes just before the wheel notch, so MouseMoved goes second to last, in front of
    // ScrollWheel.
    expected.insert(expected.end() - 1, Type::MouseMoved);
    return expected;
}

template <class V>
class EventHandlingTest : public testing::Test {
protected:
    // Making the view the active window means a press is an ordinary click and not a
    // window-activating one, which would be dropped unless first mouse is accepted.
    EventHandlingTest() {
        view.resize(100, 100);
        QApplication::setActiveWindow(&view);
    }
    V view;
};

using Views = testing::Types<PlainView, GPUView>;
// Every test runs once with the plain view and once with the GPU view.
TYPED_TEST_SUITE(EventHandlingTest, Views);

}  // namespace

TYPED_TEST(EventHandlingTest, PointerMotionReachesOnlyViewsThatAskForIt) {
    everything(this->view);
    EXPECT_EQ(this->view.received, kWithoutMotion);

    // A fresh view of the same type, so the default view's list above is not mixed into this one.
    TypeParam asking;
    asking.resize(100, 100);
    QApplication::setActiveWindow(&asking);
    // Asking for motion must turn on Qt's mouse tracking; without it Qt sends no buttonless moves
    // and MouseMoved never arrives.
    asking.setAcceptsMouseMovedEvents(true);
    EXPECT_TRUE(asking.hasMouseTracking()) << "asking turns on Qt's pointer motion";
    everything(asking);
    EXPECT_EQ(asking.received, withMotion());
    EXPECT_EQ(asking.clickCounts, (std::vector<int>{1, 2})) << "the middle double click";
}

TYPED_TEST(EventHandlingTest, TheClickThatActivatesTheWindowActsOnlyWhereFirstMouseIsAccepted) {
    QWidget other;
    // Run once with each answer, clearing the record between runs.
    for (const bool accepts : {false, true}) {
        this->view.received.clear();
        this->view.firstMouse = accepts;
        // Another widget is active, so the press on the view is the click that activates its
        // window.
        QApplication::setActiveWindow(&other);
        mouse(this->view, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
        mouse(this->view, QEvent::MouseMove, {15, 10}, Qt::NoButton, Qt::LeftButton);
        mouse(this->view, QEvent::MouseButtonRelease, {15, 10}, Qt::LeftButton, Qt::NoButton);
        const std::vector<Type> all{Type::LeftMouseDown, Type::LeftMouseDragged, Type::LeftMouseUp};
        // The press, drag and release are either all delivered or all dropped; a delivered drag is
        // never left without its down.
        EXPECT_EQ(this->view.received, accepts ? all : std::vector<Type>{}) << accepts;
    }
}

TYPED_TEST(EventHandlingTest, WhatAnOverlayDoesNotKeepGoesOnToItsNextResponderWhileThatLives) {
    PlainView overlay;
    overlay.resize(100, 100);
    QApplication::setActiveWindow(&overlay);
    // Events the overlay passes on go to the view under test.
    overlay.setNextResponder(&this->view);
    everything(overlay);
    EXPECT_EQ(overlay.received, kWithoutMotion);
    EXPECT_EQ(this->view.received, kWithoutMotion) << "the same events, in order";

    auto next = std::make_unique<TypeParam>();
    overlay.setNextResponder(next.get());
    // Destroying the next responder clears the overlay's link, so the second run forwards to
    // nothing.
    next.reset();
    EXPECT_EQ(overlay.nextResponder(), nullptr);
    overlay.received.clear();
    everything(overlay);
    EXPECT_EQ(overlay.received, kWithoutMotion) << "nothing is passed to a view that is gone";
}

TYPED_TEST(EventHandlingTest, ARightPressShowsTheViewsMenuAfterRightMouseDown) {
    QMenu menu;
    menu.addAction(QStringLiteral("New Curve"));
    // With no menu set, a right press shows none.
    mouse(this->view, QEvent::MouseButtonPress, {20, 20}, Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(menu.isVisible()) << "no menu without one";

    this->view.menu = &menu;
    mouse(this->view, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(menu.isVisible()) << "not on a left press";
    mouse(this->view, QEvent::MouseButtonRelease, {10, 10}, Qt::LeftButton, Qt::NoButton);
    this->view.received.clear();
    // Received is cleared first, so the list shows that the right press still reaches
    // rightMouseDown while the menu is shown.
    mouse(this->view, QEvent::MouseButtonPress, {20, 20}, Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(this->view.received, std::vector<Type>{Type::RightMouseDown});
    // The menu is hidden before the test ends.
    menu.hide();
}
