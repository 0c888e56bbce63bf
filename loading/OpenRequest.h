#pragma once

#include "loading/Refusal.h"

#include <QString>
#include <QStringList>

// What a path picked by the user, or given on the command line, asks to open.
struct OpenRequest {
    enum class Kind { Series, NRRD, Refused };
    Kind kind = Kind::Refused;
    QString path;          // as given
    QStringList files;     // Series: the ".dcm" files to read
    Refusal refusal;       // Refused: why, with the path
    // Series from a folder: what it held that is not read, and why; one line for entries that
    // are no regular file, one for files whose names do not end in ".dcm".
    QString notice;

    // A folder gives every ".dcm" file below it, a ".dcm" file itself; with `acceptNRRD` an
    // NRRD header (".nrrd", ".NRRD", ".nhdr") asks for an import. Anything else, a path that
    // does not exist or cannot be read, a ".zip" or a folder without ".dcm" files, is
    // refused with the alert that says so; so is a path that is no regular file (a named
    // pipe, a device), which reading could block on for ever.
    static OpenRequest forPath(const QString& path, bool acceptNRRD);
};
