/*
 * Sets up the 2D viewer window and acts as its toolbar delegate. The table maps each of its two
 * item identifiers to labels, an image and an action. Each action logs its name and posts the
 * "mode2dviewer" notification, with this controller as sender and the mode as a string.
 */
#include "app/WindowController2D.h"

#include "app/MainMenu.h"
#include "app/ToolbarItemTable.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Window.h"
#include "viewer2d/ImageMenu.h"
#include "viewer2d/PlanesController.h"
#include "viewer2d/ViewController2D.h"

#include <QMenuBar>

#include <array>

namespace {

// Each identifier here must match the strings in the default and allowed lists; an identifier the
// table lacks yields an item with only its identifier set.
const std::array<ToolbarItemEntry<WindowController2D>, 2> kToolbarItems2D{{
    {"item1", "normal", "normal", "Basic Viewer", "mode1.png", &WindowController2D::item1Action},
    {"item2", "measure", "ROI", "Push this and the icon changes for measuring", "mode2.png",
     &WindowController2D::item2Action},
}};

// item1 posts mode "0" and item2 posts mode "1".
void postMode(const void* sender, const char* mode) {
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("mode2dviewer"), sender, QString::fromLatin1(mode));
}

}  // namespace

void WindowController2D::windowDidLoad() {
    kit::WindowController::windowDidLoad();
    kit::Window* w = window();
    w->setBackgroundColor(QColor::fromRgbF(0.4f, 0.4f, 0.4f, 0.9f));
    w->setWindowTitle(QStringLiteral("QX viewer"));
    w->resize(800, 700);
    addCustomisableToolbar(*w, toolbarIdentifier, *this);
    // The two menus are inserted only when the content is a ViewController2D, each placed before
    // the Window menu in this order.
    if (auto* content = dynamic_cast<ViewController2D*>(contentViewController())) {
        insertBeforeWindowMenu(*w->menuBar(), *content->imageMenu()->menu());
        insertBeforeWindowMenu(*w->menuBar(), *content->planes()->menu());
    }
}

void WindowController2D::windowWillClose() { setWindow(nullptr); }

kit::ToolbarItem WindowController2D::toolbarItemForItemIdentifier(kit::Toolbar&, const QString& identifier, bool) {
    return toolbarItemFromTable<WindowController2D>(*this, kToolbarItems2D, identifier);
}

QStringList WindowController2D::toolbarDefaultItemIdentifiers(kit::Toolbar&) {
    // Every identifier in the default list also appears in the allowed list.
    return {kit::Toolbar::spaceItemIdentifier, QStringLiteral("item1"), QStringLiteral("item2"),
            kit::Toolbar::flexibleSpaceItemIdentifier};
}

QStringList WindowController2D::toolbarAllowedItemIdentifiers(kit::Toolbar&) {
    return {kit::Toolbar::flexibleSpaceItemIdentifier, kit::Toolbar::spaceItemIdentifier, QStringLiteral("item1"),
            QStringLiteral("item2")};
}

void WindowController2D::item1Action() {
    traceToolbarAction("item1Action");
    postMode(this, "0");
}

void WindowController2D::item2Action() {
    traceToolbarAction("item2Action");
    postMode(this, "1");
}
