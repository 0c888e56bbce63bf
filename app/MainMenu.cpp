#include "app/MainMenu.h"

#include "kit/Responder.h"

#include <QMenuBar>

#include <array>

namespace {

struct Command {
    const char* menu;
    const char* title;  // null: a separator
    const char* selector;
    const char* shortcut;
};

const std::array<Command, 7> kCommands{{
    {"&File", "&Open DICOM...", "menuOpenDicomAction", "Ctrl+O"},
    {"&File", "&Import NRRD...", "menuImportAction", "Ctrl+I"},
    {"&File", nullptr, nullptr, nullptr},
    {"&File", "&Quit", "terminate", "Ctrl+Q"},
    {"&Window", "Show &2D Viewer", "menShow2DViewerAction", "Ctrl+2"},
    {"&Window", "Show &3D Viewer", "menuShow3DViewerAction", "Ctrl+3"},
    {"&Help", "&About QX viewer", "menuAboutAction", ""},
}};

QMenu* menuTitled(QMenuBar& bar, const QString& title) {
    for (QAction* a : bar.actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return bar.addMenu(title);
}

}  // namespace

void buildMainMenu(QMenuBar& menuBar) {
    for (const Command& c : kCommands) {
        QMenu* menu = menuTitled(menuBar, QString::fromLatin1(c.menu));
        if (!c.title) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(c.title));
        action->setObjectName(QString::fromLatin1(c.selector));
        action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
        QObject::connect(action, &QAction::triggered, &menuBar, [&menuBar, action, selector = c.selector] {
            kit::sendAction(selector, action, menuBar.window());
        });
    }
}
