// The real application's window rules under X, from a user's side: with the 2D window
// closed, Ctrl+3 pressed in a 3D window opens one more 3D window and then brings the second
// to the front, never a third; Ctrl+2 opens the 2D window again, in front; the two 3D
// windows differ in title and place.
#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "app/WindowController2D.h"
#include "document/VolumeDocument.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/ViewController2D.h"
#include "viewer3d/ViewController3D.h"
#include "AppWindows.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// QObject::inherits matches by class name, so a window counts when its content view controller is
// of that class or derives from it; windows without content are skipped.
QList<kit::Window*> windowsWith(const char* contentClass) {
    QList<kit::Window*> found;
    for (kit::Window* w : windows())
        if (w->contentViewController() && w->contentViewController()->inherits(contentClass))
            found << w;
    return found;
}

// Ctrl+`key` in `window` once it is the active one, as a user presses it.
void press(kit::Window& window, Qt::Key key) {
    // Key clicks reach the shortcuts only in the active window, so the helper waits for
    // activation; its ASSERT ends only this helper, not the test.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, key, Qt::ControlModifier);
    // Events are processed after the click so that windows opened by the shortcut exist before the
    // caller counts them.
    QCoreApplication::processEvents();
}

}  // namespace

TEST(WindowRulesTest, Ctrl3FromA3DWindowKeepsTwoAndCtrl2BringsThe2DWindowBackInFront) {
    AppDelegate delegate;
    launchApplication(delegate);
    // Without this, closing the 2D window could quit the application in the middle of the test.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    ASSERT_EQ(windowsWith("ViewController2D").size(), 1);
    kit::Window* viewer2D = windowsWith("ViewController2D").first();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer2D));

    // Ctrl+3 from the 2D window opens the first 3D window.
    press(*viewer2D, Qt::Key_3);
    ASSERT_EQ(windowsWith("ViewController3D").size(), 1);
    kit::Window* first3D = windowsWith("ViewController3D").first();
    viewer2D->close();
    // Deferred deletions are run so that the closed 2D window is gone before windowsWith looks
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(windowsWith("ViewController2D").isEmpty());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first3D));

    press(*first3D, Qt::Key_3);
    ASSERT_EQ(windowsWith("ViewController3D").size(), 2) << "Ctrl+3 works without the 2D window";
    kit::Window* second3D = windowsWith("ViewController3D").at(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second3D));
    // A third Ctrl+3, pressed from the first window, brings the second window to the front instead
    // of opening another.
    press(*first3D, Qt::Key_3);
    EXPECT_EQ(windowsWith("ViewController3D").size(), 2) << "at most two 3D windows";
    EXPECT_TRUE(QTest::qWaitForWindowActive(second3D)) << "the second came to the front";

    EXPECT_NE(first3D->windowTitle(), second3D->windowTitle());
    // The second 3D window's title carries "(2)" after the sample volume's name.
    EXPECT_EQ(second3D->windowTitle(), "Sample volume - 3D (2)");
    EXPECT_NE(first3D->pos(), second3D->pos());
    // Both frames must lie within the screen's available area, besides being in different places.
    const QRect screen = second3D->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(first3D->frameGeometry()));
    EXPECT_TRUE(screen.contains(second3D->frameGeometry()));

    press(*second3D, Qt::Key_2);
    const QList<kit::Window*> reopened = windowsWith("ViewController2D");
    ASSERT_EQ(reopened.size(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(reopened.first())) << "the 2D window is in front";
    EXPECT_EQ(windowsWith("ViewController3D").size(), 2);
    // A second Ctrl+2 brings back the same 2D window, compared by pointer.
    press(*second3D, Qt::Key_2);
    EXPECT_EQ(windowsWith("ViewController2D"), reopened) << "shown again, not a second one";
    EXPECT_TRUE(QTest::qWaitForWindowActive(reopened.first()));

    // The application is terminated and the delegate detached, since the delegate is a local that
    // dies with the test.
    kit::Application::shared().terminate();
    kit::Application::shared().setDelegate(nullptr);
}

// The 2D window opened again shows the document's volume, window and slice, not the sample
// it started with.
TEST(WindowRulesTest, TheReopened2DWindowShowsTheDocumentsVolume) {
    AppDelegate delegate;
    launchApplication(delegate);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    VolumeLoad loaded;
    // A 4 by 3 by 5 volume with unit spacing; the data is 4*3*5*2 = 120 zero bytes, two bytes for
    // each of the 60 cells.
    auto volume = std::make_shared<QXData>();
    volume->setWidth(4);
    volume->setHeight(3);
    volume->setDepth(5);
    volume->setCellspaceX(1);
    volume->setCellspaceY(1);
    volume->setCellspaceZ(1);
    volume->setData(std::make_shared<const QByteArray>(4 * 3 * 5 * 2, '\0'));
    loaded.volume = volume;
    loaded.volumeName = QStringLiteral("SHEPP LOGAN PHANTOM");
    // open returns nothing on success, and an error otherwise.
    ASSERT_EQ(delegate.document().open(loaded), std::nullopt);
    // The window {-20, 90} comes back as a level of -20 and a width of 90, and the point's z of 3
    // as the selected slice.
    delegate.document().setWindow({-20, 90});
    delegate.document().setPoint({0, 0, 3});
    delegate.wc2D()->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing and reopening through the delegate's menu action builds a new 2D window, which must
    // take its state from the document.
    delegate.menShow2DViewerAction(nullptr);
    auto* content = static_cast<ViewController2D*>(delegate.wc2D()->window()->contentViewController());
    EXPECT_EQ(content->renderer()->volume().depth(), 5u);
    EXPECT_EQ(content->renderer()->data(), volume->data());
    EXPECT_EQ(content->renderer()->wl(), -20) << "the window the document was left with";
    EXPECT_EQ(content->renderer()->ww(), 90);
    EXPECT_EQ(content->renderer()->selectedZ(), 3) << "the slice of the document's point";
    // The title is the volume's name, an em dash, and "QX viewer".
    EXPECT_EQ(delegate.wc2D()->window()->windowTitle(), "SHEPP LOGAN PHANTOM — QX viewer");
    kit::Application::shared().terminate();
    kit::Application::shared().setDelegate(nullptr);
}
