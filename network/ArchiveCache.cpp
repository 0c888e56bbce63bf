/*
 * Keeps retrieved series as folders under one root. beginRetrieve makes a uniquely named partial
 * folder, the caller writes files named by imageFile into it, and then finishRetrieve renames it
 * to the series UID or discard deletes it. keptImages finds an earlier copy of the right size and
 * refreshes its modification time. prune deletes complete folders, oldest modification time first,
 * while their total exceeds the limit. Every call reads the disk anew; nothing is held in memory.
 */
#include "network/ArchiveCache.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

std::int64_t folderBytes(const QString& folder) {
    std::int64_t bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

}  // namespace

ArchiveCache::ArchiveCache(QString root, std::int64_t bytesKept) : root_(std::move(root)), bytesKept_(bytesKept) {}

QString ArchiveCache::beginRetrieve(const QString& seriesUID, QString* problem) const {
    if (!QDir().mkpath(root_)) {
        *problem = QStringLiteral("The cache folder %1 could not be made").arg(root_);
        return {};
    }
    // QTemporaryDir replaces XXXXXX with random characters, so two retrieves of one series write
    // to separate folders.
    QTemporaryDir folder(root_ + QLatin1Char('/') + seriesUID + QStringLiteral(".partial-XXXXXX"));
    if (!folder.isValid()) {
        *problem = QStringLiteral("No folder could be made in %1: %2").arg(root_, folder.errorString());
        return {};
    }
    // Without this call, the folder would be deleted as `folder` goes out of scope on return.
    folder.setAutoRemove(false);
    return folder.path();
}

QString ArchiveCache::finishRetrieve(const QString& partial, const QString& seriesUID) const {
    const QString final = root_ + QLatin1Char('/') + seriesUID;
    // Removing the older copy first leaves the rename no existing folder in its way.
    if (QFileInfo::exists(final))
        QDir(final).removeRecursively();
    if (!QDir().rename(partial, final)) {
        discard(partial);
        return {};
    }
    return final;
}

QString ArchiveCache::imageFile(const QString& partial, int number) {
    // The number is zero-padded to five digits, so name order is arrival order up to 99999 (7
    // gives 00007.dcm); keptImages relies on this through QDir::Name.
    return QStringLiteral("%1/%2.dcm").arg(partial).arg(number, 5, 10, QLatin1Char('0'));
}

void ArchiveCache::discard(const QString& partial) { QDir(partial).removeRecursively(); }

QStringList ArchiveCache::keptImages(const QString& seriesUID, int images) const {
    if (images <= 0 || seriesUID.isEmpty())
        return {};
    const QString folder = root_ + QLatin1Char('/') + seriesUID;
    QStringList files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dcm")}, QDir::Files, QDir::Name))
        files << folder + QLatin1Char('/') + name;
    // A count that differs from what the archive lists now makes the copy unusable, and it is not
    // reused.
    if (files.size() != images)
        return {};
    std::error_code ignored;  // a copy that cannot be marked is still whole
    // Refreshing the folder's time moves it to the newest end of prune's order.
    std::filesystem::last_write_time(QFile::encodeName(folder).toStdString(),
                                     std::filesystem::file_time_type::clock::now(), ignored);
    return files;
}

void ArchiveCache::prune(const QString& keep) const {
    struct Entry {
        QFileInfo info;
        std::int64_t bytes;
    };
    std::vector<Entry> entries;
    std::int64_t total = 0;
    // QDir::Time sorts newest first, and Reversed turns that into oldest first.
    const QFileInfoList folders = QDir(root_).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : folders) {
        // Another retrieve may be writing a partial folder now: only complete series go.
        if (info.fileName().contains(QLatin1String(".partial-")))
            continue;
        entries.push_back({info, folderBytes(info.filePath())});
        total += entries.back().bytes;
    }
    // Oldest first (QDir::Reversed of newest first).
    for (const Entry& entry : entries) {
        // For example, with a 1000 MB limit and 1300 MB held, removing 200 MB leaves 1100 MB,
        // removing 150 MB more leaves 950 MB, and the loop stops.
        if (total <= bytesKept_)
            break;
        // Paths are compared as absolute paths, so `keep` matches however the root was spelled.
        if (entry.info.absoluteFilePath() == QFileInfo(keep).absoluteFilePath())
            continue;
        QDir(entry.info.filePath()).removeRecursively();
        total -= entry.bytes;
    }
}
