#include "loading/series/DicomFileWalk.h"

#include "kit/core/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

QStringList getSrcFileArray(const QString& folder, PassedOver* passedOver) {
    qCDebug(qxLoading, "Congratulations, it's a directory!");
    const QDir root(folder);
    QStringList files;
    PassedOver passed;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo entry = it.fileInfo();
        if (entry.isDir())
            continue;
        if (entry.suffix() != QLatin1String("dcm")) {
            ++passed.otherNames;
            continue;
        }
        if (entry.exists() && !entry.isFile()) {
            passed.notRegular << entry.absoluteFilePath();
            continue;
        }
        qCDebug(qxLoading).noquote() << root.relativeFilePath(entry.filePath());
        files << entry.absoluteFilePath();
    }
    if (passedOver)
        *passedOver = std::move(passed);
    return files;
}
