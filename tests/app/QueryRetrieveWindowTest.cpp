/*
 * Drives a query/retrieve window through its named child widgets against a test Orthanc archive.
 * Each test finds buttons, fields, tables and labels by object name, clicks or types, then waits
 * on the event loop until the tables, the message label or the document's volume change. SetUp
 * loads a known small volume into a shared document, clears the saved server list and opens a
 * window. openWindow replaces that window, so tests that need other settings or servers open a new
 * one. Retrieves are judged by comparing the document's volume pointer before and after.
 */
#include "app/QueryRetrieveWindow.h"

#include "document/VolumeDocument.h"
#include "kit/core/UserDefaults.h"
#include "loading/VolumeLoader.h"
#include "tests/network/ArchiveFixtures.h"
#include "tests/network/ArchiveServers.h"
#include "tests/network/OrthancServer.h"
#include "tests/network/SilentPort.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The window over a document that holds a known volume, driven through its widgets.
class QueryRetrieveWindowTest : public orthanc::ArchiveTest {
protected:
    void SetUp() override {
        // HasFatalFailure is checked because an ASSERT in the base SetUp only leaves that
        // function, not this one.
        orthanc::ArchiveTest::SetUp();
        if (HasFatalFailure())
            return;
        // open is expected to return an empty or false result on success. Afterwards the document
        // holds the small CT, which tests compare against after a retrieve.
        ASSERT_FALSE(document_->open(loadVolume(fixtures_->ctSmall.folder)));
        // Drops servers saved by earlier tests; the password test shows that chosen servers
        // persist across windows.
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("ArchiveServers"));
        openWindow(server_->settings());
    }
    void openWindow(const ArchiveSettings& settings) {
        // Assigning destroys any previous window, while the document stays shared with the new
        // one.
        window_ = std::make_unique<QueryRetrieveWindow>(document_, settings);
        window_->show();
    }

    // The test's Orthanc over each transport, or a DIMSE peer at another port of loopback.
    static ArchiveServer dimseServer(const QString& name, quint16 port) {
        // Uses Orthanc's AE title at loopback. Only the port varies, so the wrong-port and silent
        // tests reuse this with other ports.
        return servers::dimse(name, QLatin1String(orthanc::Server::kAETitle), QStringLiteral("127.0.0.1"), port);
    }
    static ArchiveServer webServer(const QString& name) {
        return servers::dicomWeb(name, server_->dicomWebAddress().serverName());
    }

    template <typename W>
    W& child(const char* name) const {
        W* w = window_->findChild<W*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }
    // Adds the server to the window's list and chooses it.
    void choose(const ArchiveServer& server) {
        // The server is put into the list before it is chosen, because a non-editable QComboBox's
        // setCurrentText selects only an entry that already exists.
        window_->servers().put(server);
        child<QComboBox>("serverChooser").setCurrentText(server.name);
    }
    void click(const char* name) { QTest::mouseClick(&child<QPushButton>(name), Qt::LeftButton); }
    QString message() const { return child<QLabel>("message").text(); }
    // The column of a table as shown.
    static QStringList column(const QTableWidget& table, int c) {
        QStringList cells;
        for (int row = 0; row < table.rowCount(); ++row)
            cells << (table.item(row, c) ? table.item(row, c)->text() : QString());
        return cells;
    }
    // Searches by patient name and selects the study of that exact name.
    void searchAndSelect(const char* query, const char* patient) {
        child<QLineEdit>("patientName").setText(QLatin1String(query));
        click("search");
        auto& studies = child<QTableWidget>("studies");
        // Waits up to 20 s while processing events, and prints the message label on timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return studies.rowCount() > 0; }, 20000)) << message().toStdString();
        // indexOf gives -1 when the name is absent, and the next assertion then prints the listed
        // patients. For example, "Phantom*" lists Phantom^Head and Phantom^Lossless, and the
        // Phantom^Head row is selected.
        const int row = static_cast<int>(column(studies, 0).indexOf(QLatin1String(patient)));
        ASSERT_GE(row, 0) << column(studies, 0).join(QLatin1Char(',')).toStdString();
        studies.selectRow(row);
        // Selecting a study fills the series table, which is waited for separately.
        ASSERT_TRUE(QTest::qWaitFor([&] { return child<QTableWidget>("series").rowCount() > 0; }, 20000))
            << message().toStdString();
    }

    std::shared_ptr<VolumeDocument> document_ = std::make_shared<VolumeDocument>();
    std::unique_ptr<QueryRetrieveWindow> window_;
};

