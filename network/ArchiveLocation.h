#pragma once

#include "network/ArchiveSettings.h"
#include "network/ArchiveTransport.h"

#include <QString>

#include <memory>
#include <optional>

// An archive as the command line names it, over either transport:
// dicom://AET@HOST:PORT[/STUDY_UID/SERIES_UID] (C-GET) or
// dicomweb+http(s)://HOST[:PORT]/BASE[/studies/STUDY_UID/series/SERIES_UID].
struct ArchiveLocation {
    std::unique_ptr<ArchiveTransport> transport;
    QString studyUID;  // empty when the address names the archive alone
    QString seriesUID;

    // Whether the text is meant as an archive address at all (by its scheme).
    static bool isArchiveURL(const QString& text);
    // The transport to the archive the text names, with the user's DICOMweb credentials;
    // nothing, with *problem set, when the text is not an archive address.
    static std::optional<ArchiveLocation> open(const QString& text, const ArchiveSettings& settings, QString* problem);
};
