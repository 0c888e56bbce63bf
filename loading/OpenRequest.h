#pragma once

#include <QString>
#include <QStringList>

// What a path picked by the user, or given on the command line, asks to open.
struct OpenRequest {
    enum class Kind { Series, NRRD, Refused };
    Kind kind = Kind::Refused;
    QStringList files;     // Series: the ".dcm" files to read
    QString messageText;   // Refused: the alert's headline
    QString informativeText;
    // Series from a folder: its files not read because their names do not end in ".dcm".
    qsizetype filesLeftOutForNames = 0;

    // A folder gives every ".dcm" file below it, a ".dcm" file itself; with `acceptNRRD` an
    // NRRD header (".nrrd", ".NRRD", ".nhdr") asks for an import. Anything else, a path that
    // does not exist or cannot be read, a ".zip" or a folder without ".dcm" files, is
    // refused with the alert that says so.
    static OpenRequest forPath(const QString& path, bool acceptNRRD);
};
