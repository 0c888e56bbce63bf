#pragma once

// The application's windows and their menu commands, as the tests of the app find them.

#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

#include <QAction>
#include <QMenuBar>

inline QList<kit::Window*> windows() { return kit::Application::shared().windows(); }

// The menu bar's action for a selector; null when the window's menu has none.
inline QAction* menuCommand(kit::Window& window, const QString& selector) {
    return window.menuBar()->findChild<QAction*>(selector);
}
