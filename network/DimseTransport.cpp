/*
 * Implements ArchiveTransport over DIMSE. Each call opens its own DimseAssociation for one purpose
 * and runs one operation. It releases the association only on success; otherwise the destructor
 * aborts it. Query datasets carry filled keys that must match and empty keys naming what each
 * match returns, and matches are read back as trimmed Latin-1 text or counts. A retrieve uses
 * either C-GET on the association or C-MOVE to a MoveDestination, and both count each image and
 * record the announced sub-operations.
 */
#include "network/DimseTransport.h"

#include "network/DimseAssociation.h"
#include "network/MoveDestination.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>

namespace {

// What a match's text field holds, as text; empty when absent.
QString text(DcmDataset& match, const DcmTagKey& tag) {
    // Multi-valued elements come back joined with backslashes, so modalities stay as, for example,
    // "CT\MR".
    OFString value;
    if (match.findAndGetOFStringArray(tag, value).bad())
        return {};
    // trimmed() removes the padding spaces of DICOM text values.
    return QString::fromLatin1(value.c_str(), static_cast<qsizetype>(value.length())).trimmed();
}

// A count the archive gives (an IS value), or -1 when it does not.
int count(DcmDataset& match, const DcmTagKey& tag) {
    // For example "12 " gives 12, while "", "abc" and "-3" give -1.
    bool ok = false;
    const int n = text(match, tag).toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

void put(DcmDataset& keys, const DcmTagKey& tag, const QString& value = {}) {
    // Characters outside Latin-1 become '?'. An empty value inserts a zero-length element, which
    // asks each match to return that attribute.
    keys.putAndInsertString(tag, value.toLatin1().constData());
}

// The keys of a query: the level, what must match, and empty keys for what each match
// should return.
DcmDataset studyKeys(const StudyQuery& query) {
    DcmDataset keys;
    put(keys, DCM_QueryRetrieveLevel, QStringLiteral("STUDY"));
    // Empty, so every match returns its study UID.
    put(keys, DCM_StudyInstanceUID);
    // Empty query fields go as empty keys, which match any value and return it.
    put(keys, DCM_PatientName, query.patientName);
    put(keys, DCM_PatientID, query.patientID);
    put(keys, DCM_StudyDate, query.studyDate);
    put(keys, DCM_ModalitiesInStudy, query.modality);
    put(keys, DCM_AccessionNumber, query.accessionNumber);
    put(keys, DCM_StudyDescription);
    put(keys, DCM_NumberOfStudyRelatedSeries);
    put(keys, DCM_NumberOfStudyRelatedInstances);
    return keys;
}

DcmDataset seriesKeys(const QString& studyUID, const QString& seriesUID = {}) {
    DcmDataset keys;
    put(keys, DCM_QueryRetrieveLevel, QStringLiteral("SERIES"));
    put(keys, DCM_StudyInstanceUID, studyUID);
    // findSeries leaves this empty so that each series returns its UID; retrieveSeries fills it to
    // name one series.
    put(keys, DCM_SeriesInstanceUID, seriesUID);
    return keys;
}

}  // namespace

DimseTransport::DimseTransport(ArchiveAddress address, ArchiveSettings settings, Retrieval retrieval)
    : address_(std::move(address)), settings_(std::move(settings)), retrieval_(retrieval) {}

QString DimseTransport::seriesAddress(const QString& studyUID, const QString& seriesUID) const {
    // A copy, so the transport's own address keeps no UIDs.
    ArchiveAddress at = address_;
    at.studyUID = studyUID;
    at.seriesUID = seriesUID;
    return at.url();
}

ArchiveStatus DimseTransport::verify(const ArchiveCancellation& cancellation) {
    DimseAssociation association(address_, settings_, cancellation);
    ArchiveStatus status = association.open(DimseAssociation::Purpose::Verify);
    if (status.ok())
        status = association.echo();
    if (status.ok())
        association.release();
    return status;
}

ArchiveStatus DimseTransport::findStudies(const StudyQuery& query, const ArchiveCancellation& cancellation,
                                          std::vector<StudyMatch>* found) {
    DimseAssociation association(address_, settings_, cancellation);
    ArchiveStatus status = association.open(DimseAssociation::Purpose::Find);
    if (!status.ok())
        return status;
    DcmDataset keys = studyKeys(query);
    status = association.find(keys, [found](DcmDataset& match) {
        StudyMatch study;
        study.studyUID = text(match, DCM_StudyInstanceUID);
        study.patientName = text(match, DCM_PatientName);
        study.patientID = text(match, DCM_PatientID);
        study.studyDate = text(match, DCM_StudyDate);
        study.description = text(match, DCM_StudyDescription);
        study.accessionNumber = text(match, DCM_AccessionNumber);
        study.modalities = text(match, DCM_ModalitiesInStudy);
        study.seriesCount = count(match, DCM_NumberOfStudyRelatedSeries);
        study.images = count(match, DCM_NumberOfStudyRelatedInstances);
        found->push_back(std::move(study));
    });
    if (status.ok())
        association.release();
    return status;
}

ArchiveStatus DimseTransport::findSeries(const QString& studyUID, const ArchiveCancellation& cancellation,
                                         std::vector<SeriesMatch>* found) {
    DimseAssociation association(address_, settings_, cancellation);
    ArchiveStatus status = association.open(DimseAssociation::Purpose::Find);
    if (!status.ok())
        return status;
    DcmDataset keys = seriesKeys(studyUID);
    // The series query adds the attributes each match should return on top of the level and UIDs.
    put(keys, DCM_SeriesNumber);
    put(keys, DCM_Modality);
    put(keys, DCM_SeriesDescription);
    put(keys, DCM_NumberOfSeriesRelatedInstances);
    status = association.find(keys, [found](DcmDataset& match) {
        // Positional initialization, so the order must follow SeriesMatch's member order.
        found->push_back({text(match, DCM_SeriesInstanceUID), text(match, DCM_SeriesNumber), text(match, DCM_Modality),
                          text(match, DCM_SeriesDescription), count(match, DCM_NumberOfSeriesRelatedInstances)});
    });
    if (status.ok())
        association.release();
    return status;
}

ArchiveStatus DimseTransport::retrieveSeries(const QString& studyUID, const QString& seriesUID, const QString& folder,
                                             const std::function<void(const QString&)>& arrived,
                                             const ArchiveCancellation& cancellation, Retrieved* retrieved) {
    DimseAssociation association(address_, settings_, cancellation);
    DimseAssociation::RetrieveCounts counts;
    DcmDataset keys = seriesKeys(studyUID, seriesUID);
    ArchiveStatus status;
    // Images arrive on the association itself and are counted as each one is kept.
    if (retrieval_ == Retrieval::Get) {
        status = association.open(DimseAssociation::Purpose::Get);
        if (status.ok())
            status = association.get(keys, folder, [&](const QString& file) {
                ++retrieved->images;
                arrived(file);
            }, &counts);
    } else {
        // The listener starts before the move so it is ready when the archive connects. It is
        // stopped on every path, including a failed start or open.
        MoveDestination destination(settings_, folder, [&](const QString& file) {
            ++retrieved->images;
            arrived(file);
        }, cancellation);
        status = destination.start();
        if (status.ok())
            status = association.open(DimseAssociation::Purpose::Move);
        if (status.ok())
            status = association.move(keys, settings_.callingAETitle, &counts);
        destination.stop();
    }
    if (status.ok())
        association.release();
    // Copied even after a failure, so the caller sees whatever the responses announced.
    retrieved->announced = counts.announced;
    return status;
}
