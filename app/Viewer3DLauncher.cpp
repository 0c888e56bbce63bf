#include "app/Viewer3DLauncher.h"

#include "app/Viewer3DRefusal.h"
#include "app/WindowCascade.h"
#include "app/WindowController3D.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/editor/CLUTOpacityView.h"
#include "document/VolumeDocument.h"
#include "kit/ui/Window.h"
#include "viewer3d/PatientView.h"
#include "viewer3d/QXRenderer3D.h"
#include "viewer3d/ViewController3D.h"

namespace {

QString sentence(const QString& reason) {
    return reason.isEmpty() ? reason : reason.front().toUpper() + reason.mid(1) + QLatin1Char('.');
}

// Two 3D windows of the same volume must not look alike in the window list.
QString windowTitle(const QString& volumeName, std::size_t slot) {
    const QString title = volumeName.isEmpty() ? QStringLiteral("3D") : volumeName + QStringLiteral(" - 3D");
    return slot == 0 ? title : title + QStringLiteral(" (%1)").arg(slot + 1);
}

}  // namespace

bool Viewer3DLauncher::Slot::isOpen() const { return wc && wc->window(); }

Viewer3DLauncher::Viewer3DLauncher(VolumeDocument& document, WindowCascade& cascade,
                                   std::shared_ptr<gpu::Device> device)
    : document_(document), cascade_(cascade), device_(std::move(device)) {}

Viewer3DLauncher::~Viewer3DLauncher() = default;

int Viewer3DLauncher::openCount() const {
    return static_cast<int>(slots_[0].isOpen()) + static_cast<int>(slots_[1].isOpen());
}

std::optional<Refusal> Viewer3DLauncher::show3DViewer() {
    if (std::optional<Refusal> refusal = viewer3DRefusal(document_.record()))
        return refusal;
    for (std::size_t index = 0; index < slots_.size(); ++index)
        if (!slots_[index].isOpen())
            return fill(index);
    // At most two 3D viewers: the command shows the second one rather than doing nothing.
    slots_[1].wc->showWindow(nullptr);
    return std::nullopt;
}

std::optional<Refusal> Viewer3DLauncher::fill(std::size_t index) {
    const auto wc = std::make_shared<WindowController3D>();
    wc->loadWindow([device = device_] { return std::make_unique<ViewController3D>(device); });
    ViewController3D* vc = wc->vc();
    const QXData& v = *document_.volume();
    if (!vc->renderer()->updateVolumeDataWithQXData(v)) {
        Refusal refusal{QStringLiteral("The 3D viewer cannot show this volume"), sentence(vc->renderer()->volumeError()),
                        document_.source().path};
        // Never shown: it goes at once, with its textures.
        delete wc->window();
        return refusal;
    }
    // The patient seen from the front, head up, filling the view (without the file's
    // directions, the stored axes are taken for the patient's and no marker says otherwise).
    VolumeViewingState& state = vc->renderer()->state();
    if (document_.geometry().oriented)
        state.setPatientAxes(patientAxes(document_.geometry()));
    state.showStandardView(StandardView::Anterior);
    // The editor starts from the curves the document's editors last left, and leaves its own.
    CLUTOpacityView& editor = *vc->clutopacityview();
    const CurveSet& curves = document_.curves();
    editor.setValueUnit(document_.record().valueUnit());
    editor.updateVolumeDataWithQXData(v, curves.curves.isEmpty() ? std::nullopt : std::optional<CurveSet>(curves));
    QObject::connect(&editor.model(), &CLUTOpacityModel::displayNeeded, &document_,
                     [document = &document_, model = &editor.model()] {
                         document->setCurves(CurveSet::of(model->curves()));
                     });
    // The point found in the planes, while the document still holds the volume shown here
    // (its voxels, which the renderer keeps, tell it apart from any later volume).
    const auto markPoint = [document = &document_, vc, shown = v.data().get()] {
        const std::shared_ptr<const QXData> current = document->volume();
        vc->setPointMarker(current && current->data().get() == shown
                               ? std::optional<std::array<double, 3>>(document->point().voxel)
                               : std::nullopt);
    };
    markPoint();
    QObject::connect(&document_, &VolumeDocument::pointMoved, vc, markPoint);
    QObject::connect(&document_, &VolumeDocument::volumeReplaced, vc, markPoint);
    slots_[index] = Slot{wc, vc};
    kit::Window* window = wc->window();
    window->setWindowTitle(windowTitle(document_.volumeName(), index));
    cascade_.place(*window);
    wc->showWindow(nullptr);
    return std::nullopt;
}
