/*
 * Turns a path into an OpenRequest: a series of DICOM files, an NRRD import, or a refusal with the
 * alert text. forPath asks the system about the path by its bytes first, so missing and unreadable
 * paths are refused before any rule about names. Folders and picked DICOMDIRs go through
 * seriesRequest, and other regular files are sorted by extension and then by chooseSliceFile.
 * seriesRequest prefers the images a DICOMDIR names, falls back to walking the folder, and turns
 * what was passed over into notice lines built with shortList.
 */
#include "loading/OpenRequest.h"

#include "kit/core/Log.h"
#include "loading/series/DicomDirectory.h"
#include "loading/series/DicomFileWalk.h"
#include "loading/series/SliceFileChoice.h"
#include "loading/nrrd/NRRDHeader.h"
#include "loading/NativePath.h"
#include "loading/ShortList.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// A request of kind Refused, the default, with no files and an empty path of its own; the path
// travels only in the refusal.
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

// `one` is used as is for a count of 1, else `many` with %1 replaced: counted(3, "1 file was", "%1
// files were") gives "3 files were".
QString counted(qsizetype n, const char* one, const char* many) {
    return n == 1 ? QString::fromLatin1(one) : QString::fromLatin1(many).arg(n);
}

// One line for each kind of entry the walk passed over; empty when it passed over none.
QString passedOverNotice(const PassedOver& passed) {
    QStringList lines;
    if (!passed.notRegular.isEmpty())
        lines << QStringLiteral("%1 not read, not being a regular file: %2.")
                     .arg(counted(passed.notRegular.size(), "1 entry was", "%1 entries were"),
                          shortList(fileNames(passed.notRegular)));
    if (!passed.unopened.isEmpty())
        lines << QStringLiteral("%1 not be opened: %2.")
                     .arg(counted(passed.unopened.size(), "1 file could", "%1 files could"), shortList(passed.unopened));
    if (passed.notDicom > 0)
        lines << QStringLiteral("%1 not read: they are not DICOM files.")
                     .arg(counted(passed.notDicom, "1 file was", "%1 files were"));
    return lines.join(QLatin1Char('\n'));
}

QString dicomDirectoryNotice(const DicomDirectoryImages& images) {
    QStringList lines;
    // The verb agrees with the count: one missing file "is", more "are".
    if (!images.missing.isEmpty())
        lines << QStringLiteral("%1 named in DICOMDIR %2 missing: %3.")
                     .arg(counted(images.missing.size(), "1 file", "%1 files"),
                          images.missing.size() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                          shortList(images.missing));
    if (!images.refused.isEmpty())
        lines << QStringLiteral("%1 refused, leading out of its folder: %2.")
                     .arg(counted(images.refused.size(), "1 entry of DICOMDIR was", "%1 entries of DICOMDIR were"), shortList(images.refused));
    return lines.join(QLatin1Char('\n'));
}

// The series below `folder`: the images that `dicomdir` names there when it names any that
// exist, else every DICOM file the walk finds, with a notice of why the walk was needed.
OpenRequest seriesRequest(const QString& path, const QString& folder, const QString& dicomdir) {
    OpenRequest request;
    request.path = path;
    QStringList notices;
    if (!dicomdir.isEmpty()) {
        QString failure;
        if (const auto images = readDicomDirectory(dicomdir, folder, &failure)) {
            request.files = images->files;
            notices << dicomDirectoryNotice(*images);
            // A DICOMDIR that reads but names nothing that exists leaves files empty, so the walk
            // below runs, and this line says why.
            if (request.files.isEmpty())
                notices << QStringLiteral("DICOMDIR names no image here that exists: the folder's files were read instead.");
        } else {
            notices << QStringLiteral("DICOMDIR could not be read (%1): the folder's files were read instead.").arg(failure);
        }
    }
    // The walk runs when there is no DICOMDIR, when it failed, or when it gave no files.
    if (request.files.isEmpty()) {
        PassedOver passedOver;
        request.files = getSrcFileArray(folder, &passedOver);
        notices << passedOverNotice(passedOver);
    }
    // The helpers return empty text when they have nothing to say; dropping it keeps the joined
    // notice free of blank lines.
    notices.removeAll(QString());
    request.notice = notices.join(QLatin1Char('\n'));
    // A refusal is a fresh request, so the notice survives only inside its informative text, after
    // a line break.
    if (request.files.isEmpty())
        return refused(QStringLiteral("No DICOM file in this folder"),
                       QStringLiteral("Files are read when their names end in .dcm or when they begin as DICOM files do, "
                                      "and %1 holds none, in any of its subfolders.%2")
                           .arg(QDir::toNativeSeparators(path),
                                request.notice.isEmpty() ? QString() : QLatin1Char('\n') + request.notice), path);
    request.kind = OpenRequest::Kind::Series;
    return request;
}

}  // namespace

