// qxviewer's --query, and an archive address as PATH, run as a user runs them from a shell.
#include "ArchiveFixtures.h"
#include "OrthancServer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    int status;
    QString out, err;
};

class ArchiveCommandLineTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fixtures_ = std::make_unique<orthanc::Fixtures>();
        server_ = std::make_unique<orthanc::Server>();
        if (fixtures_->problem().isEmpty() && server_->ready())
            uploadProblem_ = fixtures_->uploadTo(*server_);
    }
    static void TearDownTestSuite() {
        server_.reset();
        fixtures_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(fixtures_->problem().isEmpty()) << fixtures_->problem().toStdString();
        ASSERT_TRUE(server_->ready()) << server_->log().toStdString();
        ASSERT_TRUE(uploadProblem_.isEmpty()) << uploadProblem_.toStdString();
    }

    // The program with its cache in a folder of the test's own.
    Outcome qxviewer(const QStringList& arguments) const {
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache_.path());
        environment.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(QXVIEWER), arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
    }
    static QString archive() { return server_->address().url(); }

    QTemporaryDir cache_;
    static inline std::unique_ptr<orthanc::Fixtures> fixtures_;
    static inline std::unique_ptr<orthanc::Server> server_;
    static inline QString uploadProblem_;
};

TEST_F(ArchiveCommandLineTest, QueryPrintsEachStudyAndItsSeries) {
    const Outcome found = qxviewer({"--query", archive(), "--patient", "Phantom*", "--study-date", "20250101-"});
    ASSERT_EQ(found.status, 0) << found.err.toStdString();
    const QStringList lines = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << found.out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("study %1 | patient \"Phantom^Head\" (ID QX0001) | 20250101 | \"Head phantom\" | CT | "
                                       "1 series, 6 images")
                            .arg(fixtures_->ct.studyUID));
    EXPECT_EQ(lines[1], QStringLiteral("  series %1 | number 1 | CT | \"Head phantom 0.5 mm\" | 6 images | %2/%3/%1")
                            .arg(fixtures_->ct.seriesUID, archive(), fixtures_->ct.studyUID));

    const Outcome none = qxviewer({"--query", archive(), "--modality", "PT"});
    EXPECT_EQ(none.status, 0);
    EXPECT_TRUE(none.out.isEmpty()) << none.out.toStdString();
    EXPECT_TRUE(none.err.contains("No study")) << none.err.toStdString();
}

TEST_F(ArchiveCommandLineTest, InfoOfARetrievedSeriesIsTheInfoOfItsFolder) {
    for (const orthanc::FixtureSeries* s : {&fixtures_->ct, &fixtures_->jpegLS, &fixtures_->jpeg2000}) {
        const QString url = QStringLiteral("%1/%2/%3").arg(archive(), s->studyUID, s->seriesUID);
        const Outcome retrieved = qxviewer({"--info", url});
        const Outcome folder = qxviewer({"--info", s->folder});
        ASSERT_EQ(retrieved.status, 0) << retrieved.err.toStdString();
        EXPECT_EQ(retrieved.out, folder.out);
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
    };
    for (const auto& c : cases) {
        const Outcome r = qxviewer(c.arguments);
        EXPECT_EQ(r.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.told))) << c.arguments.join(' ').toStdString() << ": "
                                                          << r.err.toStdString();
    }
}

}  // namespace
