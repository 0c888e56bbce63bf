#pragma once

#include <QString>

// How an archive operation ended: nothing when it succeeded, else the message that names
// the server and the reason.
struct ArchiveStatus {
    QString failure;

    bool ok() const { return failure.isEmpty(); }
    static ArchiveStatus failed(const QString& message) { return {message}; }
};
