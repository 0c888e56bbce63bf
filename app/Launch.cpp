#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "app/MainMenu.h"

#include <QGuiApplication>

void launchApplication(AppDelegate& delegate) {
    kit::Application& application = kit::Application::shared();
    application.setMainMenu(buildMainMenu);
    application.setDelegate(&delegate);
#ifdef Q_OS_MACOS
    // The menu bar stays on screen without windows, so a viewer can be reopened from it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
#else
    // The menu bar lives in the windows: with the last one closed nothing could reopen one.
    QGuiApplication::setQuitOnLastWindowClosed(true);
#endif
    // No window comes from an interface document: the delegate opens the 2D viewer's by type.
    application.finishLaunching(QString());
}
