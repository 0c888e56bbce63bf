/*
 * Makes and shows one window; the window keeps the controller alive.
 */
#include "kit/ui/WindowController.h"

#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

namespace kit {

Window* WindowController::window() const { return window_; }

void WindowController::setWindow(Window* window) { window_ = window; }

ViewController* WindowController::contentViewController() const {
    return window_ ? window_->contentViewController() : nullptr;
}

void WindowController::loadWindow(const ContentFactory& content) {
    // shared_from_this needs the controller to be held by a std::shared_ptr already; the window
    // keeps one reference as long as it lives.
    window_ = new Window(shared_from_this());
    if (content)
        window_->setContentViewController(content());
    windowDidLoad();
}

void WindowController::showWindow(QObject*) {
    if (!window_)
        return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace kit
