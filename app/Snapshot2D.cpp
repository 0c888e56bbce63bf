/*
 * Draws the 2D view offscreen for a snapshot request and saves it as a PNG, without showing a
 * window. writeSnapshot2D loads the sample volume or the volume at the path. It then draws with
 * drawPlane when the request names a plane, slice, slab thickness or window, and with
 * drawFirstFrame otherwise. Each installs its renderer as the paused view's delegate for one
 * offscreen frame. A failure gives a null image and puts its reason in *error.
 */
#include "app/Snapshot2D.h"

#include "kit/gpu/VolumeTexture.h"
#include "loading/SampleVolume.h"
#include "app/VolumePath.h"
#include "viewer2d/PlaneRenderer.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <QImage>

namespace {

// Setting any one of these switches from the view's first frame to the plane renderer; a slab
// counts only when its thickness is above zero.
bool asksForPlane(const Snapshot2DRequest& r) {
    return r.plane || r.slice || r.slab.thickness > 0 || r.window;
}

// The plane's slice drawn offscreen into `view`; a null picture with the reason in *error
// when the volume cannot be shown that way.
QImage drawPlane(QXMTKView2D& view, const Snapshot2DRequest& request, const VolumeLoad& load, const QString& what,
                 QString* error) {
    const QXData& volume = *load.volume;
    // Photometric 0 is refused here as a colour volume, since the plane path draws grey volumes
    // only.
    if (load.photometric == 0) {
        *error = QStringLiteral("%1 is a colour volume: planes show grey volumes only").arg(what);
        return {};
    }
    const SlicePlane plane(request.plane.value_or(PlaneKind::Axial), {volume.width(), volume.height(), volume.depth()},
                           load.geometry);
    // The cast turns a negative slice into a huge unsigned value, so it fails the same bound
    // check; with 10 slices, only 0 to 9 pass.
    if (request.slice && static_cast<std::uint64_t>(*request.slice) >= plane.slices()) {
        *error = QStringLiteral("--slice %1 is outside the %2 plane of %3, which has slices 0 to %4")
                     .arg(*request.slice)
                     .arg(plane.name().toLower(), what)
                     .arg(plane.slices() - 1);
        return {};
    }
    QString failure;
    // The volume's bytes are read as signed 16-bit samples for the texture, and the texture's own
    // failure text goes into the message.
    std::shared_ptr<gpu::Texture> texture =
        gpu::newVolumeTexture(*view.device(), reinterpret_cast<const std::int16_t*>(volume.data()->constData()),
                              {volume.width(), volume.height(), volume.depth()}, &failure);
    if (!texture) {
        *error = QStringLiteral("%1 cannot be drawn: %2").arg(what, failure);
        return {};
    }
    PlaneRenderer renderer(view);
    renderer.setVolume(std::move(texture), plane, volume);
    if (request.slice)
        renderer.setSlice(*request.slice);
    renderer.setSlab(request.slab);
    renderer.setPhotometric(load.photometric);
    // With no window requested, the file's level and width are used, in the order setWindow takes
    // them.
    const std::array<qint64, 2> window =
        request.window.value_or(std::array<qint64, 2>{static_cast<qint64>(volume.wl()), static_cast<qint64>(volume.ww())});
    renderer.setWindow(window[0], window[1]);
    view.setDelegate(&renderer);
    QImage image = view.drawFrameOffscreen();
    // Detaching before returning keeps the view from pointing at the renderer, which ends with
    // this scope.
    view.setDelegate(nullptr);
    return image;
}

// The 2D view's first frame, through the window given or the file's.
QImage drawFirstFrame(QXMTKView2D& view, const Snapshot2DRequest& request, const VolumeLoad& load) {
    QXRenderer2D renderer(view);
    renderer.setVolume(*load.volume, load.photometric);
    if (request.window)
        renderer.setWindow((*request.window)[0], (*request.window)[1]);
    view.setDelegate(&renderer);
    QImage image = view.drawFrameOffscreen();
    view.setDelegate(nullptr);
    return image;
}

}  // namespace

bool writeSnapshot2D(const Snapshot2DRequest& request, QString* error) {
    QXMTKView2D view(nullptr, gpu::Device::systemDefault());
    view.setPaused(true);
    view.resize(request.size);
    const VolumeLoad load = request.volumePath.isEmpty() ? loadSampleVolume() : loadVolumeAt(request.volumePath, request.series);
    if (load.refused()) {
        *error = load.refusal.messageText + QStringLiteral(" ") + load.refusal.informativeText;
        return false;
    }
    const QString what = request.volumePath.isEmpty() ? QStringLiteral("the sample volume") : request.volumePath;
    const QImage image = asksForPlane(request) ? drawPlane(view, request, load, what, error)
                                               : drawFirstFrame(view, request, load);
    // A null image with no reason already given is taken to mean there was no OpenGL context.
    if (image.isNull()) {
        if (error->isEmpty())
            *error = QStringLiteral("the 2D view could not be drawn (no OpenGL 3.3 context)");
        return false;
    }
    if (!image.save(request.path, "PNG")) {
        *error = QStringLiteral("cannot write %1").arg(request.path);
        return false;
    }
    return true;
}
