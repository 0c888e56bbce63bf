/*
 * Tests the DIMSE transport against a live Orthanc from the fixture: the echo, study queries over
 * the shared query cases, the fields of study and series matches, and failures. studiesFound
 * reduces a study query's answer to a set of UIDs, so each case compares with its expected set
 * whatever the order. The failure cases change the called AE title, the port or the calling AE
 * title in turn. They check that the message names the server and the reason, and that no matches
 * come back.
 */
#include "network/DimseTransport.h"

#include "ArchiveFixtures.h"
#include "OrthancServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

class DimseTransportTest : public orthanc::ArchiveTest {
protected:
    static std::set<QString> studiesFound(const StudyQuery& query) {
        // A new transport for each query, built from the server's address and its settings with
        // short timeouts.
        DimseTransport transport(server_->address(), server_->settings());
        std::vector<StudyMatch> found;
        const ArchiveStatus status = transport.findStudies(query, {}, &found);
        EXPECT_TRUE(status.ok()) << status.failure.toStdString();
        std::set<QString> uids;
        for (const StudyMatch& s : found)
            uids.insert(s.studyUID);
        return uids;
    }
};

TEST_F(DimseTransportTest, EchoIsAnswered) {
    DimseTransport transport(server_->address(), server_->settings());
    const ArchiveStatus status = transport.verify({});
    EXPECT_TRUE(status.ok()) << status.failure.toStdString();
}

TEST_F(DimseTransportTest, StudiesMatchByNameIdDateAndModality) {
    for (const orthanc::QueryCase& c : orthanc::queryCases(*fixtures_))
        EXPECT_EQ(studiesFound(c.query), c.expected) << c.what;
}

TEST_F(DimseTransportTest, StudyAndSeriesMatchesCarryTheirFields) {
    DimseTransport transport(server_->address(), server_->settings());
    std::vector<StudyMatch> studies;
    // where builds a query on one field. Only the phantom study has this patient name, so exactly
    // one match is expected.
    ASSERT_TRUE(transport.findStudies(orthanc::where(&StudyQuery::patientName, "Phantom^Head"), {}, &studies).ok());
    ASSERT_EQ(studies.size(), 1u);
    const StudyMatch& study = studies.front();
    EXPECT_EQ(study.patientID, QStringLiteral("QX0001"));
    // The date comes back as DICOM's YYYYMMDD text, not as a date type.
    EXPECT_EQ(study.studyDate, QStringLiteral("20250101"));
    EXPECT_EQ(study.description, QStringLiteral("Head phantom"));
    EXPECT_EQ(study.modalities, QStringLiteral("CT"));
    EXPECT_EQ(study.seriesCount, 1);
    EXPECT_EQ(study.images, orthanc::Fixtures::kPhantomSlices);

    std::vector<SeriesMatch> series;
    // A series query for the UID the study match gave, so it checks that the two queries agree.
    ASSERT_TRUE(transport.findSeries(study.studyUID, {}, &series).ok());
    ASSERT_EQ(series.size(), 1u);
    EXPECT_EQ(series.front().seriesUID, fixtures_->ct.seriesUID);
    // The series number is compared as text, as the match carries it.
    EXPECT_EQ(series.front().seriesNumber, QStringLiteral("1"));
    EXPECT_EQ(series.front().modality, QStringLiteral("CT"));
    EXPECT_EQ(series.front().description, QStringLiteral("Head phantom 0.5 mm"));
    EXPECT_EQ(series.front().images, orthanc::Fixtures::kPhantomSlices);
}

TEST_F(DimseTransportTest, FailuresNameTheServerAndTheReason) {
    const ArchiveAddress good = server_->address();
    ArchiveAddress unknownCalled = good;
    // The server's configuration checks the called AE title, so the association must be refused,
    // and the message names it as NOBODY@host:port.
    unknownCalled.calledAETitle = QStringLiteral("NOBODY");
    ArchiveAddress nothingListening = good;
    // freePort leaves nothing listening on this port, so the connection itself fails.
    nothingListening.port = orthanc::freePort();
    ArchiveSettings stranger = server_->settings();
    // The server does not know this calling AE title. Only the server's name is required in the
    // message, so any reason for the refusal passes.
    stranger.callingAETitle = QStringLiteral("STRANGER");

    const struct {
        const char* what;
        ArchiveAddress address;
        ArchiveSettings settings;
        QStringList expected;
    } cases[] = {
        {"an AE title the server does not answer to", unknownCalled, server_->settings(),
         {QStringLiteral("NOBODY@127.0.0.1:%1").arg(good.port), QStringLiteral("refused the association")}},
        {"a port nothing listens on", nothingListening, server_->settings(),
         {QStringLiteral("Nothing answers at 127.0.0.1:%1").arg(nothingListening.port)}},
        {"a calling AE title the server does not know", good, stranger, {good.serverName()}},
    };
    for (const auto& c : cases) {
        DimseTransport transport(c.address, c.settings);
        std::vector<StudyMatch> found;
        // Every case fails at the first study query, before any series query.
        const ArchiveStatus status = transport.findStudies({}, {}, &found);
        ASSERT_FALSE(status.ok()) << c.what;
        for (const QString& part : c.expected)
            EXPECT_TRUE(status.failure.contains(part)) << c.what << ": " << status.failure.toStdString();
        EXPECT_TRUE(found.empty()) << c.what;
    }
}

}  // namespace
