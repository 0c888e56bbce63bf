#include "loading/series/DicomFileWalk.h"

#include "kit/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QStringList getSrcFileArray(const QString& folder, QStringList* others) {
    qCDebug(qxLoading, "Congratulations, it's a directory!");
    const QDir root(folder);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isDir() || entry.suffix() != QLatin1String("dcm"))
            continue;
        if (entry.exists() && !entry.isFile()) {
            if (others)
                *others << entry.absoluteFilePath();
            continue;
        }
        qCDebug(qxLoading).noquote() << root.relativeFilePath(entry.filePath());
        files << entry.absoluteFilePath();
    }
    return files;
}
