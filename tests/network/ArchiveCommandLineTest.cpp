// qxviewer's --query, and an archive address as PATH, run as a user runs them from a shell.
#include "ArchiveFixtures.h"
#include "OrthancServer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct Outcome {
    int status;
    QString out, err;
};

class ArchiveCommandLineTest : public orthanc::ArchiveTest {
protected:
    // The program with its cache in a folder of the test's own (or `cache`), and the given
    // environment.
    Outcome qxviewer(const QStringList& arguments, const QStringList& variables = {}, const QString& cache = {}) const {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.isEmpty() ? cache_.path() : cache);
        for (const QString& variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        environment.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(QXVIEWER), arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    static QString archive() { return server_->address().url(); }

    // The archive by each transport, and how each names a series of it.
    struct Archive {
        QString url;
        std::function<QString(const QString& study, const QString& series)> series;
    };
    static std::vector<Archive> archives() {
        return {{archive(), [](const QString& study, const QString& series) {
                     return QStringLiteral("%1/%2/%3").arg(archive(), study, series);
                 }},
                {server_->dicomWebURL(), [](const QString& study, const QString& series) {
                     return QStringLiteral("%1/studies/%2/series/%3").arg(server_->dicomWebURL(), study, series);
                 }}};
    }

    QTemporaryDir cache_;
};

TEST_F(ArchiveCommandLineTest, QueryPrintsEachStudyAndItsSeries) {
    for (const Archive& at : archives()) {
        const std::string what = at.url.toStdString();
        const Outcome found = qxviewer({"--query", at.url, "--patient", "Phantom*", "--study-date", "20250101-"});
        ASSERT_EQ(found.status, 0) << what << ": " << found.err.toStdString();
        const QStringList lines = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << what << ": " << found.out.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("study %1 | patient \"Phantom^Head\" (ID QX0001) | 20250101 | \"Head phantom\" | CT | "
                                           "1 series, 6 images")
                                .arg(fixtures_->ct.studyUID))
            << what;
        EXPECT_EQ(lines[1], QStringLiteral("  series %1 | number 1 | CT | \"Head phantom 0.5 mm\" | 6 images | %2")
                                .arg(fixtures_->ct.seriesUID, at.series(fixtures_->ct.studyUID, fixtures_->ct.seriesUID)))
            << what;

        const Outcome none = qxviewer({"--query", at.url, "--modality", "PT"});
        EXPECT_EQ(none.status, 0) << what;
        EXPECT_TRUE(none.out.isEmpty()) << what << ": " << none.out.toStdString();
        EXPECT_TRUE(none.err.contains("No study")) << what << ": " << none.err.toStdString();
    }
}

TEST_F(ArchiveCommandLineTest, InfoOfARetrievedSeriesIsTheInfoOfItsFolder) {
    for (const Archive& at : archives())
        for (const orthanc::FixtureSeries* s : {&fixtures_->ct, &fixtures_->jpegLS, &fixtures_->jpeg2000}) {
            // Each transport retrieves into a cache of its own: another's kept copy would be read.
            const QTemporaryDir cache;
            const QString series = at.series(s->studyUID, s->seriesUID);
            const Outcome retrieved = qxviewer({"--info", series}, {}, cache.path());
            const Outcome folder = qxviewer({"--info", s->folder});
            ASSERT_EQ(retrieved.status, 0) << at.url.toStdString() << ": " << retrieved.err.toStdString();
            EXPECT_EQ(retrieved.out, folder.out) << at.url.toStdString();
            const Outcome again = qxviewer({"--info", series}, {}, cache.path());
            EXPECT_EQ(again.out, folder.out) << at.url.toStdString() << ": from the kept copy";
        }
}

TEST_F(ArchiveCommandLineTest, MistakesAndFailuresAreToldPlainly) {
    const struct {
        QStringList arguments;
        int status;
        const char* told;
    } cases[] = {
        {{"--patient", "X"}, 2, "--patient applies to --query only"},
        {{"--query", archive(), "--study-date", "2024"}, 2, "--study-date wants"},
        {{"--query", "http://x", "--modality", "CT"}, 1, "is not an archive address"},
        {{"--query", QStringLiteral("dicom://NOBODY@127.0.0.1:%1").arg(server_->address().port)}, 1,
         "refused the association"},
        {{"--info", archive()}, 1, "names no series"},
        {{"--info", archive() + QStringLiteral("/1.2.3/4.5.6")}, 1, "holds no series 4.5.6 in study 1.2.3"},
        {{"--info", server_->dicomWebURL() + QStringLiteral("/studies/1.2.3/series/4.5.6")}, 1,
         "holds no series 4.5.6 in study 1.2.3"},
        {{"--info", server_->dicomWebURL()}, 1, "names no series"},
        {{"--query", QStringLiteral("dicomweb+http://alice:s3cret@127.0.0.1/dicom-web")}, 1, "credentials do not belong"},
    };
    for (const auto& c : cases) {
        const Outcome r = qxviewer(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.told))) << c.arguments.join(' ').toStdString() << ": "
                                                          << r.err.toStdString();
    }
}

// Credentials for DICOMweb come from the environment, never from the address.
TEST_F(ArchiveCommandLineTest, DicomWebCredentialsComeFromTheEnvironment) {
    const orthanc::Server guarded({QStringLiteral("alice"), QStringLiteral("s3cret")});
    ASSERT_TRUE(guarded.ready()) << guarded.log().toStdString();
    const struct {
        QStringList variables;
        int status;
        const char* told;
    } cases[] = {
        {{"QXVIEWER_DICOMWEB_USER=alice", "QXVIEWER_DICOMWEB_PASSWORD=s3cret"}, 0, "No study"},
        {{"QXVIEWER_DICOMWEB_USER=alice", "QXVIEWER_DICOMWEB_PASSWORD=guess"}, 1, "refused the password of user alice"},
        {{}, 1, "asks for credentials"},
    };
    for (const auto& c : cases) {
        const Outcome r = qxviewer({"--query", guarded.dicomWebURL()}, c.variables);
        const std::string what = c.variables.join(' ').toStdString();
        EXPECT_EQ(r.status, c.status) << what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.told))) << what << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("guess"))) << what;
    }
}

}  // namespace
