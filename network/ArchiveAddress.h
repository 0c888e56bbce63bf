#pragma once

#include <QString>

#include <optional>

// Where an archive answers over DIMSE, and optionally one series in it:
// dicom://AET@HOST:PORT[/STUDY_UID/SERIES_UID].
struct ArchiveAddress {
    QString calledAETitle;
    QString host;
    quint16 port = 0;
    QString studyUID;   // empty for the archive alone
    QString seriesUID;

    // "ORTHANC@127.0.0.1:4242", how messages name the server.
    QString serverName() const;
    QString url() const;

    // Whether the text is meant as an archive address at all (its scheme is dicom://).
    static bool isArchiveURL(const QString& text);
    // Whether the text is a UID: digits and dots, at most 64.
    static bool isUID(const QString& text);
    // The address in the text, or why it is not one in *problem.
    static std::optional<ArchiveAddress> parse(const QString& text, QString* problem);
};
