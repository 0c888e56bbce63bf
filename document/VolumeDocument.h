#pragma once

#include "clut/CurveSet.h"
#include "document/DisplayWindow.h"
#include "document/VolumePoint.h"
#include "kit/core/Bundle.h"
#include "loading/LoadCancellation.h"
#include "loading/VolumeLoad.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class VolumeLoader;

// One open volume and what the user looks at in it, under every view of it: the volume
// record (its voxels shared, never copied per view) with its source, geometry and the
// windows its file suggests; the current window, the point the user is at and the
// editor's curves. Loads come here, not to a view: a load's record is swapped in at once,
// a refusal keeps everything as it was. Each change is announced by its own signal.
// Main thread only; no widgets and no GPU.
class VolumeDocument : public QObject {
    Q_OBJECT

public:
    explicit VolumeDocument(QObject* parent = nullptr);
    // Gives up a load still running.
    ~VolumeDocument() override;

    // The sample volume, loaded as any file is (`loadSampleVolume`).
    std::optional<Refusal> openSample(const kit::Bundle& bundle = kit::Bundle::mainBundle());
    // Takes a load's record: the volume, its window (the file's first) and the point (the
    // middle of the first slice) are replaced together and `volumeReplaced` is emitted. A
    // refused load changes nothing and gives its refusal back.
    std::optional<Refusal> open(const VolumeLoad& loaded);
    // Takes over a loaded DICOM series: the files read into `dictionary`, arranged and stacked
    // as any load of `path` is, then opened. The dictionary keeps the slices under "1" ... "N".
    std::optional<Refusal> updateDataWithDicomDictionary2(const std::shared_ptr<SeriesDictionary>& dictionary,
                                                          const QString& path);
    // Takes over an imported NRRD record with its voxels (shared, not copied), from any
    // thread: it is opened on the document's thread, at once when called there, else from its
    // event loop. A record whose voxels are fewer than its sizes changes nothing.
    void updateVolumeDataWithNRRDfmt(const NRRDfmt& record, const QString& headerPath);
    // Runs `loader` and opens what it gives. Only the latest load started may change the
    // document: a newer one gives the older up (its readers stop before their next file)
    // and drops its outcome; a loader refused before reading leaves it running. `finished` gets the outcome of a load not overtaken, after
    // the document took it or kept its volume; never after the document is gone.
    // Returns the load's number (0 for a loader refused before reading).
    quint64 load(const VolumeLoader& loader, std::function<void(const VolumeLoad&)> finished);
    // Gives load `number` up when it is still the one running: its readers stop before
    // their next file and nothing of it is opened.
    void cancelLoad(quint64 number);
    bool isLoading() const { return loading_; }

    bool hasVolume() const { return record_ != nullptr; }
    // The record shown is the sample's, opened by `openSample`.
    bool holdsSample() const { return holdsSample_; }
    // The open volume's load: record, labels, source, geometry, suggested windows. An
    // empty load (no volume) before the first.
    const VolumeLoad& record() const;
    // The volume record; null before the first.
    std::shared_ptr<const QXData> volume() const;
    const VolumeSource& source() const { return record().source; }
    const VolumeGeometry& geometry() const { return record().geometry; }
    // What window titles call the volume: "Sample volume", the patient and series, a file.
    const QString& volumeName() const { return record().volumeName; }

    DisplayWindow window() const { return window_; }
    void setWindow(DisplayWindow window);

    const VolumePoint& point() const { return point_; }
    // Moves the point to a voxel position, kept within the volume; the millimetres follow
    // from the geometry.
    void setPoint(const Vector3& voxel);

    // The curves the editor last left, as a new editor starts from them; empty until then.
    const CurveSet& curves() const { return curves_; }
    void setCurves(const CurveSet& curves);

Q_SIGNALS:
    // A new record: volume, window and point are all new (no windowChanged or pointMoved
    // is sent for them).
    void volumeReplaced();
    void windowChanged();
    void pointMoved();
    void curvesChanged();

private:
    VolumePoint pointAt(Vector3 voxel) const;

    std::shared_ptr<const VolumeLoad> record_;
    bool holdsSample_ = false;
    DisplayWindow window_;
    VolumePoint point_;
    CurveSet curves_;
    // Numbers the loads; only the latest one started may be opened.
    quint64 loadsStarted_ = 0;
    LoadCancellation currentLoad_;
    bool loading_ = false;
};
