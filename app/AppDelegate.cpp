#include "app/AppDelegate.h"

#include "app/WindowController2D.h"
#include "kit/Responder.h"
#include "kit/Storyboard.h"
#include "kit/Window.h"

#include <array>

namespace {
const std::array<kit::Action<AppDelegate>, 5> kActions{{
    {"menShow2DViewerAction", &AppDelegate::menShow2DViewerAction},
    {"menuOpenDicomAction", &AppDelegate::menuOpenDicomAction},
    {"menuImportAction", &AppDelegate::menuImportAction},
    {"menuShow3DViewerAction", &AppDelegate::menuShow3DViewerAction},
    {"menuAboutAction", &AppDelegate::menuAboutAction},
}};
}  // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

kit::Window* AppDelegate::initialwindow() const { return initialwindow_; }
kit::Window* AppDelegate::window() const { return window_; }

void AppDelegate::applicationDidFinishLaunching() {
    const QList<kit::Window*> windows = kit::Application::shared().windows();
    initialwindow_ = windows.isEmpty() ? nullptr : windows.first();
    kit::WindowController* controller = initialwindow_ ? initialwindow_->windowController() : nullptr;
    _wc2D = controller ? std::dynamic_pointer_cast<WindowController2D>(controller->shared_from_this()) : nullptr;
}

kit::Window* AppDelegate::viewer2D() const { return _wc2D ? _wc2D->window() : nullptr; }

// The 2D viewer's commands reach it from whichever window's menu sent them (a 3D viewer's,
// an About window's): the chain of that window ends here without passing the 2D window.
bool AppDelegate::tryToPerform(std::string_view selector, QObject* sender) {
    if (kit::Window* viewer = viewer2D(); viewer && kit::sendActionInWindow(selector, sender, *viewer))
        return true;
    return kit::performAction<AppDelegate>(*this, kActions, selector, sender);
}

std::optional<bool> AppDelegate::canPerform(std::string_view selector) const {
    kit::Window* viewer = viewer2D();
    return viewer ? kit::canPerformInWindow(selector, *viewer) : std::nullopt;
}

void AppDelegate::menShow2DViewerAction(QObject*) {
    window_ = _wc2D ? _wc2D->window() : nullptr;
    // An open viewer, even one hidden behind others, is left as it is.
    if (window_)
        return;
    _wc2D = std::dynamic_pointer_cast<WindowController2D>(
        kit::Storyboard::named(QStringLiteral("Main")).instantiateControllerWithIdentifier(QStringLiteral("WC2D")));
    if (_wc2D)
        _wc2D->showWindow(nullptr);
}

void AppDelegate::menuOpenDicomAction(QObject*) {}
void AppDelegate::menuImportAction(QObject*) {}
void AppDelegate::menuShow3DViewerAction(QObject*) {}

void AppDelegate::menuAboutAction(QObject*) {
    // The About window keeps its own controller alive while it is open.
    if (const auto about = kit::Storyboard::named(QStringLiteral("Sub"))
                               .instantiateControllerWithIdentifier(QStringLiteral("AboutWindow")))
        about->showWindow(nullptr);
}
