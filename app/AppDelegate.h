#pragma once

#include "kit/Application.h"

#include <QPointer>

#include <memory>

class WindowController2D;
namespace kit {
class Window;
}

// Takes hold of the 2D viewer window that opens at launch, rebuilds it from the menu after
// it was closed, opens About windows, and is the last receiver of the menu commands: it hands
// them to the 2D viewer's window first, then answers the application's own.
class AppDelegate : public kit::ApplicationDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    void applicationDidFinishLaunching() override;

    bool tryToPerform(std::string_view selector, QObject* sender) override;
    std::optional<bool> canPerform(std::string_view selector) const override;

    void menShow2DViewerAction(QObject* sender);
    void menuOpenDicomAction(QObject* sender);
    void menuImportAction(QObject* sender);
    void menuShow3DViewerAction(QObject* sender);
    void menuAboutAction(QObject* sender);

    kit::Window* initialwindow() const;
    kit::Window* window() const;
    WindowController2D* wc2D() const { return _wc2D.get(); }

private:
    // The open 2D viewer's window; null while there is none.
    kit::Window* viewer2D() const;

    QPointer<kit::Window> initialwindow_;
    QPointer<kit::Window> window_;
    std::shared_ptr<WindowController2D> _wc2D;
};
