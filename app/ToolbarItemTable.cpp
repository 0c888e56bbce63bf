/*
 * Shared toolbar helpers for window controllers: a debug trace for each action, and the setup of a
 * toolbar the user can customise.
 */
#include "app/ToolbarItemTable.h"

#include "kit/core/Log.h"

void traceToolbarAction(const char* actionName) { qCDebug(qxUi, "%s", actionName); }

kit::Toolbar* addCustomisableToolbar(QMainWindow& window, const QString& identifier, kit::ToolbarDelegate& delegate) {
    // The window is the toolbar's Qt parent and owns it; the returned pointer does not own it.
    auto* toolbar = new kit::Toolbar(identifier, &window);
    toolbar->setAutosavesConfiguration(true);
    toolbar->setAllowsUserCustomization(true);
    toolbar->setDelegate(&delegate);
    window.addToolBar(toolbar);
    return toolbar;
}
