/*
 * Walks the folder recursively, hidden and system entries included, collecting .dcm paths and
 * counting every other file.
 */
#include "loading/DicomFileWalk.h"

#include "kit/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QStringList getSrcFileArray(const QString& folder, qsizetype* otherFiles) {
    qCDebug(qxLoading, "Congratulations, it's a directory!");
    const QDir root(folder);
    QStringList files;
    qsizetype others = 0;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        // Folders are neither kept nor counted.
        if (entry.isDir())
            continue;
        // suffix is the text after the last dot and is compared case-sensitively, so "a.DCM" and
        // "a.dcm.bak" count as other files.
        if (entry.suffix() != QLatin1String("dcm")) {
            ++others;
            continue;
        }
        qCDebug(qxLoading).noquote() << root.relativeFilePath(entry.filePath());
        files << entry.absoluteFilePath();
    }
    if (otherFiles)
        *otherFiles = others;
    return files;
}
