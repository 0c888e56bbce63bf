#pragma once

#include "kit/ui/Image.h"
#include "kit/ui/Toolbar.h"

#include <QMainWindow>

#include <span>

// One row of a window controller's toolbar item table.
template <class Controller>
struct ToolbarItemEntry {
    const char* identifier;
    const char* label;
    const char* paletteLabel;
    const char* toolTip;
    const char* imageName;
    void (Controller::*action)();
};

// The item of `table` with `identifier`, its action sent to `target`; an item with only its
// identifier when the table has no such row.
template <class Controller>
kit::ToolbarItem toolbarItemFromTable(Controller& target, std::span<const ToolbarItemEntry<Controller>> table,
                                      const QString& identifier) {
    kit::ToolbarItem item;
    item.itemIdentifier = identifier;
    for (const ToolbarItemEntry<Controller>& e : table)
        if (identifier == QLatin1String(e.identifier)) {
            item.label = QString::fromLatin1(e.label);
            item.paletteLabel = QString::fromLatin1(e.paletteLabel);
            item.toolTip = QString::fromLatin1(e.toolTip);
            item.image = kit::imageNamed(QString::fromLatin1(e.imageName));
            item.action = [&target, action = e.action] { (target.*action)(); };
        }
    return item;
}

// Puts a toolbar that the user may rearrange, whose arrangement is kept under its
// identifier, on the window, filled by `delegate`.
kit::Toolbar* addCustomisableToolbar(QMainWindow& window, const QString& identifier, kit::ToolbarDelegate& delegate);

// The trace a toolbar action leaves: its name, in the user interface's debug log.
void traceToolbarAction(const char* actionName);
