#include "app/Snapshot3D.h"

#include "clut/CLUTOpacityModel.h"
#include "loading/VolumeLoader.h"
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

    if (!request.volumePath.isEmpty()) {
        const VolumeLoad load = loadVolume(request.volumePath);
        if (load.refused()) {
            *error = load.messageText + QStringLiteral(" ") + load.informativeText;
            return false;
        }
        if (!renderer.updateVolumeDataWithQXData(*load.volume)) {
            *error = QStringLiteral("%1 cannot be shown in 3D: %2").arg(request.volumePath, renderer.volumeError());
            return false;
        }
    } else if (!renderer.hasVolume()) {
        *error = QStringLiteral("the sample volume cannot be shown in 3D: %1").arg(renderer.volumeError());
        return false;
    } else {
        // The sample as a hand-over leaves it, without uploading it twice.
        renderer.state().resetForHandOver();
    }

    // The curves that the editor adds and exports at a hand-over.
    CLUTOpacityModel editor;
    editor.setDelegate(&renderer);
    editor.newCurveR();
    editor.newCurveG();
    editor.newCurveB();
    editor.setInitialCLUTtoVRView();

    renderer.state().setYrot(static_cast<float>(request.azimuth * std::numbers::pi / 180.0));
    renderer.state().setClutmode(request.clutmode);
    renderer.setQualityOverride(QXRenderer3D::Quality::Full);
    view.drawFrame(nullptr);
    // The picture that the view shows at rest: all the passes of the full-quality picture.
    QImage image;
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
