// The folder walk of a series load: which files it lists, and what it passes over.
#include "loading/series/DicomFileWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList relative(const QDir& root, const QStringList& files) {
    QStringList names;
    for (const QString& f : files)
        names << root.relativeFilePath(f);
    names.sort();
    return names;
}

}  // namespace

TEST(DicomFileWalkTest, KeepsExactlyTheDcmFilesAtEveryDepthWhateverTheirNames) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QStringList kept{
        "a.dcm",
        "deep/er/still/b.dcm",
        "with space/c d.dcm",
        "hash#and%percent/e#1%2.dcm",
        QString::fromUtf8("Größe/schädel ü.dcm"),
        "dots.in.name.dcm",
    };
    const QStringList left{"IMG0001", "a.DCM", "b.Dcm", "c.dcm.bak", "notes.txt", "deep/x.dcmx", "deep/dcm"};
    for (const QString& f : kept + left)
        touch(root.filePath(f));
    // A folder whose name ends in .dcm is not a file to read.
    ASSERT_TRUE(root.mkpath("folder.dcm"));

    QStringList expected = kept;
    expected.sort();
    PassedOver passed;
    EXPECT_EQ(relative(root, getSrcFileArray(dir.path(), &passed)), expected);
    EXPECT_EQ(passed.otherNames, left.size());
    EXPECT_TRUE(passed.notRegular.isEmpty());
}

TEST(DicomFileWalkTest, DoesNotFollowLinksToFoldersSoALoopEnds) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    touch(root.filePath("series/one.dcm"));
    ASSERT_TRUE(QFile::link(root.filePath("series"), root.filePath("series/loop")));
    ASSERT_TRUE(QFile::link(root.filePath("series"), root.filePath("again")));
    EXPECT_EQ(relative(root, getSrcFileArray(dir.path())), QStringList{"series/one.dcm"});
}

TEST(DicomFileWalkTest, AnEmptyOrMissingFolderGivesNoFiles) {
    QTemporaryDir dir;
    EXPECT_TRUE(getSrcFileArray(dir.path()).isEmpty());
    EXPECT_TRUE(getSrcFileArray(dir.filePath("missing")).isEmpty());
}

// A named pipe blocks whoever opens it until something writes: it is named, never read.
TEST(DicomFileWalkTest, OnlyRegularFilesAreListedAndTheOthersNamed) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    touch(root.filePath("a.dcm"));
    ASSERT_TRUE(root.mkpath("deep"));
    ASSERT_EQ(mkfifo(QFile::encodeName(root.filePath("deep/pipe.dcm")).constData(), 0600), 0);
    ASSERT_EQ(mkfifo(QFile::encodeName(root.filePath("other.pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(root.filePath("deep/pipe.dcm"), root.filePath("link.dcm")));
    ASSERT_TRUE(QFile::link(root.filePath("a.dcm"), root.filePath("b.dcm")));

    PassedOver passed;
    EXPECT_EQ(relative(root, getSrcFileArray(dir.path(), &passed)), (QStringList{"a.dcm", "b.dcm"}));
    EXPECT_EQ(relative(root, passed.notRegular), (QStringList{"deep/pipe.dcm", "link.dcm"}));
    EXPECT_EQ(passed.otherNames, 1) << "other.pipe";
}
