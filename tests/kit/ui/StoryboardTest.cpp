// Interface documents and the windows they make: scenes by identifier, the initial scene,
// the order of loading, and a window's life from open to closed.
#include "kit/ui/Application.h"
#include "kit/ui/Storyboard.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Shared log that every hook below appends to; each test clears it before the steps it checks, so
// entries from loading earlier windows do not leak into a comparison.
QStringList storyboardSteps;

struct SceneContent : kit::ViewController {
    // Records its destruction so the closing test can see the content go before its window
    // controller.
    ~SceneContent() override { storyboardSteps << "content gone"; }
    QWidget* loadView() override {
        storyboardSteps << "loadView";
        return new QLabel("content");
    }
    void viewDidLoad() override { storyboardSteps << "viewDidLoad"; }
};

struct SceneController : kit::WindowController {
    ~SceneController() override { storyboardSteps << "controller gone"; }
    void windowDidLoad() override {
        // Logs 1 or 0 for whether a content controller is already attached, which shows the
        // content is loaded before this hook runs.
        storyboardSteps << QStringLiteral("windowDidLoad with content %1").arg(contentViewController() != nullptr);
    }
    void windowWillClose() override { storyboardSteps << "windowWillClose"; }
};

// Called by each test so either can run alone; "Full" gets a content controller and "Bare" only a
// window controller.
void registerDocument() {
    kit::Storyboard& document = kit::Storyboard::named("Doc");
    document.addScene(
        "Full", [] { return std::make_shared<SceneController>(); }, [] { return std::make_unique<SceneContent>(); });
    document.addScene("Bare", [] { return std::make_shared<SceneController>(); });
    document.setInitialControllerIdentifier("Full");
}

}  // namespace

TEST(StoryboardTest, ScenesAreFoundByIdentifierWithTheirWindowsLoaded) {
    registerDocument();
    EXPECT_FALSE(kit::Storyboard::named("Doc").instantiateControllerWithIdentifier("Missing"));
    // named() hands back a document even for an unregistered name, but that document has no
    // initial scene, so instantiation yields nothing.
    EXPECT_FALSE(kit::Storyboard::named("No such document").instantiateInitialController());

    storyboardSteps.clear();
    const auto full = kit::Storyboard::named("Doc").instantiateInitialController();
    ASSERT_TRUE(full && full->window());
    EXPECT_EQ(storyboardSteps, QStringList({"loadView", "viewDidLoad", "windowDidLoad with content 1"}));
    EXPECT_EQ(full->window()->centralWidget(), full->contentViewController()->view());
    EXPECT_EQ(full->window()->windowController(), full.get());

    const auto bare = kit::Storyboard::named("Doc").instantiateControllerWithIdentifier("Bare");
    ASSERT_TRUE(bare && bare->window());
    EXPECT_EQ(bare->contentViewController(), nullptr);
    EXPECT_EQ(kit::Application::shared().windows(), QList<kit::Window*>({full->window(), bare->window()}))
        << "in the order they opened";
    // Deleting a window takes it off the application's list, which must end empty.
    delete full->window();
    delete bare->window();
    EXPECT_TRUE(kit::Application::shared().windows().isEmpty());
}

TEST(StoryboardTest, AClosedWindowGoesWithItsContentAndLetsGoOfItsController) {
    registerDocument();
    std::weak_ptr<kit::WindowController> weak;
    {
        const auto controller = kit::Storyboard::named("Doc").instantiateControllerWithIdentifier("Full");
        weak = controller;
    }
    // The only strong reference here ended with the scope above, so from now on the open window
    // alone keeps the controller alive.
    ASSERT_FALSE(weak.expired()) << "an open window keeps its controller";
    kit::Window* window = weak.lock()->window();
    storyboardSteps.clear();
    window->close();
    // close() defers the window's deletion; flushing the DeferredDelete events runs it now, so the
    // destructor steps land in the log before the comparison.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(storyboardSteps, QStringList({"windowWillClose", "content gone", "controller gone"}));
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(kit::Application::shared().windows().isEmpty());
}
