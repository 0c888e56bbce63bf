// A window's content controller hears when its view is about to appear and when it
// disappears: on every show, every hide, the close, and a window deleted on screen.
#include "kit/ui/Storyboard.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Log of the lifecycle hooks with the view's visibility at each one; every test clears it first.
QStringList lifecycleSteps;

struct LifecycleContent : kit::ViewController {
    QWidget* loadView() override { return new QLabel("content"); }
    // Visibility is logged as 0 or 1, so the expected lists show willAppear runs before the view
    // is on screen and willDisappear while it still is.
    void viewWillAppear() override { lifecycleSteps << QStringLiteral("willAppear visible=%1").arg(view()->isVisible()); }
    void viewWillDisappear() override {
        lifecycleSteps << QStringLiteral("willDisappear visible=%1").arg(view()->isVisible());
    }
    void viewDidDisappear() override { lifecycleSteps << QStringLiteral("didDisappear visible=%1").arg(view()->isVisible()); }
};

struct LifecycleController : kit::WindowController {
    void windowWillClose() override { lifecycleSteps << "windowWillClose"; }
};

// Adds the scene on each call and returns a QPointer, which turns null once the window is deleted.
QPointer<kit::Window> openWindow() {
    kit::Storyboard::named("Lifecycle").addScene(
        "W", [] { return std::make_shared<LifecycleController>(); }, [] { return std::make_unique<LifecycleContent>(); });
    const auto controller = kit::Storyboard::named("Lifecycle").instantiateControllerWithIdentifier("W");
    return controller->window();
}

}  // namespace

TEST(ViewControllerTest, AppearanceFollowsTheWindowsShowsHidesAndClose) {
    lifecycleSteps.clear();
    QPointer<kit::Window> window = openWindow();
    ASSERT_TRUE(window);
    // Instantiating loads the window without showing it, so no hook has fired yet.
    EXPECT_TRUE(lifecycleSteps.isEmpty()) << "loading shows nothing";

    window->windowController()->showWindow(nullptr);
    window->show();  // already on screen: nothing new
    window->hide();
    window->show();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "closed windows go";
    // Trace: showWindow gives willAppear; the second show adds nothing; hide gives the disappear
    // pair; show gives willAppear again; close gives windowWillClose and then the disappear pair.
    const QStringList expected{
        "willAppear visible=0",    "willDisappear visible=1", "didDisappear visible=0",
        "willAppear visible=0",    "windowWillClose",         "willDisappear visible=1",
        "didDisappear visible=0",
    };
    EXPECT_EQ(lifecycleSteps, expected);
}

TEST(ViewControllerTest, AWindowDeletedOnScreenStillTellsItsContent) {
    lifecycleSteps.clear();
    QPointer<kit::Window> window = openWindow();
    window->show();
    // No close here, so windowWillClose never appears, yet the deletion still sends the disappear
    // pair.
    delete window.data();
    const QStringList expected{"willAppear visible=0", "willDisappear visible=1", "didDisappear visible=0"};
    EXPECT_EQ(lifecycleSteps, expected);
}
