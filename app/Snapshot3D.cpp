/*
 * Draws the 3D view offscreen for a snapshot request and saves it as a PNG. The renderer becomes
 * the paused view's delegate first. The loaded volume is then checked against the refusals the 3D
 * window uses and handed to the renderer. An opacity editor that has the renderer as its delegate
 * gives it curves, or a preset's curves are applied. Camera, rotation, CLUT mode and the optional
 * blend and shading are set on the renderer's state before drawing, and each failure returns false
 * with its reason in *error.
 */
#include "app/Snapshot3D.h"

#include "app/Viewer3DRefusal.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/CurveFile.h"
#include "clut/CurveLibrary.h"
#include "loading/SampleVolume.h"
#include "app/VolumePath.h"
#include "viewer3d/ApplyCurveFile.h"
#include "viewer3d/PatientView.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"

#include <QImage>

#include <numbers>

bool writeSnapshot3D(const Snapshot3DRequest& request, QString* error) {
    QXMTKView3D view(nullptr, gpu::Device::systemDefault());
    view.setPaused(true);
    view.resize(request.size);
    QXRenderer3D renderer(view);
    view.setDelegate(&renderer);

    const VolumeLoad load = request.volumePath.isEmpty() ? loadSampleVolume() : loadVolumeAt(request.volumePath, request.series);
    if (load.refused()) {
        *error = load.refusal.messageText + QStringLiteral(" ") + load.refusal.informativeText;
        return false;
    }
    // What the 3D window refuses, the snapshot refuses in the same words.
    if (std::optional<Refusal> refusal = viewer3DRefusal(load)) {
        if (refusal->path.isEmpty())
            refusal->path = QStringLiteral("the sample volume");
        *error = refusalLine(*refusal);
        return false;
    }
    if (!renderer.updateVolumeDataWithQXData(*load.volume)) {
        const QString what = request.volumePath.isEmpty() ? QStringLiteral("the sample volume") : request.volumePath;
        *error = QStringLiteral("%1 cannot be shown in 3D: %2").arg(what, renderer.volumeError());
        return false;
    }

    // The curves that the editor adds and exports at a hand-over, or the preset's.
    CLUTOpacityModel editor;
    editor.setDelegate(&renderer);
    editor.updateVolumeDataWithQXData(*load.volume);
    // An empty preset leaves the editor's own curves; a preset that cannot be read ends the
    // snapshot with the read's message.
    if (!request.preset.isEmpty()) {
        std::variant<CurveFile, QString> preset = CurveFile::read(CurveLibrary::presetPath(request.preset));
        if (const QString* refusal = std::get_if<QString>(&preset)) {
            *error = *refusal;
            return false;
        }
        applyCurveFile(std::get<CurveFile>(preset), editor, renderer.state());
    }

    // Patient axes are set only for oriented geometry, before the standard view is shown.
    if (load.geometry.oriented)
        renderer.state().setPatientAxes(patientAxes(load.geometry));
    renderer.state().showStandardView(request.view);
    // Azimuth is in degrees and yrot takes radians, so 90 becomes about 1.571.
    renderer.state().setYrot(static_cast<float>(request.azimuth * std::numbers::pi / 180.0));
    renderer.state().setClutmode(request.clutmode);
    if (request.blend)
        renderer.state().setBlendMode(*request.blend);
    if (request.shade)
        renderer.state().setShading(*request.shade);
    renderer.setQualityOverride(QXRenderer3D::Quality::Full);
    view.drawFrame(nullptr);
    // The picture that the view shows at rest: all the passes of the full-quality picture.
    QImage image;
    // Only the last pass's image is kept; if kRefinementPasses were zero, the image would stay
    // null and be reported as a missing context.
    for (int pass = 0; pass < QXRenderer3D::kRefinementPasses; ++pass)
        image = view.drawFrameOffscreen();
    view.setDelegate(nullptr);
    if (image.isNull()) {
        *error = QStringLiteral("the 3D view could not be drawn (no OpenGL 3.3 context)");
        return false;
    }
    if (!image.save(request.path, "PNG")) {
        *error = QStringLiteral("cannot write %1").arg(request.path);
        return false;
    }
    return true;
}
