#pragma once

#include "kit/core/Responder.h"

#include <QList>
#include <QPointer>

#include <functional>

class QMenuBar;

namespace kit {

class Window;

// Told by the application when it has launched and when it is about to end; the last link
// of the responder chain.
class ApplicationDelegate : public Responder {
public:
    virtual void applicationDidFinishLaunching() {}
    virtual void applicationWillTerminate() {}
};

// The application object: its windows in the order they opened, the menu bar that every
// window carries, and the end of the responder chain.
class Application : public Responder {
public:
    static Application& shared();

    ApplicationDelegate* delegate() const { return delegate_; }
    void setDelegate(ApplicationDelegate* delegate) { delegate_ = delegate; }

    // Fills the menu bar of every window opened from now on.
    void setMainMenu(std::function<void(QMenuBar&)> build) { buildMenu_ = std::move(build); }

    // Opens the initial window of the interface document and tells the delegate.
    void finishLaunching(const QString& mainStoryboard);
    // Tells the delegate, then deletes the windows that are still open.
    void terminate();

    QList<Window*> windows() const;

    // Answers "terminate" (the Quit command); the delegate is the next link.
    bool tryToPerform(std::string_view selector, QObject* sender) override;

private:
    friend class Window;
    void windowDidOpen(Window& window);
    void windowDidClose(Window& window);

    ApplicationDelegate* delegate_ = nullptr;
    std::function<void(QMenuBar&)> buildMenu_;
    QList<QPointer<Window>> windows_;
};

}  // namespace kit
