/*
 * Fills a window's menu bar from one fixed table of commands. Menus are created by title on first
 * use, so they appear in the order their first row does, with items in row order. Each action's
 * object name is its selector, and triggering it sends that selector up the responder chain from
 * the menu bar's window. Rows marked validated also ask the chain whenever their menu opens.
 */
#include "app/MainMenu.h"

#include "kit/ui/WidgetResponderChain.h"

#include <QMenuBar>

#include <array>

namespace {

struct Command {
    const char* menu;
    // Only the menu field is read for a separator row.
    const char* title;  // null: a separator
    const char* selector;
    const char* shortcut;
    // Enabled only while a link of the chain can perform it now.
    bool validated = false;
};

// An empty shortcut string gives an empty key sequence, so the item has no shortcut.
const std::array<Command, 10> kCommands{{
    {"&File", "&Open DICOM...", "menuOpenDicomAction", "Ctrl+O"},
    {"&File", "&Import NRRD...", "menuImportAction", "Ctrl+I"},
    {"&File", "Query/&Retrieve...", "menuQueryRetrieveAction", "Ctrl+Shift+R"},
    {"&File", nullptr, nullptr, nullptr},
    {"&File", "&Quit", "terminate", "Ctrl+Q"},
    {"&Edit", "&Undo", "undo:", "Ctrl+Z", true},
    {"&Edit", "&Redo", "redo:", "Ctrl+Shift+Z", true},
    {"&Window", "Show &2D Viewer", "menShow2DViewerAction", "Ctrl+2"},
    {"&Window", "Show &3D Viewer", "menuShow3DViewerAction", "Ctrl+3"},
    {"&Help", "&About QX viewer", "menuAboutAction", ""},
}};

// Matches the menu's text exactly, ampersand included; with no match a new menu is added at the
// end of the bar.
QMenu* menuTitled(QMenuBar& bar, const QString& title) {
    for (QAction* a : bar.actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return bar.addMenu(title);
}

// A validated command shows whether it can be performed each time its menu opens. Its shortcut
// works while the menu is closed, so the action is enabled again then and asks the chain when
// triggered.
void validateWhenShown(QMenuBar& menuBar, QMenu& menu, QAction& action, const char* selector) {
    QObject::connect(&menu, &QMenu::aboutToShow, &action, [&menuBar, &action, selector] {
        // The action is the connection's context, so deleting it ends the connection.
        action.setEnabled(kit::canSendAction(selector, menuBar.window()));
    });
    QObject::connect(&menu, &QMenu::aboutToHide, &action, [&action] { action.setEnabled(true); });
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
        if (c.validated)
            validateWhenShown(menuBar, *menu, *action, c.selector);
        QObject::connect(action, &QAction::triggered, &menuBar,
                         [&menuBar, action, selector = c.selector, validated = c.validated] {
                             QWidget* window = menuBar.window();
                             // A validated command asks the chain again here, because its shortcut
                             // can fire while the menu is closed and the action is enabled.
                             if (!validated || kit::canSendAction(selector, window))
                                 kit::sendAction(selector, action, window);
                         });
    }
}

void insertBeforeWindowMenu(QMenuBar& menuBar, QMenu& menu) {
    // Stays null when there is no Window menu, and insertMenu then appends.
    QAction* before = nullptr;
    for (QAction* a : menuBar.actions())
        if (a->menu() && a->text() == QLatin1String("&Window"))
            before = a;
    menuBar.insertMenu(before, &menu);
}
