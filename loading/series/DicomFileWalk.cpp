#include "loading/series/DicomFileWalk.h"

#include "kit/core/Log.h"
#include "loading/NativePath.h"
#include "loading/series/SliceFileChoice.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

QStringList getSrcFileArray(const QString& folder, PassedOver* passedOver) {
    namespace fs = std::filesystem;
    qCDebug(qxLoading, "Congratulations, it's a directory!");
    const QDir root(folder);
    QStringList files;
    PassedOver passed;
    std::error_code error;
    // Qt's own walk decodes names and drops those that are not UTF-8; the standard library's
    // keeps their bytes. Without follow_directory_symlink, links to folders are not entered.
    fs::recursive_directory_iterator it(fs::path(nativePath(absoluteNativePath(folder)).toStdString()),
                                        fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code statusError;
        const fs::file_status status = it->status(statusError);  // through links
        if (fs::is_directory(status))
            continue;
        const QString path = pathFromNative(it->path().native());
        if (fs::exists(status) && !fs::is_regular_file(status)) {
            passed.notRegular << path;
            continue;
        }
        const SliceFileChoice choice = chooseSliceFile(path);
        switch (choice.verdict) {
        case SliceFileChoice::Verdict::Read:
            qCDebug(qxLoading).noquote() << root.relativeFilePath(path);
            files << path;
            break;
        case SliceFileChoice::Verdict::NotDicom:
            ++passed.notDicom;
            break;
        case SliceFileChoice::Verdict::Unopened:
            passed.unopened << QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), choice.unopened.toLower());
            break;
        case SliceFileChoice::Verdict::Directory:
            break;
        }
    }
    // In name order, so that a notice reads the same on every file system.
    passed.notRegular.sort();
    passed.unopened.sort();
    if (passedOver)
        *passedOver = std::move(passed);
    return files;
}
