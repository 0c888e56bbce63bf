#include "loading/OpenRequest.h"

#include "kit/Log.h"
#include "loading/series/DicomFileWalk.h"
#include "loading/nrrd/NRRDHeader.h"
#include "loading/ShortList.h"

#include <QDir>
#include <QFileInfo>

namespace {

OpenRequest refused(const QString& message, const QString& informative) {
    OpenRequest request;
    request.messageText = message;
    request.informativeText = informative;
    return request;
}

QStringList fileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

}  // namespace

OpenRequest OpenRequest::forPath(const QString& path, bool acceptNRRD) {
    const QFileInfo chosen(path);
    OpenRequest request;
    if (chosen.isDir()) {
        QStringList others;
        request.files = getSrcFileArray(path, &others);
        if (!others.isEmpty())
            request.notice = QStringLiteral("%1 not read, not being a regular file: %2.")
                                 .arg(others.size() == 1 ? QStringLiteral("1 entry")
                                                         : QStringLiteral("%1 entries").arg(others.size()),
                                      shortList(fileNames(others)));
        if (request.files.isEmpty())
            return refused(QStringLiteral("No .dcm file in this folder"),
                           QStringLiteral("Only files whose names end in .dcm are read, and %1 holds none, "
                                          "in any of its subfolders.%2")
                               .arg(QDir::toNativeSeparators(path),
                                    request.notice.isEmpty() ? QString() : QLatin1Char(' ') + request.notice));
        request.kind = Kind::Series;
        return request;
    }
    qCDebug(qxLoading, "It seems it's just a file.");
    if (chosen.exists() && !chosen.isFile())
        return refused(QStringLiteral("It is not a regular file"),
                       QStringLiteral("%1 is a named pipe, a socket or a device; only regular files are read.")
                           .arg(QDir::toNativeSeparators(path)));
    const QString extension = chosen.suffix();
    if (acceptNRRD && nrrdHeaderFileTypes().contains(extension)) {
        request.kind = Kind::NRRD;
        request.files = {chosen.absoluteFilePath()};
        return request;
    }
    if (extension == QLatin1String("zip"))
        return refused(QStringLiteral("It is a .zip file"), QStringLiteral("Unzip this file before importing"));
    if (extension != QLatin1String("dcm"))
        return refused(QStringLiteral("It is not .dcm file"), QStringLiteral("The file extension must be .dcm"));
    request.kind = Kind::Series;
    request.files = {chosen.absoluteFilePath()};
    return request;
}
