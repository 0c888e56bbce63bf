// The application delegate with the real windows under X: the 2D viewer it takes hold of at
// launch, the show-2D-viewer command while that window is open and after it was closed,
// About windows, and the menu bar that every window carries.
#include "app/AppDelegate.h"
#include "app/Launch.h"
#include "app/QueryRetrieveWindow.h"
#include "app/WindowController2D.h"
#include "app/WindowControllerAbout.h"
#include "kit/ui/OpenPanel.h"
#include "kit/ui/WidgetResponderChain.h"
#include "kit/ui/Storyboard.h"
#include "../loading/SeriesFixture.h"
#include "../support/BusyWorkers.h"
#include "kit/ui/Window.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer2d/ViewController2D.h"
#include "AppWindows.h"

#include <QApplication>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Closes the window, then delivers the pending deferred deletions at once, since no event loop
// runs between the steps of a test; the checks that follow, such as a QPointer turning null or a
// weak_ptr expiring, rely on that deletion having happened.
void close(kit::Window* window) {
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The 2D viewer's content controller, or null when the delegate holds no 2D window controller or
// that controller has no window, as after the viewer was closed. The cast is not checked: the
// window's content is taken to be a ViewController2D.
ViewController2D* content2D(const AppDelegate& delegate) {
    return delegate.wc2D() && delegate.wc2D()->window()
               ? static_cast<ViewController2D*>(delegate.wc2D()->window()->contentViewController())
               : nullptr;
}

// Each test gets a fresh launch with its own delegate; TearDown ends the shared application and
// detaches the delegate, so the shared application keeps no pointer to this member once the
// fixture is destroyed.
class AppDelegateTest : public testing::Test {
protected:
    void SetUp() override {
        // The launch opens one 2D viewer window, which every test below reaches as
        // windows().first().
        launchApplication(delegate);
        // Closing windows here must not end the test program.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        // Terminating leaves no window open, as the quitting test checks with windows().isEmpty()
        // right after it.
        kit::Application::shared().terminate();
        kit::Application::shared().setDelegate(nullptr);
    }
    AppDelegate delegate;
};

}  // namespace

TEST_F(AppDelegateTest, TakesHoldOfTheInitialViewerAndShowsItInFrontWhileItIsOpen) {
    ASSERT_EQ(windows().size(), 1);
    kit::Window* initial = windows().first();
    EXPECT_EQ(delegate.initialwindow(), initial);
    ASSERT_NE(delegate.wc2D(), nullptr);
    EXPECT_EQ(delegate.wc2D()->window(), initial);
    EXPECT_TRUE(initial->isVisible());

    // Minimized first so that the command's effect can be seen: if it shows the same window again,
    // the list still holds only that pointer and isMinimized turns false.
    initial->showMinimized();
    menuCommand(*initial, "menShow2DViewerAction")->trigger();
    EXPECT_EQ(windows(), QList<kit::Window*>({initial}));
    EXPECT_EQ(delegate.window(), initial);
    EXPECT_FALSE(initial->isMinimized()) << "not recreated, but shown again";
}

TEST_F(AppDelegateTest, AClosedViewerIsRebuiltWithTheSampleVolume) {
    kit::Window* initial = windows().first();
    const QPointer<QXMTKView2D> oldView = content2D(delegate)->gpuView();
    // The delegate keeps its 2D window controller after the close, but that controller's window
    // becomes null, which the checks below rely on.
    close(initial);
    EXPECT_TRUE(windows().isEmpty());
    EXPECT_TRUE(oldView.isNull()) << "the closed window's view, and with it its frame clock, is gone";
    ASSERT_NE(delegate.wc2D(), nullptr);
    EXPECT_EQ(delegate.wc2D()->window(), nullptr);

    // With no window, the command reaches the delegate at the end of the responder chain.
    EXPECT_TRUE(kit::sendAction("menShow2DViewerAction"));
    ASSERT_EQ(windows().size(), 1);
    EXPECT_NE(windows().first(), initial);
    EXPECT_TRUE(windows().first()->isVisible());
    ViewController2D* content = content2D(delegate);
    ASSERT_NE(content, nullptr);
    // The rebuilt viewer holds the sample volume: 361 slices and the labels of its bundled
    // patient.
    EXPECT_EQ(content->renderer()->volume().depth(), 361u);
    EXPECT_EQ(content->patientNameLabel()->text(), "Patient Name: BUNDLE");
    EXPECT_EQ(content->patientIDLabel()->text(), "ID: 00000");
    EXPECT_EQ(content->modalityLabel()->text(), "CT");
    EXPECT_EQ(content->xfer2Label()->text(), "LittleEndian");
    // With the frame clock paused, one frame drawn by hand sets the slice and window labels, and
    // nothing redraws them before they are read; "1/361" is the first of the 361 slices.
    content->gpuView()->setPaused(true);
    content->gpuView()->drawFrame(nullptr);
    EXPECT_EQ(content->selectedZLabel()->text(), "1/361");
    EXPECT_EQ(content->wwLabel()->text(), "WW: 350");
}

