#pragma once

#include "network/ArchiveCancellation.h"
#include "network/ArchiveQuery.h"
#include "network/ArchiveStatus.h"

#include <QString>

#include <functional>
#include <vector>

// Query and retrieve over one archive, whatever carries them: DIMSE (DimseTransport) and
// DICOMweb (DicomWebTransport) under the same calls. Every call blocks until the
// operation ends; a failure names the server and the reason.
class ArchiveTransport {
public:
    virtual ~ArchiveTransport() = default;

    // How messages name the server.
    virtual QString serverName() const = 0;
    // The address that names one series of this archive, as PATH takes it.
    virtual QString seriesAddress(const QString& studyUID, const QString& seriesUID) const = 0;
    // Whether the server answers at all. Each call ends at once when `cancellation` is
    // cancelled, as a retrieve does.
    virtual ArchiveStatus verify(const ArchiveCancellation& cancellation) = 0;
    // The studies that match, each with its fields and counts; their series stay empty.
    virtual ArchiveStatus findStudies(const StudyQuery& query, const ArchiveCancellation& cancellation,
                                      std::vector<StudyMatch>* found) = 0;
    virtual ArchiveStatus findSeries(const QString& studyUID, const ArchiveCancellation& cancellation,
                                     std::vector<SeriesMatch>* found) = 0;

    // What a retrieve got: the images written, and how many the server announced (0 when
    // it did not say).
    struct Retrieved {
        int images = 0;
        int announced = 0;
    };
    // Writes the series' images into `folder` as they arrive; each is a whole file when
    // `arrived` hears of it, on the transport's thread. `cancellation` ends it at once.
    virtual ArchiveStatus retrieveSeries(const QString& studyUID, const QString& seriesUID, const QString& folder,
                                         const std::function<void(const QString& file)>& arrived,
                                         const ArchiveCancellation& cancellation, Retrieved* retrieved) = 0;
};
