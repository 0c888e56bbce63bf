// What a picked path asks to open, and the alerts that refuse it.
#include "loading/OpenRequest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(OpenRequestTest, EachKindOfPathGivesItsRequestOrItsAlert) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const char* name : {"one.dcm", "scan.zip", "scan.DCM", "vol.nrrd", "vol.nhdr", "sub/two.dcm"}) {
        root.mkpath(QFileInfo(root.filePath(name)).path());
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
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
        {"", false, Kind::Series, 2, "", ""},
        {"scan.zip", false, Kind::Refused, 0, "It is a .zip file", "Unzip this file before importing"},
        {"scan.DCM", false, Kind::Refused, 0, "It is not .dcm file", "The file extension must be .dcm"},
        {"vol.nrrd", false, Kind::Refused, 0, "It is not .dcm file", "The file extension must be .dcm"},
        {"vol.nrrd", true, Kind::NRRD, 1, "", ""},
        {"vol.nhdr", true, Kind::NRRD, 1, "", ""},
        {"empty", true, Kind::Refused, 0, "No .dcm file in this folder", nullptr},
        {"pipe.dcm", false, Kind::Refused, 0, "It is not a regular file", nullptr},
        {"pipe.nrrd", true, Kind::Refused, 0, "It is not a regular file", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const OpenRequest r = OpenRequest::forPath(root.filePath(c.path), c.acceptNRRD);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.files.size(), c.files);
        EXPECT_EQ(r.messageText, QString::fromUtf8(c.message));
        if (c.informative)
            EXPECT_EQ(r.informativeText, QString::fromUtf8(c.informative));
        else
            EXPECT_TRUE(r.informativeText.contains(QDir::toNativeSeparators(root.filePath(c.path))));
    }
    // The folder's pipe is left out before anything is read, and the load will say so.
    const OpenRequest folder = OpenRequest::forPath(root.path(), false);
    EXPECT_TRUE(folder.notice.contains(QStringLiteral("pipe.dcm"))) << folder.notice.toStdString();
    EXPECT_TRUE(OpenRequest::forPath(root.filePath("sub"), false).notice.isEmpty());
}
