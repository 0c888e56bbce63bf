// Qt's events in the platform's terms: locations in the window's content view with y up,
// movements with y down, wheel notches with their fractions carried over.
#include "kit/ui/Event.h"

#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Window {
    QMainWindow window;
    QWidget* content = new QWidget;
    QWidget* child = new QWidget(content);

    Window() {
        window.addToolBar(new QToolBar);
        window.setCentralWidget(content);
        window.resize(640, 480);
        window.show();
        child->setGeometry(100, 50, 200, 100);  // Qt's y down: 50 below the content's top
    }
};

QMouseEvent press(QPointF local, const QWidget& w) {
    return QMouseEvent(QEvent::MouseButtonPress, local, w.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                       Qt::AltModifier);
}

}  // namespace

TEST(EventTest, LocationIsInTheContentViewWithYUp) {
    Window w;
    kit::EventTranslator translator;
    const QMouseEvent e = press({10, 20}, *w.child);
    const kit::Event event = translator.mouse(kit::Event::Type::LeftMouseDown, e, *w.child);
    const double contentHeight = w.content->height();
    EXPECT_DOUBLE_EQ(event.locationInWindow.x(), 110);
    EXPECT_DOUBLE_EQ(event.locationInWindow.y(), contentHeight - 70) << "below the menu and tool bars, y up";
    EXPECT_EQ(event.modifierFlags, kit::ModifierOption);

    const QPointF inChild = kit::convertPointFromWindow(w.child, event.locationInWindow);
    EXPECT_DOUBLE_EQ(inChild.x(), 10);
    EXPECT_DOUBLE_EQ(inChild.y(), 100 - 20) << "the child's own y-up coordinates";
}

TEST(EventTest, MovementsAreSinceThePreviousEventWithYDown) {
    Window w;
    kit::EventTranslator translator;
    const QMouseEvent down = press({10, 20}, *w.child);
    EXPECT_EQ(translator.mouse(kit::Event::Type::LeftMouseDown, down, *w.child).deltaX, 0);
    const QPointF at(15, 32);
    const QMouseEvent drag(QEvent::MouseMove, at, w.child->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                           Qt::NoModifier);
    const kit::Event moved = translator.mouse(kit::Event::Type::LeftMouseDragged, drag, *w.child);
    EXPECT_DOUBLE_EQ(moved.deltaX, 5);
    EXPECT_DOUBLE_EQ(moved.deltaY, 12);
}

TEST(EventTest, WheelNotchesAndCarriedFractions) {
    Window w;
    kit::EventTranslator translator;
    struct Step {
        int angle;
        double expected;
    };
    // A notch is 120; touchpad steps of 40 add up to one notch on the third event, and the
    // fraction left by -3.9 notches makes a whole one with -0.1 more.
    const Step steps[] = {{120, 1},   {-240, -2}, {40, 1.0 / 3}, {40, 2.0 / 3}, {40, 1},
                          {-60, -0.5}, {-60, -1},  {-468, -3.9},  {-12, -1}};
    for (const Step& s : steps) {
        const QWheelEvent e(QPointF(5, 5), w.child->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, s.angle),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const kit::Event event = translator.wheel(e, *w.child);
        EXPECT_NEAR(event.scrollingDeltaY, s.expected, 1e-9) << s.angle;
        EXPECT_NEAR(event.deltaY, s.expected, 1e-9);
        EXPECT_EQ(std::trunc(event.deltaY), std::trunc(s.expected)) << "whole notches are whole";
    }
}
