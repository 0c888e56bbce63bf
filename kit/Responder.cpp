#include "kit/Responder.h"

#include "kit/Application.h"
#include "kit/ViewController.h"
#include "kit/Window.h"
#include "kit/WindowController.h"

#include <QApplication>
#include <QWidget>

namespace kit {

bool sendAction(std::string_view selector, QObject* sender, QWidget* from) {
    QWidget* start = from ? from : QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    // A window's menu starts at the widget that has the focus inside that window.
    if (start && start->isWindow() && start->focusWidget())
        start = start->focusWidget();
    for (QWidget* w = start; w; w = w->parentWidget())
        if (auto* responder = dynamic_cast<Responder*>(w); responder && responder->tryToPerform(selector, sender))
            return true;
    if (auto* window = start ? qobject_cast<Window*>(start->window()) : nullptr) {
        if (ViewController* content = window->contentViewController(); content && content->tryToPerform(selector, sender))
            return true;
        if (WindowController* controller = window->windowController();
            controller && controller->tryToPerform(selector, sender))
            return true;
    }
    return Application::shared().tryToPerform(selector, sender);
}

}  // namespace kit
