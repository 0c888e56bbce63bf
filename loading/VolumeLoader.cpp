/*
 * Runs one load from an OpenRequest to a VolumeLoad handed to a callback. The constructor settles
 * the kind. A refused request becomes a ready refusal, and a series gets an empty dictionary sized
 * to its files. An NRRD request has its header read at once, and a failure there becomes the
 * refusal. start then hands the refusal straight back, reads the series and arranges it in the
 * read callback, or reads the NRRD data on the global queue and posts the outcome to the main
 * queue.
 */
#include "loading/VolumeLoader.h"

#include "kit/core/Dispatch.h"
#include "loading/nrrd/NRRDData.h"
#include "loading/series/SeriesArrangement.h"
#include "loading/series/SeriesReader.h"

#include <QEventLoop>
#include <QFileInfo>

namespace {

VolumeLoad importOutcome(const NRRDHeader& header, const QString& headerPath, const QString& dataPath) {
    QString error;
    NRRDfmt record = header.fmt;
    record.data = readNRRDData(header, dataPath, &error);
    // A failed read carries its reason into the alert's informative text.
    if (!record.data)
        return refusedLoad(QStringLiteral("The NRRD volume could not be imported"), error, headerPath);
    return importLoad(record, headerPath);
}

VolumeLoad stopped(const QString& path) {
    return refusedLoad(QStringLiteral("The load was stopped"), QStringLiteral("A newer load began, or the window closed."),
                   path);
}

// The load of a series read into `dictionary`: the series wanted, else the stack the
// chooser picks when there are several, else the largest.
VolumeLoad chosenSeriesLoad(const std::shared_ptr<SeriesDictionary>& dictionary, const QString& path,
                            const QString& notice, const QString& wanted, const VolumeLoader::SeriesChooser& chooser) {
    // A wanted series or an absent chooser skips the question; an empty wanted then opens the
    // largest stack.
    if (!wanted.isEmpty() || !chooser)
        return seriesLoad(dictionary, path, notice, wanted);
    const std::vector<SeriesSummary> stacks = seriesStacks(dictionary->reads());
    // With zero or one stack there is nothing to choose, so the chooser is not called.
    if (stacks.size() < 2)
        return seriesLoad(dictionary, path, notice);
    const std::optional<QString> chosen = chooser(stacks);
    // No answer from the chooser keeps the current volume rather than opening the largest stack.
    return chosen ? seriesLoad(dictionary, path, notice, *chosen) : keptLoad(path);
}

}  // namespace

VolumeLoader::VolumeLoader(const OpenRequest& request) : path_(request.path) {
    switch (request.kind) {
    case OpenRequest::Kind::Refused:
        refusal_ = VolumeLoad();
        refusal_->refusal = request.refusal;
        return;
    case OpenRequest::Kind::Series:
        files_ = request.files;
        notice_ = request.notice;
        // The dictionary is shared, so progress() can count its reads while they run.
        series_ = std::make_shared<SeriesDictionary>(files_.size());
        return;
    case OpenRequest::Kind::NRRD:
        break;
    }
    // The first file of an NRRD request is its header.
    headerPath_ = request.files.first();
    QString error;
    header_ = readNRRDHeader(headerPath_, &error);
    if (!header_) {
        refusal_ = refusedLoad(QStringLiteral("The NRRD header could not be read"), error, headerPath_);
        return;
    }
    dataPath_ = nrrdDataPath(*header_, headerPath_);
}

QString VolumeLoader::description() const {
    return series_ ? QStringLiteral("Reading %1 files").arg(files_.size())
                   : QStringLiteral("Reading %1").arg(QFileInfo(dataPath_).fileName());
}

int VolumeLoader::fileCount() const { return static_cast<int>(files_.size()); }

std::function<int()> VolumeLoader::progress() const {
    // An import has no per-file steps, so it offers no progress function.
    if (!series_)
        return nullptr;
    // A weak reference lets the dictionary go when the load ends; the function then reports 0
    // instead of keeping the dictionary alive.
    return [weak = std::weak_ptr(series_)] {
        const auto d = weak.lock();
        return d ? static_cast<int>(d->count()) : 0;
    };
}

void VolumeLoader::start(std::function<void(VolumeLoad)> done) const {
    if (refusal_) {
        done(*refusal_);
        return;
    }
    if (series_) {
        // The callback captures copies of everything it needs rather than the loader, so it does
        // not depend on the loader still existing.
        readSeries(
            files_, series_,
            [dictionary = series_, notice = notice_, path = path_, wanted = wantedSeries_, chooser = chooser_,
             cancellation = cancellation_, done = std::move(done)] {
                if (cancellation.isCancelled()) {
                    done(stopped(path));
                    return;
                }
                VolumeLoad loaded = chosenSeriesLoad(dictionary, path, notice, wanted, chooser);
                // The chooser may have waited for the user while a newer load began.
                done(cancellation.isCancelled() ? stopped(path) : std::move(loaded));
            },
            cancellation_);
        return;
    }
    // Reading and inflating a large volume takes a while: off the main thread, so that the
    // window stays usable.
    dispatch::globalQueue().async([header = *header_, headerPath = headerPath_, dataPath = dataPath_,
                                   cancellation = cancellation_, done = std::move(done)] {
        VolumeLoad loaded = cancellation.isCancelled() ? stopped(headerPath) : importOutcome(header, headerPath, dataPath);
        // The outcome goes back to the main queue, where done expects to be called.
        dispatch::mainQueue().async([loaded = std::move(loaded), done] { done(loaded); });
    });
}

VolumeLoad loadVolume(const QString& path, const QString& series) {
    std::optional<VolumeLoad> outcome;
    QEventLoop loop;
    VolumeLoader loader(OpenRequest::forPath(path, true));
    loader.setSeries(series);
    loader.start([&](VolumeLoad loaded) {
        outcome = std::move(loaded);
        loop.quit();
    });
    // For a refusal or a small series, done has already run inside start and called quit before
    // the loop was running, so exec would wait for a quit that never comes; the loop runs only
    // while the outcome is still missing.
    if (!outcome)
        loop.exec();
    return std::move(*outcome);
}
