#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The images a DICOMDIR names, as found beside it.
struct DicomDirectoryImages {
    QStringList files;    // absolute paths, in the order of its records
    QStringList missing;  // file IDs ("IMG/IM000003") of images not there
    QStringList refused;  // file IDs that would lead out of the DICOMDIR's folder
};

// The DICOMDIR that indexes `folder`: the folder's own, else its parent's (a disc's image
// folder opened by itself); the name's case may differ, as on discs. Empty when neither has one.
QString findDicomDirectory(const QString& folder);

// The IMAGE records of the DICOMDIR at `path` whose file lies in `within` (its folder or one
// below it); records elsewhere on the disc are left out. Each referenced file ID is looked up
// below the DICOMDIR's folder, a component in another case when the exact one is not there.
// IDs with a "." or ".." component, an empty one or a separator inside one, and those that
// a link leads out of the folder, are refused, never followed. Null, with the reason in
// *failure, when the file cannot be read as a DICOMDIR.
std::optional<DicomDirectoryImages> readDicomDirectory(const QString& path, const QString& within, QString* failure);