TEST_F(QueryRetrieveWindowTest, SearchListsTheStudiesTheirSeriesAndRetrieveOpensTheSeries) {
    // The same checks run over DIMSE at the server's port and over DICOMweb. SCOPED_TRACE labels
    // failures by server name.
    for (const ArchiveServer& server : {dimseServer(QStringLiteral("Orthanc DIMSE"), server_->address().port),
                                        webServer(QStringLiteral("Orthanc DICOMweb"))}) {
        SCOPED_TRACE(server.name.toStdString());
        // Reopened on each pass, so the second transport starts from a fresh window.
        openWindow(server_->settings());
        choose(server);
        searchAndSelect("Phantom*", "Phantom^Head");
        auto& studies = child<QTableWidget>("studies");
        QStringList patients = column(studies, 0);
        patients.sort();
        EXPECT_EQ(patients, (QStringList{QStringLiteral("Phantom^Head"), QStringLiteral("Phantom^Lossless")}));
        const int row = static_cast<int>(patients.indexOf(QStringLiteral("Phantom^Head")));
        EXPECT_EQ(column(studies, 1).value(row), QStringLiteral("QX0001"));
        EXPECT_EQ(column(studies, 6).value(row), QString::number(orthanc::Fixtures::kPhantomSlices));

        auto& series = child<QTableWidget>("series");
        ASSERT_EQ(series.rowCount(), 1);
        EXPECT_EQ(column(series, 2), QStringList{QStringLiteral("CT")});
        EXPECT_EQ(column(series, 3), QStringList{QString::number(orthanc::Fixtures::kPhantomSlices)});

        // A retrieve is detected by the document's volume pointer changing from this one.
        const std::shared_ptr<const QXData> before = document_->volume();
        series.selectRow(0);
        click("retrieve");
        ASSERT_TRUE(QTest::qWaitFor([&] { return document_->volume() != before; }, 30000)) << message().toStdString();
        // The expected volume is the full CT folder that the archive holds, loaded directly from
        // disk.
        const VolumeLoad folder = loadVolume(fixtures_->ct.folder);
        ASSERT_FALSE(folder.refused());
        const QXData& got = *document_->volume();
        EXPECT_EQ(got.width(), folder.volume->width());
        EXPECT_EQ(got.height(), folder.volume->height());
        EXPECT_EQ(got.depth(), folder.volume->depth());
        EXPECT_TRUE(*got.data() == *folder.volume->data()) << "the voxels differ";
        EXPECT_EQ(document_->record().patientName, folder.patientName);
        EXPECT_EQ(child<QProgressBar>("progress").value(), orthanc::Fixtures::kPhantomSlices);
        EXPECT_TRUE(child<QLabel>("progressLabel").text().startsWith(QStringLiteral("6 images, ")))
            << child<QLabel>("progressLabel").text().toStdString();
        // Cancel is disabled again once the retrieve has ended.
        EXPECT_FALSE(child<QPushButton>("cancel").isEnabled()) << "nothing left to cancel";
    }
}

TEST_F(QueryRetrieveWindowTest, AServerThatDoesNotAnswerIsToldAndTheVolumeStays) {
    const std::shared_ptr<const QXData> before = document_->volume();
    const quint16 nobody = orthanc::freePort();
    choose(dimseServer(QStringLiteral("Wrong port"), nobody));
    const QString expected = QStringLiteral("Nothing answers at 127.0.0.1:%1").arg(nobody);
    for (const char* button : {"verifyServer", "search"}) {
        // Cleared before each button, so text left by the verify cannot satisfy the search's wait.
        child<QLabel>("message").clear();
        click(button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return message().contains(expected); }, 20000))
            << button << ": " << message().toStdString();
    }
    EXPECT_EQ(child<QTableWidget>("studies").rowCount(), 0);
    EXPECT_EQ(document_->volume(), before);
}

