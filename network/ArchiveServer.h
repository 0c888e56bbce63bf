#pragma once

#include "network/ArchiveSettings.h"
#include "network/ArchiveTransport.h"

#include <QString>

#include <memory>

// One archive the user keeps in the settings: a DIMSE peer (its AE title, host and port)
// or a DICOMweb service (its base URL and who we are to it).
struct ArchiveServer {
    enum class Kind { Dimse, DicomWeb };

    QString name;
    Kind kind = Kind::Dimse;
    QString calledAETitle;
    QString host;
    quint16 port = 104;
    QString baseURL;  // http(s)://HOST[:PORT]/BASE
    QString user;
    // The password of `user`, or the bearer token when `secretIsToken`.
    QString secret;
    bool secretIsToken = false;

    bool operator==(const ArchiveServer&) const = default;

    // The transport that reaches it, or nothing with *problem saying what in the server's
    // description cannot be used.
    std::unique_ptr<ArchiveTransport> transport(const ArchiveSettings& settings, QString* problem) const;
};
