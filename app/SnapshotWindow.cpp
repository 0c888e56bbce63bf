#include "app/SnapshotWindow.h"

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/Viewer3DRefusal.h"
#include "app/WindowController2D.h"
#include "app/WindowController3D.h"
#include "document/VolumeDocument.h"
#include "kit/ui/Alert.h"
#include "kit/ui/Window.h"
#include "kit/gpu/OpaqueImage.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace {

// Polled until the window is ready: the load has ended, then the window has drawn.
class WindowSnapshot : public QObject {
public:
    WindowSnapshot(AppDelegate& delegate, SnapshotWindowRequest request, int* status)
        : QObject(QCoreApplication::instance()), delegate_(delegate), request_(std::move(request)), status_(status) {
        kit::Alert::setTestScript([](const kit::Alert& alert) {
            reportFailure(alert.messageText() + QStringLiteral(": ") + alert.informativeText());
            return kit::Alert::FirstButtonReturn;
        });
        connect(&timer_, &QTimer::timeout, this, &WindowSnapshot::poll);
        timer_.start(50);
    }

private:
    // The 2D window draws its first frames on its clock; a 3D picture takes as long as the
    // renderer needs, and says when its first full-quality frame is on screen.
    static constexpr int kFramesOf2D = 800;
    static constexpr int kLongestWait = 120000;

    void poll() {
        waited_ += timer_.interval();
        if (waited_ > kLongestWait)
            return finish(QStringLiteral("the window did not draw within %1 s").arg(kLongestWait / 1000));
        // The load of PATH begins once the window is up, and may end in a refusal.
        if (delegate_.document().isLoading() || waited_ < 100)
            return;
        if (!request_.volumePath.isEmpty() && QFileInfo(delegate_.document().source().path).canonicalFilePath() !=
                                                  QFileInfo(request_.volumePath).canonicalFilePath())
            return finish(QStringLiteral("%1 was not opened").arg(request_.volumePath));
        if (!window_ && !openWindow())
            return;
        if (!window_)
            return finish(QStringLiteral("the window closed before its picture was taken"));
        if (renderer3D_ ? !fullQualityOnScreen() : waited_ - opened_ < kFramesOf2D)
            return;
        if (!gpu::opaqueImage(window_->grab().toImage()).save(request_.path, "PNG"))
            return finish(QStringLiteral("cannot write %1").arg(request_.path));
        finish({});
    }

    // A full-quality frame at the window's size is on screen, seen on two polls with frame
    // ticks between them: a frame drawn before the resize is no longer the last one then.
    bool fullQualityOnScreen() {
        const QSizeF drawable = window3D_->qxmtkview()->drawableSize();
        const auto& viewport = renderer3D_->state().viewportSize();
        const bool full = renderer3D_->lastDrawnQuality() == QXRenderer3D::Quality::Full &&
                          renderer3D_->refinementPasses() > 0 &&
                          viewport[0] == static_cast<std::uint32_t>(drawable.width()) &&
                          viewport[1] == static_cast<std::uint32_t>(drawable.height());
        seenFull_ = full ? seenFull_ + 1 : 0;
        return seenFull_ >= 2;
    }

    // False when the snapshot ended instead.
    bool openWindow() {
        opened_ = waited_;
        if (!request_.view3D) {
            window_ = delegate_.wc2D() ? delegate_.wc2D()->window() : nullptr;
        } else {
            if (const std::optional<Refusal> refusal = delegate_.viewers3D().show3DViewer()) {
                finish(refusalLine(*refusal));
                return false;
            }
            WindowController3D& wc = *delegate_.viewers3D().slot1().wc;
            window_ = wc.window();
            window3D_ = wc.vc();
            renderer3D_ = wc.vc()->renderer();
            if (request_.editor)
                wc.vc()->showCLUT();
        }
        if (window_)
            window_->resize(request_.size);
        return true;
    }

    void finish(const QString& failure) {
        timer_.stop();
        kit::Alert::setTestScript(nullptr);
        if (!failure.isEmpty()) {
            reportFailure(failure);
            *status_ = 1;
        }
        QCoreApplication::quit();
    }

    AppDelegate& delegate_;
    SnapshotWindowRequest request_;
    int* status_;
    QTimer timer_;
    int waited_ = 0;
    int opened_ = 0;
    QPointer<kit::Window> window_;
    QPointer<ViewController3D> window3D_;
    QPointer<QXRenderer3D> renderer3D_;
    int seenFull_ = 0;
};

}  // namespace

void snapshotWindowLater(AppDelegate& delegate, const SnapshotWindowRequest& request, int* status) {
    new WindowSnapshot(delegate, request, status);
}
