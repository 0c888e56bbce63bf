#include "app/Launch.h"

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "app/Storyboards.h"

#include <QGuiApplication>

void launchApplication(AppDelegate& delegate) {
    registerStoryboards();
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
    application.finishLaunching(QStringLiteral("Main"));
}
