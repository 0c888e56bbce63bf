#pragma once

#include "loading/Refusal.h"

#include <QString>
#include <QStringList>

// What a path picked by the user, or given on the command line, asks to open.
struct OpenRequest {
    enum class Kind { Series, NRRD, Refused };
    Kind kind = Kind::Refused;
    QString path;          // as given
    QStringList files;     // Series: the DICOM files to read
    Refusal refusal;       // Refused: why, with the path
    // Series from a folder: what it held that is not read, and why; one line for each kind
    // (entries that are no regular file, files that could not be opened, files that are not
    // DICOM, files a DICOMDIR names that are missing or lead out of its folder).
    QString notice;

    // A folder gives the images its DICOMDIR (or its parent's) names in it, else every DICOM
    // file below it (chooseSliceFile); a picked DICOMDIR the images it names. A DICOM file,
    // named ".dcm" or beginning as DICOM, gives itself; with `acceptNRRD` an NRRD header
    // (".nrrd", ".NRRD", ".nhdr") asks for an import. Anything else, a path that does not
    // exist or cannot be read, a ".zip" or a folder without DICOM files, is refused with the
    // alert that says so; so is a path that is no regular file (a named pipe, a device),
    // which reading could block on for ever.
    static OpenRequest forPath(const QString& path, bool acceptNRRD);
};
