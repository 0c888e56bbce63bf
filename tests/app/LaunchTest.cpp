// The real application in this process under X: it starts on the 2D viewer window, the
// toolbar switches to measuring, a mouse drag draws a measurement that a picture of the
// window shows, and closing the last window ends the application.
#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "app/WindowController2D.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/Window.h"
#include "viewer2d/AnnotationView.h"
#include "viewer2d/ViewController2D.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The measurement colour (0, 0.55, 0.55) over the black around the head, at the line's
// alpha of 0.8 or the label's of 1.
bool isTeal(QRgb p) { return qRed(p) < 30 && qGreen(p) > 50 && std::abs(qGreen(p) - qBlue(p)) < 20; }
bool isLabelTeal(QRgb p) { return isTeal(p) && qGreen(p) >= 128; }

}  // namespace

TEST(LaunchTest, MeasuringWithTheToolbarAndTheMouseShowsTheLineAndItsLength) {
    AppDelegate delegate;
    launchApplication(delegate);
    ASSERT_EQ(kit::Application::shared().windows().size(), 1);
    kit::Window* window = kit::Application::shared().windows().first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto* content = static_cast<ViewController2D*>(window->contentViewController());
    AnnotationView* overlay = content->annotationview();
    ASSERT_EQ(overlay->size(), content->gpuView()->size()) << "sized by the view's first layout";

    auto* toolbar = window->findChild<kit::Toolbar*>("ToolBar2D");
    ASSERT_NE(toolbar, nullptr);
    QWidget* measure = toolbar->widgetForAction(toolbar->itemAction(toolbar->itemIdentifiers().indexOf("item2")));
    ASSERT_NE(measure, nullptr);
    QTest::mouseClick(measure, Qt::LeftButton);
    EXPECT_EQ(overlay->mode2dviewer(), 1);

    // Across the air above the head, clear of the corner labels.
    const int y = 60;
    const QPoint from(overlay->width() / 2 - 150, y), to(overlay->width() / 2 + 150, y);
    // The overlay swallows the click that activates its window: the press must find it active.
    QApplication::setActiveWindow(window);
    QTest::mousePress(overlay, Qt::LeftButton, {}, from);
    for (int x = from.x() + 10; x <= to.x(); x += 10)
        QTest::mouseMove(overlay, QPoint(x, y));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, to);
    ASSERT_TRUE(overlay->curROI());
    EXPECT_TRUE(overlay->distanceStr().startsWith("distance: ") && overlay->distanceStr().endsWith(" mm"));
    EXPECT_NE(overlay->distanceStr(), "distance:  0.00 mm");
    QTest::qWait(50);
    EXPECT_EQ(content->wwLabel()->text(), "WW: 350") << "the drag measured, it did not change the window";

    const QImage picture = window->grab().toImage();
    const QPoint origin = overlay->mapTo(window, QPoint(0, 0));
    int missing = 0;
    for (int x = from.x() + 5; x < to.x() - 5; x += 5) {
        bool found = false;
        for (int dy = -2; dy <= 2; ++dy)
            found = found || isTeal(picture.pixel(origin + QPoint(x, y + dy)));
        missing += !found;
    }
    EXPECT_EQ(missing, 0) << "the line runs along the whole drag";
    int label = 0;
    for (int dy = -20; dy <= 0; ++dy)
        for (int dx = 0; dx <= 140; ++dx)
            label += isLabelTeal(picture.pixel(origin + to + QPoint(dx, dy)));
    EXPECT_GT(label, 20) << "the label starts at the line's end";
    int elsewhere = 0;
    for (int dy = 40; dy <= 60; ++dy)
        for (int dx = 0; dx <= 140; ++dx)
            elsewhere += isTeal(picture.pixel(origin + from + QPoint(dx, dy)));
    EXPECT_EQ(elsewhere, 0);

    // Linux: with the last window closed the application ends.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    QTimer::singleShot(0, window, &QWidget::close);
    QTimer::singleShot(20000, qApp, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    kit::Application::shared().terminate();
    kit::Application::shared().setDelegate(nullptr);
}
