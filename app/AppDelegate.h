#pragma once

#include "app/Viewer3DLauncher.h"
#include "app/WindowCascade.h"
#include "kit/ui/Application.h"
#include "kit/gpu/Device.h"

#include <QPointer>

#include <memory>

class QueryRetrieveWindow;
class VolumeDocument;
class WindowController2D;
namespace kit {
class Window;
}

// Holds the open volume document and its windows: opens the 2D viewer window at launch,
// shows it again (rebuilt when it was closed, and in front) on the show-2D-viewer command,
// opens 3D viewers on the document from any window, opens About windows, and is the last
// receiver of the menu commands: it hands them to the 2D viewer's window first, then answers
// the application's own.
class AppDelegate : public kit::ApplicationDelegate {
public:
    // The document starts with the sample volume. Windows draw on `device`.
    explicit AppDelegate(std::shared_ptr<gpu::Device> device = gpu::Device::systemDefault());
    ~AppDelegate() override;

    void applicationDidFinishLaunching() override;

    bool tryToPerform(std::string_view selector, QObject* sender) override;
    std::optional<bool> canPerform(std::string_view selector) const override;

    void menShow2DViewerAction(QObject* sender);
    void menuOpenDicomAction(QObject* sender);
    void menuImportAction(QObject* sender);
    // Opens the query/retrieve window on the document, or brings the open one to the front.
    void menuQueryRetrieveAction(QObject* sender);
    // Opens a 3D viewer on the document's volume, or says why it cannot.
    void menuShow3DViewerAction(QObject* sender);
    void menuAboutAction(QObject* sender);

    kit::Window* initialwindow() const;
    kit::Window* window() const;
    WindowController2D* wc2D() const { return _wc2D.get(); }
    VolumeDocument& document() const { return *document_; }
    Viewer3DLauncher& viewers3D() { return viewers3D_; }

private:
    // The open 2D viewer's window; null while there is none.
    kit::Window* viewer2D() const;

    std::shared_ptr<gpu::Device> device_;
    std::shared_ptr<VolumeDocument> document_;
    WindowCascade cascade_;
    Viewer3DLauncher viewers3D_;
    QPointer<kit::Window> initialwindow_;
    QPointer<kit::Window> window_;
    std::shared_ptr<WindowController2D> _wc2D;
    QPointer<QueryRetrieveWindow> queryRetrieve_;
};
