#include "app/WindowController2D.h"

#include "kit/Image.h"
#include "kit/NotificationCenter.h"
#include "kit/Window.h"
#include "viewer2d/ViewController2D.h"

#include <QMenuBar>

#include <array>
#include <cstdio>

namespace {

struct ItemEntry {
    const char* identifier;
    const char* label;
    const char* paletteLabel;
    const char* toolTip;
    const char* imageName;
    void (WindowController2D::*action)();
};

const std::array<ItemEntry, 2> kItems{{
    {"item1", "normal", "normal", "Basic Viewer", "mode1.png", &WindowController2D::item1Action},
    {"item2", "measure", "ROI", "Push this and the icon changes for measuring", "mode2.png",
     &WindowController2D::item2Action},
}};

void trace(const char* actionName) {
    std::fputs(actionName, stdout);
    std::fputc(' ', stdout);
    std::fflush(stdout);
}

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
    auto* toolbar = new kit::Toolbar(toolbarIdentifier, w);
    toolbar->setAutosavesConfiguration(true);
    toolbar->setAllowsUserCustomization(true);
    toolbar->setDelegate(this);
    w->addToolBar(toolbar);
    if (auto* content = dynamic_cast<ViewController2D*>(contentViewController()))
        content->installMenu(*w->menuBar());
}

void WindowController2D::windowWillClose() { setWindow(nullptr); }

kit::ToolbarItem WindowController2D::toolbarItemForItemIdentifier(kit::Toolbar&, const QString& identifier, bool) {
    kit::ToolbarItem item;
    item.itemIdentifier = identifier;
    for (const ItemEntry& e : kItems)
        if (identifier == QLatin1String(e.identifier)) {
            item.label = QString::fromLatin1(e.label);
            item.paletteLabel = QString::fromLatin1(e.paletteLabel);
            item.toolTip = QString::fromLatin1(e.toolTip);
            item.image = kit::imageNamed(QString::fromLatin1(e.imageName));
            item.action = [this, action = e.action] { (this->*action)(); };
        }
    return item;
}

QStringList WindowController2D::toolbarDefaultItemIdentifiers(kit::Toolbar&) {
    return {kit::Toolbar::spaceItemIdentifier, QStringLiteral("item1"), QStringLiteral("item2"),
            kit::Toolbar::flexibleSpaceItemIdentifier};
}

QStringList WindowController2D::toolbarAllowedItemIdentifiers(kit::Toolbar&) {
    return {kit::Toolbar::flexibleSpaceItemIdentifier, kit::Toolbar::spaceItemIdentifier, QStringLiteral("item1"),
            QStringLiteral("item2")};
}

void WindowController2D::item1Action() {
    trace("item1Action");
    postMode(this, "0");
}

void WindowController2D::item2Action() {
    trace("item2Action");
    postMode(this, "1");
}
