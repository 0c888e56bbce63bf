/*
 * Tests the DICOMweb transport against a live Orthanc from the fixture and holds it to the answers
 * the DIMSE transports give. studiesVia runs a study query through the chosen transport. It then
 * fills each match's series with a query for that study, and sorts by study UID so two transports'
 * lists line up index by index. Other tests aim the transport at addresses that fail in distinct
 * ways, or at a server that asks for basic authentication. They check that the failure text names
 * the server and the reason, and that nothing is returned.
 */
#include "network/DicomWebTransport.h"

#include "ArchiveFixtures.h"
#include "OrthancServer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace {

// Transports may return studies in any order; sorting by study UID lets two answers be compared
// element by element.
std::vector<StudyMatch> byUID(std::vector<StudyMatch> studies) {
    std::sort(studies.begin(), studies.end(), [](const StudyMatch& a, const StudyMatch& b) { return a.studyUID < b.studyUID; });
    return studies;
}

class DicomWebTransportTest : public orthanc::ArchiveTest {
protected:
    // A fresh transport is made for each call. Failures are recorded with EXPECT, not ASSERT, so
    // the caller still gets whatever was found, and a short or empty list shows up as a mismatch
    // in the caller's own checks.
    static std::vector<StudyMatch> studiesVia(orthanc::Via via, const StudyQuery& query) {
        const std::unique_ptr<ArchiveTransport> transport = server_->transport(via);
        std::vector<StudyMatch> found;
        const ArchiveStatus status = transport->findStudies(query, {}, &found);
        EXPECT_TRUE(status.ok()) << orthanc::nameOf(via) << ": " << status.failure.toStdString();
        for (StudyMatch& study : found) {
            // Series are written into the study's own vector, so the returned matches carry them
            // for the field-by-field comparison below.
            const ArchiveStatus series = transport->findSeries(study.studyUID, {}, &study.series);
            EXPECT_TRUE(series.ok()) << orthanc::nameOf(via) << ": " << series.failure.toStdString();
        }
        return byUID(std::move(found));
    }
};

TEST_F(DicomWebTransportTest, ServerAnswers) {
    // The transport is made for this one call. Passing needs only that the server responds at the
    // DICOMweb address.
    const ArchiveStatus status = server_->transport(orthanc::Via::DicomWeb)->verify({});
    EXPECT_TRUE(status.ok()) << status.failure.toStdString();
}

