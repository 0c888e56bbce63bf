#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Where an archive answers DICOMweb, and optionally one series in it:
// dicomweb+http(s)://HOST[:PORT]/BASE[/studies/STUDY_UID/series/SERIES_UID]. Credentials
// never come in the address (it is printed and logged): see DicomWebCredentials.
struct DicomWebAddress {
    QUrl base;  // http(s)://HOST[:PORT]/BASE, without a trailing slash
    QString studyUID;  // empty for the archive alone
    QString seriesUID;

    // "http://127.0.0.1:8042/dicom-web", how messages name the server.
    QString serverName() const;
    // The address of one series of this archive.
    QString seriesURL(const QString& study, const QString& series) const;

    // Whether the text is meant as a DICOMweb address at all (dicomweb+http:// or dicomweb+https://).
    static bool isDicomWebURL(const QString& text);
    // The address in the text, or why it is not one in *problem.
    static std::optional<DicomWebAddress> parse(const QString& text, QString* problem);
};