OpenRequest OpenRequest::forPath(const QString& path, bool acceptNRRD) {
    const QString absolute = absoluteNativePath(path);
    // The folder holding the path: "/data/ct/a.dcm" gives "/data/ct"; "/a.dcm" has its slash at 0,
    // raised to 1, so it gives "/" rather than an empty string.
    const QString folder = absolute.left(std::max<qsizetype>(1, absolute.lastIndexOf(QLatin1Char('/'))));
    const NativeStatus status = nativeStatus(path);
    // Before any rule about names: a mistyped path is not a file of the wrong kind.
    if (!status.exists)
        return refused(QStringLiteral("No such file or folder"),
                       QStringLiteral("%1 does not exist.").arg(QDir::toNativeSeparators(path)), path);
    if (!status.readable)
        return refused(QStringLiteral("No permission to read"),
                       QStringLiteral("%1 cannot be read with your permissions.").arg(QDir::toNativeSeparators(path)), path);
    // The folder is both the path shown and the root walked; an empty name from findDicomDirectory
    // makes seriesRequest walk straight away.
    if (status.directory)
        return seriesRequest(path, path, findDicomDirectory(path));
    qCDebug(qxLoading, "It seems it's just a file.");
    if (!status.regular)
        return refused(QStringLiteral("It is not a regular file"),
                       QStringLiteral("%1 is a named pipe, a socket or a device; only regular files are read.")
                           .arg(QDir::toNativeSeparators(path)), path);
    const QString extension = QFileInfo(absolute).suffix();
    OpenRequest request;
    request.path = path;
    // NRRD is tried before the .zip and DICOM rules; without acceptNRRD such a file goes on to be
    // judged as a DICOM slice. The extension is compared as it is, case included.
    if (acceptNRRD && nrrdHeaderFileTypes().contains(extension)) {
        request.kind = Kind::NRRD;
        request.files = {absolute};
        return request;
    }
    if (extension == QLatin1String("zip"))
        return refused(QStringLiteral("It is a .zip file"), QStringLiteral("Unzip this file before importing"), path);
    const SliceFileChoice choice = chooseSliceFile(absolute);
    switch (choice.verdict) {
    case SliceFileChoice::Verdict::Directory:
        // A picked DICOMDIR opens the images it names.
        return seriesRequest(path, folder, absolute);
    case SliceFileChoice::Verdict::Unopened:
        return refused(QStringLiteral("It could not be opened"),
                       QStringLiteral("%1 could not be opened: %2.")
                           .arg(QDir::toNativeSeparators(path), choice.unopened.toLower()), path);
    case SliceFileChoice::Verdict::NotDicom:
        return refused(QStringLiteral("It is not a DICOM file"),
                       QStringLiteral("%1 neither ends in .dcm nor begins as a DICOM file does.")
                           .arg(QDir::toNativeSeparators(path)), path);
    case SliceFileChoice::Verdict::Read:
        break;
    }
    request.kind = Kind::Series;
    // A single DICOM file becomes a series of one, named by its absolute path.
    request.files = {absolute};
    return request;
}
