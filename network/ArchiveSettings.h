#pragma once

#include <QString>

#include <cstdint>

// How the viewer talks to archives: its own AE title, the port of its storage service for
// retrieves by C-MOVE, the timeouts and the cache of retrieved series.
struct ArchiveSettings {
    QString callingAETitle = QStringLiteral("QXVIEWER");
    quint16 movePort = 11113;
    int connectSeconds = 10;
    // For each response of the server, and for each image to arrive.
    int responseSeconds = 30;
    // For a whole retrieve.
    int retrieveSeconds = 600;
    // What one retrieve may receive, and what the cache keeps before it drops the oldest.
    std::int64_t cacheBytes = std::int64_t{4} << 30;
    // Where retrieved series are kept; empty for $XDG_CACHE_HOME/qxviewer/archive.
    QString cacheFolder;

    // The settings as the user defaults hold them (the keys below), else the defaults.
    static ArchiveSettings standard();
    QString cacheRoot() const;
};
