#include "kit/ui/WidgetResponderChain.h"

#include "kit/core/Responder.h"
#include "kit/ui/Application.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "kit/ui/WindowController.h"

#include <QApplication>
#include <QWidget>

namespace kit {

namespace {

QWidget* chainStart(QWidget* from) {
    QWidget* start = from ? from : QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    // A window's menu starts at the widget that has the focus inside that window.
    if (start && start->isWindow() && start->focusWidget())
        start = start->focusWidget();
    return start;
}

// The links inside one window: the widgets from `start` up its parents that are responders,
// the window's content controller and its window controller.
ResponderChain windowChain(QWidget* start) {
    ResponderChain chain;
    for (QWidget* w = start; w; w = w->parentWidget())
        if (auto* responder = dynamic_cast<Responder*>(w))
            chain.views.push_back(responder);
    if (const auto* window = start ? qobject_cast<const Window*>(start->window()) : nullptr) {
        chain.contentController = window->contentViewController();
        chain.windowController = window->windowController();
    }
    return chain;
}

// The whole chain: the window's links, then the application and its delegate.
ResponderChain fullChain(QWidget* from) {
    ResponderChain chain = windowChain(chainStart(from));
    Application& application = Application::shared();
    chain.application = &application;
    chain.applicationDelegate = application.delegate();
    return chain;
}

}  // namespace

bool sendAction(std::string_view selector, QObject* sender, QWidget* from) {
    return fullChain(from).perform(selector, sender);
}

bool canSendAction(std::string_view selector, QWidget* from) {
    return fullChain(from).canPerform(selector).value_or(false);
}

bool sendActionInWindow(std::string_view selector, QObject* sender, Window& window) {
    return windowChain(chainStart(&window)).perform(selector, sender);
}

std::optional<bool> canPerformInWindow(std::string_view selector, Window& window) {
    return windowChain(chainStart(&window)).canPerform(selector);
}

}  // namespace kit
