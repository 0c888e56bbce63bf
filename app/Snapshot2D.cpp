#include "app/Snapshot2D.h"

#include "loading/SampleVolume.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <QImage>

bool writeSnapshot2D(const QString& path, QSize size, QString* error) {
    QXMTKView2D view(nullptr, gpu::Device::systemDefault());
    view.setPaused(true);
    view.resize(size);
    const VolumeLoad sample = loadSampleVolume();
    if (sample.refused()) {
        *error = sample.refusal.messageText + QStringLiteral(": ") + sample.refusal.path;
        return false;
    }
    QXRenderer2D renderer(view);
    renderer.setVolume(*sample.volume);
    view.setDelegate(&renderer);
    const QImage image = view.drawFrameOffscreen();
    if (image.isNull()) {
        *error = QStringLiteral("the 2D view could not be drawn (no OpenGL 3.3 context)");
        return false;
    }
    if (!image.save(path, "PNG")) {
        *error = QStringLiteral("cannot write %1").arg(path);
        return false;
    }
    return true;
}
