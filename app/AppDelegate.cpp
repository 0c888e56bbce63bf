/*
 * Owns the shared GPU device and the volume document, opens the 2D viewer window at launch and
 * answers the menu commands of every window. tryToPerform first offers a selector to the 2D viewer
 * window through kit::sendActionInWindow, and only when that window does not take it matches the
 * selector against kActions to run one of the delegate's own handlers. canPerform asks the 2D
 * window alone. The 2D window is built on demand by menShow2DViewerAction, while 3D viewers go
 * through viewers3D_, which shares the document and the window cascade with it.
 */
#include "app/AppDelegate.h"

#include "app/WindowController2D.h"
#include "app/QueryRetrieveWindow.h"
#include "app/WindowControllerAbout.h"
#include "document/VolumeDocument.h"
#include "kit/ui/Alert.h"
#include "kit/ui/WidgetResponderChain.h"
#include "kit/ui/Window.h"
#include "network/ArchiveSettings.h"
#include "viewer2d/ViewController2D.h"

#include <array>

namespace {
// Pairs each selector name the menus send with the delegate handler that kit::performAction runs
// for it. The table has six entries, one per handler declared in the header.
const std::array<kit::Action<AppDelegate>, 6> kActions{{
    {"menShow2DViewerAction", &AppDelegate::menShow2DViewerAction},
    {"menuOpenDicomAction", &AppDelegate::menuOpenDicomAction},
    {"menuImportAction", &AppDelegate::menuImportAction},
    {"menuQueryRetrieveAction", &AppDelegate::menuQueryRetrieveAction},
    {"menuShow3DViewerAction", &AppDelegate::menuShow3DViewerAction},
    {"menuAboutAction", &AppDelegate::menuAboutAction},
}};
}  // namespace

// Members are built in header order (device_, document_, cascade_, viewers3D_), so the document
// and the cascade already exist when viewers3D_ is given a reference to each.
AppDelegate::AppDelegate(std::shared_ptr<gpu::Device> device)
    : device_(std::move(device)), document_(std::make_shared<VolumeDocument>()),
      viewers3D_(*document_, cascade_, device_) {
    // The document holds the sample volume before any window is opened on it.
    document_->openSample();
}

AppDelegate::~AppDelegate() = default;

kit::Window* AppDelegate::initialwindow() const { return initialwindow_; }
kit::Window* AppDelegate::window() const { return window_; }

void AppDelegate::applicationDidFinishLaunching() {
    // Runs the show-2D command with no sender, so the 2D viewer is the window open at launch. The
    // application's first window is then kept as initialwindow_, and that pointer goes null if the
    // window is destroyed.
    menShow2DViewerAction(nullptr);
    const QList<kit::Window*> windows = kit::Application::shared().windows();
    initialwindow_ = windows.isEmpty() ? nullptr : windows.first();
}

// Null until the first 2D controller has been made, or when that controller reports no window.
kit::Window* AppDelegate::viewer2D() const { return _wc2D ? _wc2D->window() : nullptr; }

// The 2D viewer's commands reach it from whichever window's menu sent them (a 3D viewer's,
// an About window's): the chain of that window ends here without passing the 2D window.
bool AppDelegate::tryToPerform(std::string_view selector, QObject* sender) {
    // The selector goes down the 2D window's own chain first, so its commands work from any
    // window; the delegate's table is the fallback.
    if (kit::Window* viewer = viewer2D(); viewer && kit::sendActionInWindow(selector, sender, *viewer))
        return true;
    return kit::performAction<AppDelegate>(*this, kActions, selector, sender);
}

// Returns nullopt, meaning no answer, when there is no 2D window. The kActions table is not
// consulted here.
std::optional<bool> AppDelegate::canPerform(std::string_view selector) const {
    kit::Window* viewer = viewer2D();
    return viewer ? kit::canPerformInWindow(selector, *viewer) : std::nullopt;
}

void AppDelegate::menShow2DViewerAction(QObject*) {
    // An existing 2D window is reused. Otherwise a new controller replaces _wc2D, and its view
    // controller is built from copies of the shared device and document pointers.
    window_ = viewer2D();
    if (!window_) {
        _wc2D = std::make_shared<WindowController2D>();
        _wc2D->loadWindow(
            [device = device_, document = document_] { return std::make_unique<ViewController2D>(device, document); });
        window_ = _wc2D->window();
        // Only newly built windows are placed by the cascade; a reused window keeps its position.
        cascade_.place(*window_);
    }
    // Shown and in front, even when it was open behind other windows or minimised.
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    _wc2D->showWindow(nullptr);
}

void AppDelegate::menuOpenDicomAction(QObject*) {}
void AppDelegate::menuImportAction(QObject*) {}

void AppDelegate::menuQueryRetrieveAction(QObject*) {
    // queryRetrieve_ is a QPointer, so it is null again once Qt deletes the closed window, and the
    // next command builds a fresh one.
    if (!queryRetrieve_) {
        // Parentless, as every top-level window; Qt deletes it when it closes.
        queryRetrieve_ = new QueryRetrieveWindow(document_, ArchiveSettings::standard());
        queryRetrieve_->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Clears only the minimised bit, keeping a maximised or full-screen state. Raise and activate
    // then bring an already open window to the front.
    queryRetrieve_->setWindowState(queryRetrieve_->windowState() & ~Qt::WindowMinimized);
    queryRetrieve_->show();
    queryRetrieve_->raise();
    queryRetrieve_->activateWindow();
}

void AppDelegate::menuShow3DViewerAction(QObject*) {
    // show3DViewer returns a Refusal only when no viewer can be opened; its two texts fill a modal
    // alert with a single OK button.
    if (const std::optional<Refusal> refusal = viewers3D_.show3DViewer()) {
        kit::Alert alert;
        alert.addButtonWithTitle(QStringLiteral("OK"));
        alert.setMessageText(refusal->messageText);
        alert.setInformativeText(refusal->informativeText);
        alert.runModal();
    }
}

void AppDelegate::menuAboutAction(QObject*) {
    // The About window keeps its own controller alive while it is open.
    const auto about = std::make_shared<WindowControllerAbout>();
    // Each command makes a new About window; none is tracked, so several can be open at once.
    about->loadWindow({});
    about->showWindow(nullptr);
}
