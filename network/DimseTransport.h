#pragma once

#include "network/ArchiveAddress.h"
#include "network/ArchiveSettings.h"
#include "network/ArchiveTransport.h"

// Query and retrieve over DIMSE: C-ECHO, C-FIND at study and series level (study root), and
// retrieval by C-GET (the images come back on the same association) or by C-MOVE to our own
// storage service, started on the settings' port for the length of the move.
class DimseTransport : public ArchiveTransport {
public:
    enum class Retrieval { Get, Move };

    DimseTransport(ArchiveAddress address, ArchiveSettings settings, Retrieval retrieval = Retrieval::Get);

    QString serverName() const override { return address_.serverName(); }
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
    ArchiveAddress address_;
    ArchiveSettings settings_;
    Retrieval retrieval_;
};
