// The 2D viewer window's controller without its content: the window's dress, the toolbar
// "ToolBar2D" with its tables, its traces in the debug log and notifications, and its saved
// arrangement.
#include "app/WindowController2D.h"
#include "LogCapture.h"
#include "ToolbarExpectations.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/UserDefaults.h"
#include "kit/ui/Window.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

// The key under which the toolbar's arrangement is kept in the user defaults; the tests read and
// write its "/TB Item Identifiers" and "/TB Display Mode" entries under it, and removing the key
// clears both.
const QString kConfiguration2D = QStringLiteral("NSToolbar Configuration ToolBar2D");

// The window is loaded with an empty argument where the 3D test passes a factory for its content,
// so only the window, its dress and its toolbar are built here.
std::shared_ptr<WindowController2D> makeController2D() {
    auto controller = std::make_shared<WindowController2D>();
    controller->loadWindow({});
    return controller;
}

// Looks the toolbar up by its object name among the window's children; a null result means no
// toolbar with that name, which the first test asserts against before using it.
kit::Toolbar* toolbarOf(const WindowController2D& controller) {
    return controller.window()->findChild<kit::Toolbar*>(QStringLiteral("ToolBar2D"));
}

// Owns one controller per test, clears the saved 2D arrangement and deletes the controller's
// window when the test ends, so no window outlives its test.
struct WindowController2DFixture {
    WindowController2DFixture() { kit::UserDefaults::standard().removeObjectForKey(kConfiguration2D); }
    ~WindowController2DFixture() { delete controller->window(); }
    std::shared_ptr<WindowController2D> controller = makeController2D();
};

}  // namespace

TEST(WindowController2DTest, TheWindowGetsItsBackgroundAndTheToolbarItsTables) {
    WindowController2DFixture f;
    WindowController2D& c = *f.controller;
    // The background is a grey of 0.4 in each channel at 0.9 alpha, compared as an exact QColor.
    EXPECT_EQ(c.window()->palette().color(QPalette::Window), QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.9f));
    kit::Toolbar* toolbar = toolbarOf(c);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->autosavesConfiguration());
    EXPECT_TRUE(toolbar->allowsUserCustomization());
    // The default row puts a fixed space before the two items and a flexible space after them; the
    // allowed list holds the same four identifiers, with the spacers first.
    EXPECT_EQ(c.toolbarDefaultItemIdentifiers(*toolbar), QStringList({kSpace, "item1", "item2", kFlexible}));
    EXPECT_EQ(c.toolbarAllowedItemIdentifiers(*toolbar), QStringList({kFlexible, kSpace, "item1", "item2"}));
    // With nothing saved under the key, the toolbar starts with exactly the default identifiers.
    EXPECT_EQ(toolbar->itemIdentifiers(), c.toolbarDefaultItemIdentifiers(*toolbar));

    const ExpectedToolbarItem items[] = {
        {"item1", "normal", "normal", "Basic Viewer"},
        {"item2", "measure", "ROI", "Push this and the icon changes for measuring"},
    };
    // Each row gives an identifier and the three texts the shared helper compares against the item
    // the controller builds for it.
    expectToolbarItems(c, *toolbar, std::span<const ExpectedToolbarItem>(items));
    // An identifier outside the tables still yields an item that carries the identifier, but with
    // no label, tool tip, image or action.
    const kit::ToolbarItem other = c.toolbarItemForItemIdentifier(*toolbar, "other", true);
    EXPECT_EQ(other.itemIdentifier, "other");
    EXPECT_TRUE(other.label.isEmpty() && other.toolTip.isEmpty() && other.image.isNull() && !other.action);
}

TEST(WindowController2DTest, TheItemsTraceTheirNamesAndPostTheMode) {
    WindowController2DFixture f;
    kit::Toolbar* toolbar = toolbarOf(*f.controller);
    // Each notification named "mode2dviewer" is recorded as its sender and its object read as a
    // string, in the order posted.
    std::vector<std::pair<const void*, QString>> posted;
    const auto token = kit::NotificationCenter::defaultCenter().addObserver(
        "mode2dviewer", nullptr,
        [&posted](const kit::Notification& n) { posted.emplace_back(n.sender, n.object.toString()); });

    LogCapture log("qx.ui");
    // Standard output is captured so the test can show the traces go only to the "qx.ui" log
    // category and print nothing.
    testing::internal::CaptureStdout();
    // item2 is pressed twice and posts "1" both times, so it sets the mode rather than toggling
    // it; item1 then posts "0".
    itemAction(*toolbar, "item2")->trigger();
    itemAction(*toolbar, "item2")->trigger();
    itemAction(*toolbar, "item1")->trigger();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the traces are debug lines, not standard output";
    EXPECT_EQ(log.messages(), QStringList({"item2Action", "item2Action", "item1Action"}));

    // The sender of every notification is the controller itself, compared by address.
    const void* sender = f.controller.get();
    const std::vector<std::pair<const void*, QString>> expected{{sender, "1"}, {sender, "1"}, {sender, "0"}};
    EXPECT_EQ(posted, expected);
}

TEST(WindowController2DTest, TheArrangementComesBackFromTheUserDefaults) {
    // The arrangement is stored before the controller is built, so the new toolbar loads it
    // instead of the defaults.
    kit::UserDefaults::standard().setObject(QStringList({"item2", kFlexible, "item1"}),
                                            kConfiguration2D + "/TB Item Identifiers");
    kit::UserDefaults::standard().setObject(2, kConfiguration2D + "/TB Display Mode");
    const auto controller = makeController2D();
    kit::Toolbar* toolbar = toolbarOf(*controller);
    EXPECT_EQ(toolbar->itemIdentifiers(), QStringList({"item2", kFlexible, "item1"}));
    // A stored display mode of 2 comes back as icon-only buttons.
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // A change the user makes is saved for the next window.
    toolbar->removeItemAtIndex(1);
    // By the time the window is deleted, the removal of the flexible space is in the defaults,
    // which the next line checks.
    delete controller->window();
    EXPECT_EQ(kit::UserDefaults::standard().objectForKey(kConfiguration2D + "/TB Item Identifiers").toStringList(),
              QStringList({"item2", "item1"}));
    // A second controller built from the same defaults shows the shortened row.
    const auto next = makeController2D();
    EXPECT_EQ(toolbarOf(*next)->itemIdentifiers(), QStringList({"item2", "item1"}));
    delete next->window();
    // This test has no fixture, so it removes the key itself to leave the defaults as it found
    // them.
    kit::UserDefaults::standard().removeObjectForKey(kConfiguration2D);
}

TEST(WindowController2DTest, ClosingTheWindowLetsGoOfIt) {
    WindowController2DFixture f;
    // After windowWillClose the controller's window() is null, so the fixture's delete does
    // nothing and this unique_ptr deletes the window exactly once.
    const std::unique_ptr<kit::Window> window(f.controller->window());
    f.controller->windowWillClose();
    EXPECT_EQ(f.controller->window(), nullptr);
}