TEST_F(QueryRetrieveWindowTest, ARetrieveFromAServerThatDiedIsToldAndTheVolumeStays) {
    // A separate server, so that killing it leaves the shared server_ running. It receives the CT
    // before a window opens with its settings.
    orthanc::Server dying;
    ASSERT_TRUE(dying.ready()) << dying.log().toStdString();
    ASSERT_EQ(dying.upload(orthanc::filesIn(fixtures_->ct.folder)), QString());
    openWindow(dying.settings());
    choose(dimseServer(QStringLiteral("Dying"), dying.address().port));
    searchAndSelect("Phantom^Head", "Phantom^Head");
    // Killed only after the search and series listing have succeeded, so only the retrieve meets
    // the dead server.
    dying.kill();
    const std::shared_ptr<const QXData> before = document_->volume();
    child<QTableWidget>("series").selectRow(0);
    click("retrieve");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return message().startsWith(QStringLiteral("The series could not be retrieved")); }, 30000))
        << message().toStdString();
    EXPECT_EQ(document_->volume(), before);
    EXPECT_TRUE(child<QPushButton>("search").isEnabled()) << "the window is usable again";
}

TEST_F(QueryRetrieveWindowTest, ClosedWhileASearchWaitsTheWindowGoesOnlyOnceTheSearchReturned) {
    const SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    ArchiveSettings quick = server_->settings();
    // One-second limits keep the search short enough to return within the five-second wait below.
    quick.connectSeconds = 1;
    quick.responseSeconds = 1;
    openWindow(quick);
    choose(dimseServer(QStringLiteral("Silent"), silent.port()));
    // With WA_DeleteOnClose and the unique_ptr released, the window deletes itself. The QPointer
    // becomes null when it does, which is how the test sees the deletion.
    window_->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QueryRetrieveWindow> window(window_.release());
    // Fires 100 ms in, while mouseClick has not yet returned: closing hides the window at once,
    // but deletion waits for the search to return.
    QTimer::singleShot(100, window, [&] { window->close(); });
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("search")), Qt::LeftButton);
    ASSERT_FALSE(window.isNull()) << "still there while its search ran";
    EXPECT_FALSE(window->isVisible()) << "hidden at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000)) << "closed once the search returned";
}

TEST_F(QueryRetrieveWindowTest, CancelEndsAWaitingCallAtOnce) {
    const SilentPort silent;
    ASSERT_NE(silent.port(), 0);
    ArchiveSettings patient = server_->settings();
    // With a 60 s response limit, ending in under 30 s can only come from the cancel.
    patient.responseSeconds = 60;
    openWindow(patient);
    choose(dimseServer(QStringLiteral("Silent"), silent.port()));
    for (const char* button : {"verifyServer", "search"}) {
        child<QLabel>("message").clear();
        QElapsedTimer clock;
        clock.start();
        // Clicked from a timer on the window, because click does not return until the call it
        // started has ended.
        QTimer::singleShot(200, window_.get(), [this] { click("cancel"); });
        click(button);
        EXPECT_TRUE(message().startsWith(QStringLiteral("Cancelled during "))) << button << ": " << message().toStdString();
        EXPECT_LT(clock.elapsed(), 30000) << button << ": ended by the cancel, not by the 60 s timeout";
        EXPECT_TRUE(child<QPushButton>("search").isEnabled()) << "the window is usable again";
        EXPECT_FALSE(child<QPushButton>("cancel").isEnabled());
    }
}

TEST_F(QueryRetrieveWindowTest, APasswordWithoutAKeyringIsKeptInTheSettingsWithAWarning) {
    auto& warning = child<QLabel>("secretWarning");
    // Hidden at first, and it stays hidden for a server that has no secret.
    EXPECT_FALSE(warning.isVisible()) << "no secret kept yet";
    choose(dimseServer(QStringLiteral("No secret"), server_->address().port));
    EXPECT_FALSE(warning.isVisible());
    ArchiveServer web = webServer(QStringLiteral("With a password"));
    web.user = QStringLiteral("alice");
    // A user and a secret make up a password; the warning shows because it is kept in the settings
    // in plain text.
    web.secret = QStringLiteral("s3cret");
    choose(web);
    EXPECT_TRUE(warning.isVisible());
    EXPECT_TRUE(warning.text().contains(QStringLiteral("plain text")));
    // Kept: a window opened later finds it, and warns at once.
    QueryRetrieveWindow later(document_, server_->settings());
    later.show();
    const int index = later.servers().indexOf(web.name);
    ASSERT_GE(index, 0);
    EXPECT_EQ(later.servers().servers()[index].secret, web.secret);
    EXPECT_TRUE(later.findChild<QLabel*>(QStringLiteral("secretWarning"))->isVisible());
}

}  // namespace