TEST_F(DicomWebTransportTest, StudiesMatchAsOverDimse) {
    // The same query cases drive the DIMSE tests. Matching each case's expected set here means
    // DICOMweb finds exactly the studies DIMSE does.
    for (const orthanc::QueryCase& c : orthanc::queryCases(*fixtures_)) {
        // A set, so the order of matches does not matter and a study returned twice counts once.
        std::set<QString> found;
        for (const StudyMatch& study : studiesVia(orthanc::Via::DicomWeb, c.query))
            found.insert(study.studyUID);
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST_F(DicomWebTransportTest, MatchesCarryTheFieldsDimseGives) {
    const std::vector<StudyMatch> web = studiesVia(orthanc::Via::DicomWeb, {});
    // C-GET is the DIMSE side. Both lists are sorted by UID, so index k names the same study in
    // each only when both find the same studies, which the size checks and the UID comparison
    // confirm.
    const std::vector<StudyMatch> dimse = studiesVia(orthanc::Via::CGet, {});
    // The fixtures hold four studies, and a query with no conditions must find all of them.
    ASSERT_EQ(web.size(), 4u);
    ASSERT_EQ(web.size(), dimse.size());
    for (std::size_t k = 0; k < web.size(); ++k) {
        const StudyMatch& a = web[k];
        const StudyMatch& b = dimse[k];
        const std::string what = b.studyUID.toStdString();
        EXPECT_EQ(a.studyUID, b.studyUID) << what;
        EXPECT_EQ(a.patientName, b.patientName) << what;
        EXPECT_EQ(a.patientID, b.patientID) << what;
        EXPECT_EQ(a.studyDate, b.studyDate) << what;
        EXPECT_EQ(a.description, b.description) << what;
        EXPECT_EQ(a.accessionNumber, b.accessionNumber) << what;
        EXPECT_EQ(a.modalities, b.modalities) << what;
        EXPECT_EQ(a.seriesCount, b.seriesCount) << what;
        EXPECT_EQ(a.images, b.images) << what;
        // Series lists are not sorted, so they are compared by position and both transports must
        // list a study's series in the same order. ASSERT stops the test before indexing past the
        // shorter list.
        ASSERT_EQ(a.series.size(), b.series.size()) << what;
        for (std::size_t s = 0; s < a.series.size(); ++s) {
            EXPECT_EQ(a.series[s].seriesUID, b.series[s].seriesUID) << what;
            EXPECT_EQ(a.series[s].seriesNumber, b.series[s].seriesNumber) << what;
            EXPECT_EQ(a.series[s].modality, b.series[s].modality) << what;
            EXPECT_EQ(a.series[s].description, b.series[s].description) << what;
            EXPECT_EQ(a.series[s].images, b.series[s].images) << what;
        }
    }
    // The phantom's fields, so that both agreeing is not both empty.
    const auto phantom = std::find_if(web.begin(), web.end(), [](const StudyMatch& s) { return s.patientID == "QX0001"; });
    // ASSERT, because the iterator is dereferenced below.
    ASSERT_NE(phantom, web.end());
    EXPECT_EQ(phantom->patientName, QStringLiteral("Phantom^Head"));
    EXPECT_EQ(phantom->description, QStringLiteral("Head phantom"));
    EXPECT_EQ(phantom->images, orthanc::Fixtures::kPhantomSlices);
    ASSERT_EQ(phantom->series.size(), 1u);
    EXPECT_EQ(phantom->series.front().description, QStringLiteral("Head phantom 0.5 mm"));
    EXPECT_EQ(phantom->series.front().images, orthanc::Fixtures::kPhantomSlices);
}

TEST_F(DicomWebTransportTest, StudyTheArchiveDoesNotHoldHasNoSeries) {
    std::vector<SeriesMatch> series;
    // 1.2.3 is a UID the fixtures don't hold. The call must succeed with no series rather than
    // report a failure.
    const ArchiveStatus status = server_->transport(orthanc::Via::DicomWeb)->findSeries(QStringLiteral("1.2.3"), {}, &series);
    EXPECT_TRUE(status.ok()) << status.failure.toStdString();
    EXPECT_TRUE(series.empty());
}

// Three bad addresses, each with a one-second response limit. Each must fail the study query with
// a message holding every expected fragment, and must return no matches.
TEST_F(DicomWebTransportTest, FailuresNameTheServerAndTheReason) {
    // A port that takes connections and never answers: listening, never accepting.
    const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zero-initialised port lets bind pick a free loopback port, and getsockname reads it back
    // into bound.
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&bound), sizeof bound), 0);
    // With a backlog of 4 the kernel completes the TCP handshake, so the client connects. Nothing
    // ever accepts or writes, so only the response limit can end the request.
    ASSERT_EQ(::listen(silent, 4), 0);
    ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&bound), &length), 0);

    // freePort binds without listening and closes its socket, so a connection here is refused at
    // once.
    const quint16 nothing = orthanc::freePort();
    const DicomWebAddress good = server_->dicomWebAddress();
    // An address from a URL alone, with its other two members left empty.
    const auto at = [](const QString& url) { return DicomWebAddress{QUrl(url), {}, {}}; };
    ArchiveSettings quick = server_->settings();
    // One second keeps the never-answering case short. That case's expected text quotes the limit
    // as "1 s".
    quick.responseSeconds = 1;
    const struct {
        const char* what;
        DicomWebAddress address;
        QStringList expected;
    } cases[] = {
        {"a port nothing listens on", at(QStringLiteral("http://127.0.0.1:%1/dicom-web").arg(nothing)),
         {QStringLiteral("Nothing answers at 127.0.0.1:%1").arg(nothing)}},
        {"a base the server does not serve", at(good.serverName() + QStringLiteral("/elsewhere")),
         {good.serverName() + QStringLiteral("/elsewhere"), QStringLiteral("HTTP 404")}},
        {"a server that never answers", at(QStringLiteral("http://127.0.0.1:%1/dicom-web").arg(ntohs(bound.sin_port))),
         {QStringLiteral("did not answer within 1 s during the study query")}},
    };
    for (const auto& c : cases) {
        // No credentials, and the shortened settings, for every case.
        DicomWebTransport transport(c.address, {}, quick);
        std::vector<StudyMatch> found;
        const ArchiveStatus status = transport.findStudies({}, {}, &found);
        ASSERT_FALSE(status.ok()) << c.what;
        for (const QString& part : c.expected)
            EXPECT_TRUE(status.failure.contains(part)) << c.what << ": " << status.failure.toStdString();
        EXPECT_TRUE(found.empty()) << c.what;
    }
    ::close(silent);
}

// A server that asks for a user name and password.
TEST(DicomWebAuthenticationTest, RightCredentialsAreAnsweredOthersRefusedByName) {
    // A non-empty user name makes the server's configuration turn authentication on with this
    // single user.
    const orthanc::Server server({QStringLiteral("alice"), QStringLiteral("s3cret")});
    // Readiness accepts an HTTP 401 from DICOMweb, so a server that asks for credentials still
    // counts as ready.
    ASSERT_TRUE(server.ready()) << server.log().toStdString();
    const struct {
        const char* what;
        DicomWebCredentials credentials;
        const char* refusal;  // nullptr: answered
    } cases[] = {
        {"the right password", {QStringLiteral("alice"), QStringLiteral("s3cret"), {}}, nullptr},
        {"a wrong password", {QStringLiteral("alice"), QStringLiteral("guess"), {}},
         "refused the password of user alice for the study query (HTTP 401"},
        {"no credentials", {}, "asks for credentials for the study query (HTTP 401): set QXVIEWER_DICOMWEB_USER"},
        {"a token it does not know", {{}, {}, QStringLiteral("abc")}, "refused the token"},
    };
    // Each case gets its own transport carrying that case's credentials.
    for (const auto& c : cases) {
        const std::unique_ptr<ArchiveTransport> transport = server.transport(orthanc::Via::DicomWeb, c.credentials);
        std::vector<StudyMatch> found;
        const ArchiveStatus status = transport->findStudies({}, {}, &found);
        // A null refusal marks the one case that must succeed, and continue skips the failure-text
        // checks.
        if (!c.refusal) {
            EXPECT_TRUE(status.ok()) << c.what << ": " << status.failure.toStdString();
            continue;
        }
        ASSERT_FALSE(status.ok()) << c.what;
        // Every refusal must begin with the server's name, so the user can tell which server
        // refused.
        EXPECT_TRUE(status.failure.startsWith(server.dicomWebAddress().serverName())) << status.failure.toStdString();
        EXPECT_TRUE(status.failure.contains(QLatin1String(c.refusal))) << c.what << ": " << status.failure.toStdString();
        // The wrong password must never be echoed into the failure text.
        EXPECT_FALSE(status.failure.contains(QLatin1String("guess"))) << c.what;
    }
}

}  // namespace