TEST_F(AppDelegateTest, EachAboutCommandOpensAnAboutWindowWithTheDarkBackground) {
    kit::Window* viewer = windows().first();
    // Two triggers give two About windows, at windows()[1] and windows()[2] after the viewer at
    // [0]; the loop checks both.
    menuCommand(*viewer, "menuAboutAction")->trigger();
    menuCommand(*viewer, "menuAboutAction")->trigger();
    ASSERT_EQ(windows().size(), 3);
    for (kit::Window* about : windows().mid(1)) {
        EXPECT_NE(dynamic_cast<WindowControllerAbout*>(about->windowController()), nullptr);
        EXPECT_EQ(about->palette().color(QPalette::Window), QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.8f));
        EXPECT_TRUE(about->isVisible());
    }
    EXPECT_NE(windows()[1], windows()[2]);
    // The delegate keeps none of them: closing one lets its controller go.
    const std::weak_ptr<kit::WindowController> controller = windows()[1]->windowController()->shared_from_this();
    close(windows()[1]);
    EXPECT_TRUE(controller.expired());
}

TEST_F(AppDelegateTest, AnAboutWindowShowsTheMenuBarAndEscClosesIt) {
    menuCommand(*windows().first(), "menuAboutAction")->trigger();
    ASSERT_EQ(windows().size(), 2);
    const QPointer<kit::Window> about = windows()[1];
    EXPECT_TRUE(about->menuBar()->isVisible());
    EXPECT_GT(about->menuBar()->height(), 0);
    // Xvfb has no window manager to activate the new window, as a desktop would.
    QApplication::setActiveWindow(about);
    QTest::keyClick(about, Qt::Key_Escape);
    // Esc only posts the deletion; delivering it here lets the QPointer turn null before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull()) << "Esc closed the About window";
    EXPECT_EQ(windows().size(), 1);
}

TEST_F(AppDelegateTest, EveryWindowCarriesTheMenuBarWithItsCommands) {
    menuCommand(*windows().first(), "menuAboutAction")->trigger();
    struct Command {
        const char* selector;
        const char* title;
        const char* keys;
    };
    // All seven commands, with the & of each mnemonic and its shortcut; an empty keys string gives
    // an empty QKeySequence, so About has no shortcut. The loop checks them in the viewer and the
    // About window alike.
    const Command commands[] = {
        {"menuOpenDicomAction", "&Open DICOM...", "Ctrl+O"},
        {"menuImportAction", "&Import NRRD...", "Ctrl+I"},
        {"menuQueryRetrieveAction", "Query/&Retrieve...", "Ctrl+Shift+R"},
        {"menShow2DViewerAction", "Show &2D Viewer", "Ctrl+2"},
        {"menuShow3DViewerAction", "Show &3D Viewer", "Ctrl+3"},
        {"menuAboutAction", "&About QX viewer", ""},
        {"terminate", "&Quit", "Ctrl+Q"},
    };
    for (kit::Window* window : windows())
        for (const Command& c : commands) {
            QAction* action = menuCommand(*window, c.selector);
            ASSERT_NE(action, nullptr) << window->windowTitle().toStdString() << " " << c.selector;
            EXPECT_EQ(action->text(), c.title);
            EXPECT_EQ(action->shortcut(), QKeySequence(c.keys));
        }
}

TEST_F(AppDelegateTest, QueryRetrieveOpensOneWindowFromAnyWindowAndItCarriesTheMenuBar) {
    // Only visible Query/Retrieve windows are counted, so a hidden one left behind does not pass
    // as open.
    const auto queryWindows = [] {
        QList<QueryRetrieveWindow*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* q = qobject_cast<QueryRetrieveWindow*>(w); q && q->isVisible())
                found << q;
        return found;
    };
    menuCommand(*windows().first(), QStringLiteral("menuQueryRetrieveAction"))->trigger();
    ASSERT_EQ(queryWindows().size(), 1);
    QueryRetrieveWindow* window = queryWindows().first();
    QAction* again = window->menuBar()->findChild<QAction*>(QStringLiteral("menuQueryRetrieveAction"));
    ASSERT_NE(again, nullptr) << "its own menu bar holds the command";
    // Triggered from the window's own menu, the command must bring back the open window, leaving
    // the list equal to it alone.
    again->trigger();
    EXPECT_EQ(queryWindows(), QList<QueryRetrieveWindow*>{window}) << "the open one, not a second";
    const QPointer<QueryRetrieveWindow> closed(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull()) << "deleted when it closes";
}

