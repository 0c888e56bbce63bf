#pragma once

#include "network/ArchiveTransport.h"
#include "network/DicomWebClient.h"

#include <QJsonArray>

// Query and retrieve over DICOMweb: QIDO-RS for studies and series, WADO-RS for a series
// (a multipart/related body whose parts are written as files while it streams). Each call
// runs its request in a local event loop on the calling thread.
class DicomWebTransport : public ArchiveTransport {
public:
    DicomWebTransport(DicomWebAddress address, DicomWebCredentials credentials, ArchiveSettings settings);

    QString serverName() const override { return client_.serverName(); }
    QString seriesAddress(const QString& studyUID, const QString& seriesUID) const override;
    ArchiveStatus verify(const ArchiveCancellation& cancellation) override;
    ArchiveStatus findStudies(const StudyQuery& query, const ArchiveCancellation& cancellation,
                              std::vector<StudyMatch>* found) override;
    ArchiveStatus findSeries(const QString& studyUID, const ArchiveCancellation& cancellation,
                             std::vector<SeriesMatch>* found) override;
    ArchiveStatus retrieveSeries(const QString& studyUID, const QString& seriesUID, const QString& folder,
                                 const std::function<void(const QString& file)>& arrived,
                                 const ArchiveCancellation& cancellation, Retrieved* retrieved) override;

private:
    // The datasets a QIDO-RS request answers; 404 is no dataset when `missingIsEmpty`.
    ArchiveStatus query(const QString& path, const QUrlQuery& keys, const QString& what, bool missingIsEmpty,
                        const ArchiveCancellation& cancellation, QJsonArray* datasets) const;

    DicomWebAddress address_;
    DicomWebClient client_;
};
