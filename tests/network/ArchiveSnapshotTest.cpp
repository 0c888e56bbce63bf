// A series in an archive as the PATH of a snapshot: the picture of the folder it came from.
#include "ArchiveFixtures.h"
#include "OrthancServer.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the viewer named by QXVIEWER with XDG_CACHE_HOME pointed at cache, waiting up to two
// minutes, and copies its standard error into errors. It returns the exit code, or -1 if the
// process did not exit normally, so a crash never reads as success.
int qxviewer(const QStringList& arguments, const QString& cache, QString* errors) {
    QProcess p;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    p.setProcessEnvironment(environment);
    p.start(QStringLiteral(QXVIEWER), arguments);
    EXPECT_TRUE(p.waitForFinished(120000));
    *errors = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Takes a coronal snapshot of the local fixture folder as the reference and uploads the same
// series to a local Orthanc server. It then snapshots that series by its DIMSE address and by its
// DICOMweb URL, and each picture must equal the reference.
TEST(ArchiveSnapshotTest, SnapshotOfARetrievedSeriesIsThePictureOfItsFolder) {
    const orthanc::Fixtures fixtures;
    ASSERT_TRUE(fixtures.problem().isEmpty()) << fixtures.problem().toStdString();
    const orthanc::Server server;
    ASSERT_TRUE(server.ready()) << server.log().toStdString();
    // An empty string from upload means success; anything else is the reason shown on failure.
    ASSERT_EQ(server.upload(orthanc::filesIn(fixtures.jpegLS.folder), fixtures.jpegLS.proposal), QString());

    const QTemporaryDir out;
    QString errors;
    ASSERT_EQ(qxviewer({"--snapshot2d", out.filePath("folder.png"), "--plane", "coronal", fixtures.jpegLS.folder},
                       out.path(), &errors),
              0)
        << errors.toStdString();
    const QImage folder(out.filePath("folder.png"));
    ASSERT_FALSE(folder.isNull());
    // Over DIMSE and over DICOMweb.
    for (const QString& url :
         {QStringLiteral("%1/%2/%3").arg(server.address().url(), fixtures.jpegLS.studyUID, fixtures.jpegLS.seriesUID),
          QStringLiteral("%1/studies/%2/series/%3")
              .arg(server.dicomWebURL(), fixtures.jpegLS.studyUID, fixtures.jpegLS.seriesUID)}) {
        const QString picture = out.filePath("archive.png");
        // Removes the picture left by the previous pass, so a failed run cannot leave the earlier
        // image to be compared.
        QFile::remove(picture);
        // A cache of its own each time: the second would read the copy the first kept.
        const QTemporaryDir cache;
        ASSERT_EQ(qxviewer({"--snapshot2d", picture, "--plane", "coronal", url}, cache.path(), &errors), 0)
            << url.toStdString() << ": " << errors.toStdString();
        const QImage archive(picture);
        ASSERT_FALSE(archive.isNull()) << url.toStdString();
        // This is pixel-for-pixel QImage equality, so the retrieved series must render exactly as
        // the files it was uploaded from.
        EXPECT_TRUE(archive == folder) << url.toStdString();
    }
}

}  // namespace