TEST_F(AppDelegateTest, WithoutAViewerOpenAndImportDoNothingAndShow3DOpensTheDocument) {
    close(windows().first());
    for (const char* selector : {"menuOpenDicomAction", "menuImportAction"}) {
        // The captured output must stay empty: each command is taken at the end of the chain but
        // neither prints nor opens anything.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(kit::sendAction(selector)) << selector << " has a receiver at the end of the chain";
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << selector;
        EXPECT_TRUE(windows().isEmpty()) << selector;
    }
    EXPECT_TRUE(kit::sendAction("menuShow3DViewerAction"));
    ASSERT_EQ(windows().size(), 1) << "the document's volume in 3D, with no 2D window";
    EXPECT_EQ(windows().first()->windowTitle(), "Sample volume - 3D");
}

TEST_F(AppDelegateTest, TheOpenAndImportCommandsOfTheViewersMenuReachItsController) {
    std::vector<QStringList> asked;  // the allowed types of each panel shown
    // The script stands in for the panel: it records each panel's allowed types and answers with a
    // default Answer. It is cleared before the ASSERT, so a failure leaves no script to later
    // tests.
    kit::OpenPanel::setTestScript([&](const kit::OpenPanel& panel) {
        asked.push_back(panel.allowedFileTypes());
        return kit::OpenPanel::Answer{};
    });
    kit::Window& viewer = *windows().first();
    menuCommand(viewer, "menuOpenDicomAction")->trigger();
    menuCommand(viewer, "menuImportAction")->trigger();
    kit::OpenPanel::setTestScript(nullptr);
    ASSERT_EQ(asked.size(), 2u) << "each command showed its panel";
    // An empty list of allowed types stands for any file or folder.
    EXPECT_TRUE(asked[0].isEmpty()) << "DICOM: any file or folder";
    EXPECT_TRUE(asked[1].contains(QStringLiteral("nrrd")));
}

// Quitting while a series is still being read: the readers are stopped or finished before
// the application goes, so none reports to a main queue that no longer exists.
TEST_F(AppDelegateTest, QuittingDuringALoadLeavesNoReaderBehind) {
    QTemporaryDir dir;
    series::Slice large;
    // 300 slices of 256 by 256 make a series large enough that reading is still going on when
    // terminate runs right after openPath.
    large.width = large.height = 256;
    ASSERT_TRUE(series::writeSeries(dir.path(), 300, large));
    ViewController2D* viewer = content2D(delegate);
    ASSERT_NE(viewer, nullptr);
    viewer->openPath(dir.path());
    ASSERT_TRUE(viewer->isLoading());
    // Held by shared_ptr, so its count can still be read once the viewer is gone.
    const std::shared_ptr<SeriesDictionary> reading = viewer->dicomDictionary();
    kit::Application::shared().terminate();
    // The count is taken right after terminate and again after the global queue is drained; equal
    // counts show that no reader added a file after terminate returned.
    const qsizetype read = reading->count();
    EXPECT_LT(read, 300) << "the readers stopped between files";
    support::drainGlobalQueue();
    EXPECT_EQ(reading->count(), read) << "no reader was still running";
    EXPECT_TRUE(windows().isEmpty());
}

// The 2D viewer's commands chosen in another window's menu, while that window has the focus,
// still reach the viewer's controller; the Edit menu there finds no undo manager.
TEST_F(AppDelegateTest, TheViewersCommandsReachItFromAnotherFocusedWindow) {
    kit::Window* viewer = windows().first();
    // A scene that makes a plain WindowController gives a second window that has the menu bar but
    // no 2D content.
    kit::Storyboard::named("Other").addScene("Plain", [] { return std::make_shared<kit::WindowController>(); });
    const auto other = kit::Storyboard::named("Other").instantiateControllerWithIdentifier("Plain");
    other->showWindow(nullptr);
    kit::Window& plain = *other->window();
    // Under Xvfb no window manager activates it, so it is made active by hand.
    QApplication::setActiveWindow(&plain);
    ASSERT_NE(&plain, viewer);
    ASSERT_EQ(QApplication::activeWindow(), &plain);

    std::vector<QStringList> asked;
    kit::OpenPanel::setTestScript([&](const kit::OpenPanel& panel) {
        asked.push_back(panel.allowedFileTypes());
        return kit::OpenPanel::Answer{};
    });
    // Two menu triggers and one sendAction from the focused window's chain: each shows the
    // viewer's panel, so three panels are recorded, the second for NRRD.
    menuCommand(plain, "menuOpenDicomAction")->trigger();
    menuCommand(plain, "menuImportAction")->trigger();
    EXPECT_TRUE(kit::sendAction("menuOpenDicomAction")) << "from the focused window's chain";
    kit::OpenPanel::setTestScript(nullptr);
    ASSERT_EQ(asked.size(), 3u) << "each command showed the viewer's panel";
    EXPECT_TRUE(asked[1].contains(QStringLiteral("nrrd")));

    // Nothing in the plain window's chain gives an undo manager, so undo: finds no receiver.
    EXPECT_FALSE(kit::canSendAction("undo:", &plain));
    EXPECT_EQ(windows().size(), 2) << "nothing else opened";
}
