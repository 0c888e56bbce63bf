#pragma once

#include "loading/LoadCancellation.h"
#include "loading/nrrd/NRRDHeader.h"
#include "loading/OpenRequest.h"
#include "loading/series/SeriesDictionary.h"
#include "loading/VolumeLoad.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One load, from the files to the volume record, as the command line and the 2D window both
// run it. Made on the main thread, cheaply: the request is taken as it is and an NRRD
// header is read (to name its data file). Started, it reads a series as `readSeries` does
// and an import's data on the global queue, arranges and stacks on the main thread and hands
// the outcome on.
class VolumeLoader {
public:
    // The files of the request; for an NRRD header, the data file it names beside it or the
    // data that follow it.
    explicit VolumeLoader(const OpenRequest& request);

    // Set when nothing can be read (a refused request, an unreadable NRRD header): the
    // outcome, with the alert's texts.
    const std::optional<VolumeLoad>& refusal() const { return refusal_; }
    // What is read, for a progress display: "Reading 12 files" or "Reading vol.raw"; the
    // number of files (0 for an import, which has no steps) and how many were read so far.
    QString description() const;
    int fileCount() const;
    std::function<int()> progress() const;
    // The dictionary a series is read into; null for an import.
    const std::shared_ptr<SeriesDictionary>& series() const { return series_; }
    // An import's header, as read.
    const std::optional<NRRDHeader>& nrrdHeader() const { return header_; }
    // Reads an import's voxels from this file rather than from the one its header names.
    void setDataPath(const QString& dataPath) { dataPath_ = dataPath; }
    // Opens this series of a DICOM load (its SeriesInstanceUID or SeriesNumber) rather than
    // the largest.
    void setSeries(const QString& series) { wantedSeries_ = series; }
    // Asks which stack to open when the files of a DICOM load hold more than one and no
    // series was set: called on the main thread with every stack's summary (the largest
    // marked opened), it returns the `stack` of the one to open, or none to open nothing and
    // keep the current volume (the outcome is then refused as `kept`).
    using SeriesChooser = std::function<std::optional<QString>(const std::vector<SeriesSummary>&)>;
    void setSeriesChooser(SeriesChooser chooser) { chooser_ = std::move(chooser); }

    // Runs the load; `done` gets the outcome on the main thread: before this call returns for
    // a refusal or a series of fewer than 16 files, otherwise later from the main queue.
    void start(std::function<void(VolumeLoad)> done) const;
    // Gives the load up: its readers stop before their next file and `done` gets a refusal.
    // Copies of this loader share the flag.
    const LoadCancellation& cancellation() const { return cancellation_; }

private:
    QString path_;
    std::optional<VolumeLoad> refusal_;
    QStringList files_;
    QString notice_;
    std::shared_ptr<SeriesDictionary> series_;
    std::optional<NRRDHeader> header_;
    QString headerPath_, dataPath_;
    QString wantedSeries_;
    SeriesChooser chooser_;
    LoadCancellation cancellation_;
};

// The whole load of a path (a folder, a ".dcm" file or an NRRD header), waited for in a local
// event loop: the command line's way, with the series chosen as `setSeries` does. Needs a
// running QCoreApplication on the main thread.
VolumeLoad loadVolume(const QString& path, const QString& series = {});
