#include "network/ArchiveCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

namespace {

// A complete series folder of `bytes` bytes, last written `age` seconds ago.
void writeSeries(const QString& root, const QString& uid, qint64 bytes, int age) {
    const QString folder = root + QLatin1Char('/') + uid;
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/00001.dcm"));
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(bytes, 'x'));
    file.close();
    const time_t when = time(nullptr) - age;
    const utimbuf times{when, when};
    utime(QFile::encodeName(folder).constData(), &times);
}

TEST(ArchiveCacheTest, PruneDropsTheOldestSeriesBeyondTheSizeKept) {
    QTemporaryDir root;
    writeSeries(root.path(), QStringLiteral("1.1"), 400, 300);
    writeSeries(root.path(), QStringLiteral("1.2"), 400, 200);
    writeSeries(root.path(), QStringLiteral("1.3"), 400, 100);
    // A retrieve still running is never pruned, however old.
    writeSeries(root.path(), QStringLiteral("1.4.partial-abcdef"), 400, 1000);
    ArchiveCache(root.path(), 900).prune(root.filePath(QStringLiteral("1.3")));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("1.1"))));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("1.2"))));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("1.3"))));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("1.4.partial-abcdef"))));
}

TEST(ArchiveCacheTest, TheSeriesJustRetrievedStaysEvenAboveTheSizeKept) {
    QTemporaryDir root;
    writeSeries(root.path(), QStringLiteral("2.1"), 1000, 500);
    writeSeries(root.path(), QStringLiteral("2.2"), 1000, 10);
    ArchiveCache(root.path(), 100).prune(root.filePath(QStringLiteral("2.1")));
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("2.1"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("2.2"))));
}

TEST(ArchiveCacheTest, AKeptCopyIsGivenOnlyWholeAndOnceReadIsPrunedAfterTheOthers) {
    QTemporaryDir root;
    writeSeries(root.path(), QStringLiteral("3.1"), 400, 300);
    writeSeries(root.path(), QStringLiteral("3.2"), 400, 100);
    const ArchiveCache cache(root.path(), 500);
    EXPECT_TRUE(cache.keptImages(QStringLiteral("3.2"), 2).isEmpty()) << "the archive lists an image more";
    EXPECT_TRUE(cache.keptImages(QStringLiteral("3.3"), 1).isEmpty()) << "never retrieved";
    EXPECT_EQ(cache.keptImages(QStringLiteral("3.1"), 1), QStringList{root.filePath(QStringLiteral("3.1/00001.dcm"))});
    cache.prune({});
    EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("3.1")))) << "read just now";
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("3.2"))));
}

TEST(ArchiveCacheTest, FinishReplacesAnOlderCopyAndDiscardRemovesEverything) {
    QTemporaryDir root;
    const ArchiveCache cache(root.path(), 1 << 20);
    writeSeries(root.path(), QStringLiteral("3.1"), 10, 100);
    QString problem;
    const QString partial = cache.beginRetrieve(QStringLiteral("3.1"), &problem);
    ASSERT_FALSE(partial.isEmpty()) << problem.toStdString();
    QFile(partial + QStringLiteral("/00001.dcm")).open(QIODevice::WriteOnly);
    const QString final = cache.finishRetrieve(partial, QStringLiteral("3.1"));
    EXPECT_EQ(final, root.filePath(QStringLiteral("3.1")));
    EXPECT_EQ(QFileInfo(final + QStringLiteral("/00001.dcm")).size(), 0);  // the new copy, not the old
    EXPECT_FALSE(QFileInfo::exists(partial));

    const QString failed = cache.beginRetrieve(QStringLiteral("3.2"), &problem);
    QFile(failed + QStringLiteral("/00001.dcm.part")).open(QIODevice::WriteOnly);
    ArchiveCache::discard(failed);
    EXPECT_FALSE(QFileInfo::exists(failed));
}

}  // namespace
