// The folder walk of a series load: which files it lists, and what it passes over.
#include "loading/series/DicomFileWalk.h"
#include "loading/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QString& path, const QByteArray& content = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

QStringList relative(const QDir& root, const QStringList& files) {
    QStringList names;
    for (const QString& f : files)
        names << root.relativeFilePath(f);
    names.sort();
    return names;
}

}  // namespace

// Files named ".dcm" are kept unread; any other is kept when its first bytes begin as DICOM.
TEST(DicomFileWalkTest, KeepsTheDcmFilesAndTheFilesThatBeginAsDicomAtEveryDepth) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    const QByteArray preambleAndMeta = QByteArray(128, '\0') + "DICM" + QByteArray("\x02\x00\x00\x00UL\x04\x00", 8);
    const QByteArray implicitDataSet("\x08\x00\x05\x00\x0a\x00\x00\x00ISO_IR 100", 18);
    const struct {
        const char* name;
        QByteArray content;
        bool kept;
    } files[] = {
        {"a.dcm", "", true},
        {"deep/er/still/b.dcm", "", true},
        {"with space/c d.dcm", "", true},
        {"hash#and%percent/e#1%2.dcm", "", true},
        {"Größe/schädel ü.dcm", "", true},
        {"dots.in.name.dcm", "", true},
        {"IMG/IM000001", preambleAndMeta, true},
        {"IMG/SUB/IM000002", implicitDataSet, true},
        {"a.DCM", preambleAndMeta, true},
        {"IMG0001", "", false},
        {"b.Dcm", "", false},
        {"c.dcm.bak", "no DICOM", false},
        {"notes.txt", "not DICOM\n", false},
        {"deep/x.dcmx", QByteArray(300, '\0'), false},
        {"deep/dcm", QByteArray("\x08\x00\x05\x00\xff\xff\x7f\x00", 8), false},  // a tag, then no element
        {"DICOMDIR", preambleAndMeta, false},  // the index, not a slice; not counted
    };
    QStringList expected;
    qsizetype notDicom = 0;
    for (const auto& f : files) {
        const QString name = QString::fromUtf8(f.name);
        touch(root.filePath(name), f.content);
        if (f.kept)
            expected << name;
        else if (name != QLatin1String("DICOMDIR"))
            ++notDicom;
    }
    // A folder whose name ends in .dcm is not a file to read.
    ASSERT_TRUE(root.mkpath("folder.dcm"));
    // A name that is not UTF-8, which Qt's own walk drops, is listed as the same bytes.
    const QByteArray raw = QFile::encodeName(root.path()) + "/IM\xff\xfe.dcm";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    expected.sort();
    PassedOver passed;
    const QStringList listed = getSrcFileArray(dir.path(), &passed);
    QStringList named;
    QStringList rawNamed;
    for (const QString& path : listed)
        (nativePath(path) == raw ? rawNamed : named) << path;
    EXPECT_EQ(relative(root, named), expected);
    EXPECT_EQ(rawNamed.size(), 1);
    EXPECT_EQ(passed.notDicom, notDicom);
    EXPECT_TRUE(passed.notRegular.isEmpty());
    EXPECT_TRUE(passed.unopened.isEmpty());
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
    // Whatever its name: a pipe's content cannot be looked at.
    EXPECT_EQ(relative(root, passed.notRegular), (QStringList{"deep/pipe.dcm", "link.dcm", "other.pipe"}));
    EXPECT_EQ(passed.notDicom, 0);
}
