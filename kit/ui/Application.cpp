/*
 * Keeps the process's single application object. Launching opens the interface document's initial
 * window. Windows register with it as they open and close, and each opened window has its menu bar
 * filled. Terminating tells the delegate, deletes the windows still open and then calls
 * dispatch::finishWork.
 */
#include "kit/ui/Application.h"

#include "kit/core/Dispatch.h"

#include "kit/ui/Storyboard.h"
#include "kit/ui/Window.h"
#include "kit/ui/WindowController.h"

#include <QApplication>
#include <QMenuBar>

namespace kit {

Application& Application::shared() {
    static Application application;
    return application;
}

void Application::finishLaunching(const QString& mainStoryboard) {
    // A storyboard without an initial controller opens no window, yet the delegate is still told.
    if (const auto controller = Storyboard::named(mainStoryboard).instantiateInitialController())
        controller->showWindow(nullptr);
    if (delegate_)
        delegate_->applicationDidFinishLaunching();
}

void Application::terminate() {
    if (delegate_)
        delegate_->applicationWillTerminate();
    // This walks a copy from windows(), so windows that deregister while being deleted do not
    // change the list being walked.
    for (Window* window : windows())
        delete window;
    // A load still reading must not report to a main queue that is about to go.
    dispatch::finishWork();
}

QList<Window*> Application::windows() const {
    QList<Window*> open;
    for (const QPointer<Window>& window : windows_)
        if (window)
            open.append(window);
    return open;
}

bool Application::tryToPerform(std::string_view selector, QObject*) {
    if (selector != "terminate")
        return false;
    QCoreApplication::quit();
    return true;
}

void Application::windowDidOpen(Window& window) {
    windows_.append(&window);
    if (buildMenu_)
        buildMenu_(*window.menuBar());
}

void Application::windowDidClose(Window& window) {
    // Also drops entries whose window is already gone, so the list does not gather null pointers.
    windows_.removeIf([&window](const QPointer<Window>& w) { return w.isNull() || w == &window; });
}

}  // namespace kit
