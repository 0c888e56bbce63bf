#include "loading/OpenRequest.h"

#include "kit/Log.h"
#include "loading/DicomFileWalk.h"
#include "loading/NRRDHeader.h"

#include <QDir>
#include <QFileInfo>

namespace {

OpenRequest refused(const QString& message, const QString& informative) {
    OpenRequest request;
    request.messageText = message;
    request.informativeText = informative;
    return request;
}

}  // namespace

OpenRequest OpenRequest::forPath(const QString& path, bool acceptNRRD) {
    const QFileInfo chosen(path);
    // Before any rule about names: a mistyped path is not a file of the wrong kind.
    if (!chosen.exists())
        return refused(QStringLiteral("No such file or folder"),
                       QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(path)));
    if (!chosen.isReadable())
        return refused(QStringLiteral("No permission to read"),
                       QStringLiteral("%1 cannot be read with your permissions.").arg(QDir::toNativeSeparators(path)));
    OpenRequest request;
    if (chosen.isDir()) {
        request.files = getSrcFileArray(path, &request.filesLeftOutForNames);
        if (request.files.isEmpty())
            return refused(QStringLiteral("No .dcm file in this folder"),
                           QStringLiteral("Only files whose names end in .dcm are read, and %1 holds none, "
                                          "in any of its subfolders.")
                               .arg(QDir::toNativeSeparators(path)));
        request.kind = Kind::Series;
        return request;
    }
    qCDebug(qxLoading, "It seems it's just a file.");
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
