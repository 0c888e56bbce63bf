// What a picked path asks to open, and the alerts that refuse it.
#include "loading/OpenRequest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/stat.h>

TEST(OpenRequestTest, EachKindOfPathGivesItsRequestOrItsAlert) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const char* name : {"one.dcm", "scan.zip", "scan.DCM", "vol.nrrd", "vol.nhdr", "sub/two.dcm", "IM000001"}) {
        root.mkpath(QFileInfo(root.filePath(name)).path());
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One named without ".dcm" is DICOM by its content: the preamble and the meta group.
        if (QByteArrayView(name) == "IM000001")
            file.write(QByteArray(128, '\0') + "DICM" + QByteArray("\x02\x00\x00\x00UL\x04\x00", 8));
    }
    root.mkpath("empty/inner");
    for (const char* pipe : {"pipe.dcm", "pipe.nrrd"})
        ASSERT_EQ(mkfifo(QFile::encodeName(root.filePath(pipe)).constData(), 0600), 0);

    using Kind = OpenRequest::Kind;
    const struct {
        const char* path;
        bool acceptNRRD;
        Kind kind;
        int files;
        const char* message;
        const char* informative;
    } cases[] = {
        {"one.dcm", false, Kind::Series, 1, "", ""},
        {"sub", false, Kind::Series, 1, "", ""},
        {"", false, Kind::Series, 3, "", ""},
        {"IM000001", false, Kind::Series, 1, "", ""},
        {"scan.zip", false, Kind::Refused, 0, "It is a .zip file", "Unzip this file before importing"},
        {"scan.DCM", false, Kind::Refused, 0, "It is not a DICOM file", nullptr},
        {"vol.nrrd", false, Kind::Refused, 0, "It is not a DICOM file", nullptr},
        {"vol.nrrd", true, Kind::NRRD, 1, "", ""},
        {"vol.nhdr", true, Kind::NRRD, 1, "", ""},
        {"empty", true, Kind::Refused, 0, "No DICOM file in this folder", nullptr},
        {"missing", true, Kind::Refused, 0, "No such file or folder", nullptr},
        {"missing.dcm", false, Kind::Refused, 0, "No such file or folder", nullptr},
        {"missing.zip", false, Kind::Refused, 0, "No such file or folder", nullptr},
        {"missing.nrrd", true, Kind::Refused, 0, "No such file or folder", nullptr},
        {"pipe.dcm", false, Kind::Refused, 0, "It is not a regular file", nullptr},
        {"pipe.nrrd", true, Kind::Refused, 0, "It is not a regular file", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenRequest r = OpenRequest::forPath(root.filePath(c.path), c.acceptNRRD);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.files.size(), c.files);
        EXPECT_EQ(r.refusal.messageText, QString::fromUtf8(c.message));
        if (c.informative)
            EXPECT_EQ(r.refusal.informativeText, QString::fromUtf8(c.informative));
        else
            EXPECT_TRUE(r.refusal.informativeText.contains(QDir::toNativeSeparators(root.filePath(c.path))));
    }
    // The folder's pipes, and its files that are not DICOM, are left out before anything is
    // read, and the load will say so in one notice.
    const OpenRequest folder = OpenRequest::forPath(root.path(), false);
    EXPECT_TRUE(folder.notice.contains(
        QStringLiteral("2 entries were not read, not being a regular file: pipe.dcm, pipe.nrrd.")))
        << folder.notice.toStdString();
    EXPECT_TRUE(folder.notice.contains(QStringLiteral("4 files were not read: they are not DICOM files.")))
        << folder.notice.toStdString();
    EXPECT_TRUE(OpenRequest::forPath(root.filePath("sub"), false).notice.isEmpty());
}

// Permissions do not bind root, who runs the tests in CI; elsewhere they do.
TEST(OpenRequestTest, AFileOrFolderWithoutPermissionSaysSo) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    QTemporaryDir dir;
    const QDir root(dir.path());
    QFile file(root.filePath("locked.dcm"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    root.mkpath("closed");
    for (const char* name : {"locked.dcm", "closed"}) {
        SCOPED_TRACE(name);
        const QString path = root.filePath(name);
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
        const OpenRequest r = OpenRequest::forPath(path, true);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(r.kind, OpenRequest::Kind::Refused);
        EXPECT_EQ(r.refusal.messageText, QStringLiteral("No permission to read"));
        EXPECT_TRUE(r.refusal.informativeText.contains(QDir::toNativeSeparators(path)));
    }
}
