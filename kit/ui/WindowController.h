#pragma once

#include "kit/core/Responder.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace kit {

class ViewController;
class Window;

// Controls one window. The window holds its controller while it is open; whoever else
// needs the controller (the application delegate) holds it too.
class WindowController : public QObject, public Responder, public std::enable_shared_from_this<WindowController> {
    Q_OBJECT

public:
    using ContentFactory = std::function<std::unique_ptr<ViewController>()>;

    // Null once the window has been closed and let go.
    Window* window() const;
    void setWindow(Window* window);
    ViewController* contentViewController() const;

    // Makes the window with the content from its interface document, then windowDidLoad.
    void loadWindow(const ContentFactory& content);
    void showWindow(QObject* sender);

    virtual void windowDidLoad() {}
    virtual void windowWillClose() {}

    bool tryToPerform(std::string_view, QObject*) override { return false; }

private:
    QPointer<Window> window_;
};

}  // namespace kit
