#pragma once

#include "network/ArchiveServer.h"

// Servers as a user enters them, for the tests of the server list, its dialog, the window and
// the transports they make.
namespace servers {

inline ArchiveServer dimse(const QString& name, const QString& calledAETitle, const QString& host, quint16 port) {
    ArchiveServer s;
    s.name = name;
    s.calledAETitle = calledAETitle;
    s.host = host;
    s.port = port;
    return s;
}

inline ArchiveServer dicomWeb(const QString& name, const QString& baseURL) {
    ArchiveServer s;
    s.name = name;
    s.kind = ArchiveServer::Kind::DicomWeb;
    s.baseURL = baseURL;
    return s;
}

}  // namespace servers
