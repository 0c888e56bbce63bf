#pragma once

#include "loading/VolumeLoad.h"
#include "network/ArchiveCancellation.h"
#include "network/ArchiveSettings.h"
#include "network/ArchiveTransport.h"

#include <QString>

#include <functional>

// Retrieves one series and loads it as a folder is loaded: each image, whole on disk, is
// read by the series reader on the global queue while later images still arrive, and the
// records are arranged and stacked by `seriesLoad`, so that the volume record is the one the
// folder the series was uploaded from gives. The images are kept in the settings' cache,
// and may be read from there the next time (`reuseKeptCopy`).
// A retrieve that fails, is cancelled, times out or brings fewer images than the archive
// listed or announced is refused with the message that says so, and its files are removed.
// Blocks in a local event loop (a window stays usable); needs a QCoreApplication.
struct ArchiveSeriesRequest {
    QString url;  // what the load is called, as the user gave it
    QString studyUID;
    QString seriesUID;
    // Off, every image is read once all have arrived (the benchmark's comparison).
    bool decodeWhileRetrieving = true;
    // On, a copy that an earlier retrieve left in the cache is read instead, when it holds
    // as many images as the archive lists for the series now (images never change under
    // their UIDs). Off, the series is always retrieved (what the tests of the transports
    // and the benchmark measure).
    bool reuseKeptCopy = false;
    // Told of each image once it is whole on disk, on the network's thread (a window's
    // progress); may be empty.
    std::function<void(const QString& file)> arrived = {};
};
VolumeLoad loadArchiveSeries(ArchiveTransport& transport, const ArchiveSeriesRequest& request,
                             const ArchiveSettings& settings, const ArchiveCancellation& cancellation = {});

// The series an archive address names (dicom://AET@HOST:PORT/STUDY_UID/SERIES_UID by C-GET,
// or dicomweb+http(s)://HOST[:PORT]/BASE/studies/STUDY_UID/series/SERIES_UID by WADO-RS).
// `arrived` and `cancellation` are the request's and the load's, as above.
VolumeLoad loadArchiveVolume(const QString& url, const ArchiveSettings& settings,
                             const std::function<void(const QString& file)>& arrived = {},
                             const ArchiveCancellation& cancellation = {});
