/*
 * Holds one open volume record and the viewing state built on it: display window, current point
 * and editor curves. Every way a volume arrives ends in `open`. When a load is not refused, `open`
 * replaces the shared record, resets the window and point from the new volume, and emits
 * volumeReplaced. Asynchronous loads started through `load` are numbered by loadsStarted_, and a
 * completion is opened only if its number is still the latest. The setters compare before
 * assigning, so each signal fires only on a real change.
 */
#include "document/VolumeDocument.h"

#include "kit/core/Log.h"
#include "loading/SampleVolume.h"
#include "loading/VolumeLoader.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

VolumeDocument::VolumeDocument(QObject* parent) : QObject(parent) {}

// The completion lambda in `load` also checks its QPointer, so a result that arrives after
// destruction is ignored.
VolumeDocument::~VolumeDocument() { currentLoad_.cancel(); }

const VolumeLoad& VolumeDocument::record() const {
    // A function-local static gives callers a reference that stays valid before any volume is
    // open.
    static const VolumeLoad kNone;
    return record_ ? *record_ : kNone;
}

std::shared_ptr<const QXData> VolumeDocument::volume() const { return record_ ? record_->volume : nullptr; }

std::optional<Refusal> VolumeDocument::openSample(const kit::Bundle& bundle) {
    // holdsSample_ can only be set after `open` succeeds, because `open` clears it for every load
    // it accepts.
    const std::optional<Refusal> refusal = open(loadSampleVolume(bundle));
    if (!refusal)
        holdsSample_ = true;
    return refusal;
}

std::optional<Refusal> VolumeDocument::open(const VolumeLoad& loaded) {
    if (loaded.refused())
        return loaded.refusal;
    // The record is copied into a new shared object rather than edited in place, so anyone still
    // holding the previous record_ keeps it unchanged.
    record_ = std::make_shared<const VolumeLoad>(loaded);
    holdsSample_ = false;
    const QXData& v = *record_->volume;
    // The window is taken from the volume's wl and ww, truncated by the cast to whole numbers.
    window_ = {static_cast<qint64>(v.wl()), static_cast<qint64>(v.ww())};
    // For a 5 x 4 volume, floor(5/2) = 2 and floor(4/2) = 2, giving voxel (2, 2, 0). This runs
    // after record_ is set, so pointAt clamps to the new sizes and uses the new geometry.
    point_ = pointAt({std::floor(static_cast<double>(v.width()) / 2), std::floor(static_cast<double>(v.height()) / 2), 0});
    Q_EMIT volumeReplaced();
    return std::nullopt;
}

std::optional<Refusal> VolumeDocument::updateDataWithDicomDictionary2(const std::shared_ptr<SeriesDictionary>& dictionary,
                                                                      const QString& path) {
    return open(seriesLoad(dictionary, path));
}

void VolumeDocument::updateVolumeDataWithNRRDfmt(const NRRDfmt& record, const QString& headerPath) {
    // Made on the caller's thread; only the swap waits for this one.
    QMetaObject::invokeMethod(this, [this, loaded = importLoad(record, headerPath)] {
        // There is no caller left to hand the refusal to, so it is only logged.
        if (const std::optional<Refusal> refusal = open(loaded))
            qCWarning(qxLoading) << refusal->messageText << refusal->informativeText;
    });
}

quint64 VolumeDocument::load(const VolumeLoader& loader, std::function<void(const VolumeLoad&)> finished) {
    // Nothing to read: the load in progress goes on.
    if (const auto& refusal = loader.refusal()) {
        if (finished)
            finished(*refusal);
        // A loader refused before reading reports through `finished` at once and returns 0,
        // without cancelling or renumbering the load already running.
        return 0;
    }
    // The previous load is told to stop before its cancellation handle is replaced; its completion
    // would also fail the number check below.
    currentLoad_.cancel();
    currentLoad_ = loader.cancellation();
    // Pre-increment numbers loads from 1 upwards, which leaves 0 free to mean a refused loader.
    const quint64 number = ++loadsStarted_;
    loading_ = true;
    // Capturing a QPointer instead of `this` lets the completion see that the document is gone.
    loader.start([self = QPointer(this), number, finished = std::move(finished)](const VolumeLoad& loaded) {
        if (!self)
            return;
        // Example: load 1 starts, then load 2. When load 1 finishes, loadsStarted_ is 2, so its
        // record is dropped and loading_ stays true for load 2.
        if (number != self->loadsStarted_) {
            qCDebug(qxLoading, "a load overtaken by a newer one was dropped");
            return;
        }
        self->loading_ = false;
        // The refusal `open` returns is not kept; `finished` receives the load either way and can
        // read the refusal from it.
        self->open(loaded);
        if (finished)
            finished(loaded);
    });
    return number;
}

void VolumeDocument::cancelLoad(quint64 number) {
    // Numbers of loads already finished, overtaken or cancelled, and 0, do nothing here.
    if (!loading_ || number != loadsStarted_)
        return;
    currentLoad_.cancel();
    // Bumping the counter makes the cancelled load's completion fail the number check in `load`,
    // even if its reading had already finished.
    ++loadsStarted_;
    loading_ = false;
}

VolumePoint VolumeDocument::pointAt(Vector3 voxel) const {
    const QXData* v = record_ ? record_->volume.get() : nullptr;
    // With no volume every size is 0, so every axis clamps to 0.
    const std::array<std::uint64_t, 3> sizes{v ? v->width() : 0, v ? v->height() : 0, v ? v->depth() : 0};
    for (int axis = 0; axis < 3; ++axis) {
        // The size > 0 check avoids unsigned wrap-around when computing size - 1.
        const double last = sizes[axis] > 0 ? static_cast<double>(sizes[axis] - 1) : 0.0;
        // Non-finite coordinates become 0. Finite ones are clamped: 7.5 on an axis of size 5
        // becomes 4.
        voxel[axis] = std::isfinite(voxel[axis]) ? std::clamp(voxel[axis], 0.0, last) : 0.0;
    }
    // Before the first volume, geometry() is the default one from the empty record.
    return {voxel, geometry().millimetres(voxel)};
}

void VolumeDocument::setWindow(DisplayWindow window) {
    if (window == window_)
        return;
    window_ = window;
    Q_EMIT windowChanged();
}

void VolumeDocument::setPoint(const Vector3& voxel) {
    const VolumePoint point = pointAt(voxel);
    // The comparison happens after clamping, so a move past the edge that lands on the current
    // point emits nothing.
    if (point == point_)
        return;
    point_ = point;
    Q_EMIT pointMoved();
}

void VolumeDocument::setCurves(const CurveSet& curves) {
    if (curves == curves_)
        return;
    curves_ = curves;
    Q_EMIT curvesChanged();
}
