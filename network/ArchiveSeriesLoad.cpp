/*
 * Loads one series from an archive into a volume. It first finds the series in its study listing,
 * then either decodes a complete cached copy or retrieves a fresh one into a partial folder. The
 * retrieve runs on its own thread while a Qt event loop here enforces the deadline. Each file is
 * decoded into one shared SeriesDictionary on the global queue. The result is checked against the
 * expected image count, kept in the cache, and the cache is pruned. loadArchiveVolume parses a URL
 * and hands its series here.
 */
#include "network/ArchiveSeriesLoad.h"

#include "kit/core/Dispatch.h"
#include "loading/series/SeriesReader.h"
#include "network/ArchiveCache.h"
#include "network/ArchiveLocation.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

// A series larger than this is read into slices of their own, not one block sized by what
// the archive claims before anything arrived.
constexpr int kArenaSlicesTrusted = 2048;

VolumeLoad notRetrieved(const QString& reason, const QString& url) {
    return refusedLoad(QStringLiteral("The series could not be retrieved"), reason, url);
}

}  // namespace

VolumeLoad loadArchiveSeries(ArchiveTransport& transport, const ArchiveSeriesRequest& request,
                             const ArchiveSettings& settings, const ArchiveCancellation& cancellation) {
    std::vector<SeriesMatch> series;
    // The archive's image count from this listing sizes the arena, and a kept copy must match it.
    const ArchiveStatus found = transport.findSeries(request.studyUID, cancellation, &series);
    if (!found.ok())
        return notRetrieved(found.failure, request.url);
    const auto match = std::find_if(series.begin(), series.end(),
                                    [&](const SeriesMatch& s) { return s.seriesUID == request.seriesUID; });
    if (match == series.end())
        return notRetrieved(QStringLiteral("%1 holds no series %2 in study %3")
                                .arg(transport.serverName(), request.seriesUID, request.studyUID),
                            request.url);

    const ArchiveCache cache(settings.cacheRoot(), settings.cacheBytes);
    // An unknown count of -1 gives no slots. A count of 300 gives 300 slots, and 5000 gives only
    // 2048, so the slices beyond those get buffers of their own.
    const auto dictionary = std::make_shared<SeriesDictionary>(std::clamp(match->images, 0, kArenaSlicesTrusted));
    const dispatch::Group decoding;
    // The dictionary is captured by shared pointer, so each task keeps it alive; the group is
    // waited on before every return that follows a decode.
    const auto decode = [&decoding, dictionary](const QString& file, qsizetype index) {
        decoding.async(dispatch::globalQueue(), [dictionary, file, index] { readSeriesFile(file, index, *dictionary); });
    };

    if (request.reuseKeptCopy) {
        const QStringList kept = cache.keptImages(request.seriesUID, match->images);
        for (qsizetype i = 0; i < kept.size(); ++i) {
            decode(kept[i], i);
            if (request.arrived)
                request.arrived(kept[i]);
        }
        // An empty list means no kept copy of the listed size, so a fresh retrieve follows.
        if (!kept.isEmpty()) {
            decoding.wait();
            return seriesLoad(dictionary, request.url);
        }
    }

    QString problem;
    const QString folder = cache.beginRetrieve(request.seriesUID, &problem);
    if (folder.isEmpty())
        return notRetrieved(problem, request.url);
    std::mutex filesMutex;
    QStringList files;

    // The network waits on its own thread: the global queue's threads decode.
    ArchiveTransport::Retrieved retrieved;
    ArchiveStatus status;
    QEventLoop loop;
    std::thread network([&] {
        status = transport.retrieveSeries(
            request.studyUID, request.seriesUID, folder,
            [&](const QString& file) {
                // This callback runs on the network thread. The mutex orders appends from it, so
                // each file's index is its position in arrival order.
                const std::lock_guard lock(filesMutex);
                files << file;
                if (request.decodeWhileRetrieving)
                    decode(file, files.size() - 1);
                if (request.arrived)
                    request.arrived(file);
            },
            cancellation, &retrieved);
        // The quit is queued so that it still ends the loop when the thread finishes before exec
        // starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    // The timer fires on this thread's loop, and timeOut shuts the attached connection so that
    // retrieveSeries returns.
    QObject::connect(&deadline, &QTimer::timeout, [cancellation] { cancellation.timeOut(); });
    deadline.start(std::chrono::seconds(settings.retrieveSeconds));
    loop.exec();
    // After the join, status, retrieved and files can be read without the mutex.
    network.join();
    // When files were not decoded during the retrieve, they are decoded only on success, because a
    // failed retrieve is discarded.
    if (!request.decodeWhileRetrieving && status.ok())
        for (qsizetype i = 0; i < files.size(); ++i)
            decode(files[i], i);
    decoding.wait();

    // For example, listed 120, announced 118 and received 118 gives expected 120, which fails as
    // "118 of the 120".
    const int expected = std::max(retrieved.announced, match->images);
    if (status.ok() && retrieved.images == 0)
        status = ArchiveStatus::failed(
            QStringLiteral("%1 sent no images of series %2").arg(transport.serverName(), request.seriesUID));
    else if (status.ok() && retrieved.images < expected)
        status = ArchiveStatus::failed(QStringLiteral("%1 sent %2 of the %3 images of series %4 it listed")
                                           .arg(transport.serverName())
                                           .arg(retrieved.images)
                                           .arg(expected)
                                           .arg(request.seriesUID));
    if (!status.ok()) {
        ArchiveCache::discard(folder);
        return notRetrieved(status.failure, request.url);
    }
    // On failure, finishRetrieve has already removed the partial folder.
    if (cache.finishRetrieve(folder, request.seriesUID).isEmpty())
        return notRetrieved(QStringLiteral("The retrieved images could not be kept in %1").arg(settings.cacheRoot()),
                            request.url);
    // The series just kept is exempt, so a series larger than the limit survives its own prune.
    cache.prune(settings.cacheRoot() + QLatin1Char('/') + request.seriesUID);
    return seriesLoad(dictionary, request.url);
}

VolumeLoad loadArchiveVolume(const QString& url, const ArchiveSettings& settings,
                             const std::function<void(const QString&)>& arrived,
                             const ArchiveCancellation& cancellation) {
    QString problem;
    const std::optional<ArchiveLocation> location = ArchiveLocation::open(url, settings, &problem);
    if (!location)
        return refusedLoad(QStringLiteral("The archive address could not be read"), problem, url);
    // An address that names only the archive parses, but gives nothing to load.
    if (location->seriesUID.isEmpty())
        return refusedLoad(QStringLiteral("The archive address names no series"),
                           QStringLiteral("Add the study and series to %1, as --query lists them").arg(url), url);
    return loadArchiveSeries(*location->transport, {url, location->studyUID, location->seriesUID, true, true, arrived},
                             settings, cancellation);
}
