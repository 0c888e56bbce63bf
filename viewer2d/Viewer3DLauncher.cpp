#include "viewer2d/Viewer3DLauncher.h"

#include "clut/editor/CLUTOpacityView.h"
#include "kit/Log.h"
#include "kit/Storyboard.h"
#include "kit/Window.h"
#include "viewer2d/QXRenderer2D.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

#include <QCoreApplication>

#include <array>

namespace {

// Which slot the command fills and whether its window is centred, by which slots are open.
struct SlotChoice {
    int fill;  // 1 or 2; 0: none
    bool center;
};
constexpr std::array<SlotChoice, 4> kSlotChoices{{
    {1, false},  // neither open
    {2, true},   // the first open
    {1, true},   // the second open
    {0, false},  // both open
}};

QString sentence(const QString& reason) {
    return reason.isEmpty() ? reason : reason.front().toUpper() + reason.mid(1) + QLatin1Char('.');
}

QString windowTitle(const QString& volumeName) {
    return volumeName.isEmpty() ? QStringLiteral("3D") : volumeName + QStringLiteral(" - 3D");
}

}  // namespace

bool Viewer3DLauncher::Slot::isOpen() const { return wc && wc->window(); }

std::optional<Viewer3DLauncher::Refusal> Viewer3DLauncher::show3DViewer(QXRenderer2D& renderer,
                                                                        const QString& volumeName) {
    qCDebug(qxUi, "dummy");
    // An NRRD import reaches the slice renderer through a queued call, between two frames:
    // take it now, so that a 3D viewer opened meanwhile gets the imported volume and not the
    // one before it.
    QCoreApplication::sendPostedEvents(&renderer, QEvent::MetaCall);
    QXData& v = *renderer.qxdata();
    v.setWw(static_cast<float>(renderer.ww()));
    v.setWl(static_cast<float>(renderer.wl()));
    if (v.depth() < 3)
        return Refusal{QStringLiteral("The 3D viewer needs at least three slices"),
                       QStringLiteral("This volume has %1 %2.")
                           .arg(v.depth())
                           .arg(v.depth() == 1 ? QStringLiteral("slice") : QStringLiteral("slices"))};
    // Colour series hold four bytes a pixel: there are no 16-bit values to render.
    if (renderer.photointerpret() == 0)
        return Refusal{QStringLiteral("The 3D viewer cannot show colour images"),
                       QStringLiteral("This series holds red, green and blue pixels; the 3D viewer renders grey "
                                      "values only.")};

    const SlotChoice& choice = kSlotChoices[(slot3D_.isOpen() ? 1 : 0) + (slot3D2_.isOpen() ? 2 : 0)];
    if (choice.fill == 0) {
        // At most two 3D viewers: the command shows the second one rather than doing nothing.
        slot3D2_.wc->showWindow(nullptr);
        return std::nullopt;
    }
    return fill(choice.fill == 1 ? slot3D_ : slot3D2_, renderer, choice.center, windowTitle(volumeName));
}

std::optional<Viewer3DLauncher::Refusal> Viewer3DLauncher::fill(Slot& slot, const QXRenderer2D& renderer, bool center,
                                                                const QString& title) {
    const std::shared_ptr<kit::WindowController> wc =
        kit::Storyboard::named(QStringLiteral("Main")).instantiateControllerWithIdentifier(QStringLiteral("WC3D"));
    auto* vc = qobject_cast<ViewController3D*>(wc->contentViewController());
    const QXData& v = *renderer.qxdata();
    if (!vc->renderer()->updateVolumeDataWithQXData(v)) {
        Refusal refusal{QStringLiteral("The 3D viewer cannot show this volume"),
                        sentence(vc->renderer()->volumeError())};
        // Never shown: it goes at once, with its textures.
        delete wc->window();
        return refusal;
    }
    vc->clutopacityview()->updateVolumeDataWithQXData(v);
    slot = Slot{wc, vc};
    kit::Window* window = wc->window();
    window->setWindowTitle(title);
    if (center)
        window->center();
    wc->showWindow(nullptr);
    return std::nullopt;
}
