#pragma once

#include <QString>

#include <vector>

// What a study query asks for. Empty keys match everything; texts are passed to the
// archive as given, so "DOE^*" and "?" wildcards work where the archive's matching allows
// them; the date is a DICOM date or range ("20240101-20241231", "20240101-", "-20241231").
struct StudyQuery {
    QString patientName;
    QString patientID;
    QString studyDate;
    QString modality;
    QString accessionNumber;
};

// One series of a study, as the archive describes it.
struct SeriesMatch {
    QString seriesUID;
    QString seriesNumber;
    QString modality;
    QString description;
    int images = -1;  // -1 when the archive does not say
};

// One study found, with its series once they are asked for.
struct StudyMatch {
    QString studyUID;
    QString patientName;
    QString patientID;
    QString studyDate;
    QString description;
    QString accessionNumber;
    QString modalities;  // "CT\MR" as the archive lists them
    int seriesCount = -1;
    int images = -1;
    std::vector<SeriesMatch> series;
};
