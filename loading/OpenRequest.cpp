#include "loading/OpenRequest.h"

#include "kit/core/Log.h"
#include "loading/series/DicomFileWalk.h"
#include "loading/nrrd/NRRDHeader.h"
#include "loading/ShortList.h"

#include <QDir>
#include <QFileInfo>

namespace {

OpenRequest refused(const QString& message, const QString& informative, const QString& path) {
    OpenRequest request;
    request.refusal = {message, informative, path};
    return request;
}

QStringList fileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

// One line for each kind of entry the walk passed over; empty when it passed over none.
QString passedOverNotice(const PassedOver& passed) {
    QStringList lines;
    const qsizetype entries = passed.notRegular.size();
    if (entries > 0)
        lines << QStringLiteral("%1 not read, not being a regular file: %2.")
                     .arg(entries == 1 ? QStringLiteral("1 entry was") : QStringLiteral("%1 entries were").arg(entries),
                          shortList(fileNames(passed.notRegular)));
    if (passed.otherNames > 0)
        lines << QStringLiteral("%1 not read: their names do not end in \".dcm\".")
                     .arg(passed.otherNames == 1 ? QStringLiteral("1 file was")
                                                 : QStringLiteral("%1 files were").arg(passed.otherNames));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

OpenRequest OpenRequest::forPath(const QString& path, bool acceptNRRD) {
    const QFileInfo chosen(path);
    // Before any rule about names: a mistyped path is not a file of the wrong kind.
    if (!chosen.exists())
        return refused(QStringLiteral("No such file or folder"),
                       QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(path)), path);
    if (!chosen.isReadable())
        return refused(QStringLiteral("No permission to read"),
                       QStringLiteral("%1 cannot be read with your permissions.").arg(QDir::toNativeSeparators(path)), path);
    OpenRequest request;
    request.path = path;
    if (chosen.isDir()) {
        PassedOver passedOver;
        request.files = getSrcFileArray(path, &passedOver);
        request.notice = passedOverNotice(passedOver);
        if (request.files.isEmpty())
            return refused(QStringLiteral("No .dcm file in this folder"),
                           QStringLiteral("Only files whose names end in .dcm are read, and %1 holds none, "
                                          "in any of its subfolders.%2")
                               .arg(QDir::toNativeSeparators(path),
                                    request.notice.isEmpty() ? QString() : QLatin1Char('\n') + request.notice), path);
        request.kind = Kind::Series;
        return request;
    }
    qCDebug(qxLoading, "It seems it's just a file.");
    if (!chosen.isFile())
        return refused(QStringLiteral("It is not a regular file"),
                       QStringLiteral("%1 is a named pipe, a socket or a device; only regular files are read.")
                           .arg(QDir::toNativeSeparators(path)), path);
    const QString extension = chosen.suffix();
    if (acceptNRRD && nrrdHeaderFileTypes().contains(extension)) {
        request.kind = Kind::NRRD;
        request.files = {chosen.absoluteFilePath()};
        return request;
    }
    if (extension == QLatin1String("zip"))
        return refused(QStringLiteral("It is a .zip file"), QStringLiteral("Unzip this file before importing"), path);
    if (extension != QLatin1String("dcm"))
        return refused(QStringLiteral("It is not .dcm file"), QStringLiteral("The file extension must be .dcm"), path);
    request.kind = Kind::Series;
    request.files = {chosen.absoluteFilePath()};
    return request;
}
