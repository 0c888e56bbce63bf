#pragma once

#include <QString>

// Where a volume came from and whom it shows, as the file says: the path opened (a folder,
// a file, an NRRD header), and for a series its SeriesInstanceUID, PatientName (as DICOM
// writes it, "^" between the name's parts), SeriesDescription and StudyDate.
struct VolumeSource {
    QString path;
    QString seriesInstanceUID;
    QString patientName;
    QString seriesDescription;
    QString studyDate;
};

// A DICOM person name as people read it: the "^" between its parts become spaces, and the
// empty parts go ("SHEPP^LOGAN^^PHANTOM" reads "SHEPP LOGAN PHANTOM"). The "=" groups of
// ideographic and phonetic forms are kept apart as they are written.
QString readablePersonName(const QString& dicomName);
