#include "network/ArchiveAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveAddressTest, ReadsArchivesAndSeriesAndRefusesTheRest) {
    const struct {
        const char* text;
        bool valid;
        const char* aet;
        const char* host;
        quint16 port;
        const char* study;
        const char* series;
    } cases[] = {
        {"dicom://ORTHANC@127.0.0.1:4242", true, "ORTHANC", "127.0.0.1", 4242, "", ""},
        {"dicom://PACS@pacs.example.org:104/1.2.3/1.2.3.4", true, "PACS", "pacs.example.org", 104, "1.2.3", "1.2.3.4"},
        {"DICOM://A B@host:1/", true, "A B", "host", 1, "", ""},
        {"dicom://ORTHANC@127.0.0.1", false, "", "", 0, "", ""},                       // no port
        {"dicom://127.0.0.1:4242", false, "", "", 0, "", ""},                          // no AE title
        {"dicom://ORTHANC@127.0.0.1:70000", false, "", "", 0, "", ""},                 // port out of range
        {"dicom://THIS_TITLE_IS_TOO_LONG@h:1", false, "", "", 0, "", ""},              // 22 characters
        {"dicom://ORTHANC@h:1/1.2.3", false, "", "", 0, "", ""},                       // study without series
        {"dicom://ORTHANC@h:1/1.2.3/../../etc", false, "", "", 0, "", ""},             // not a UID
        {"dicom://ORTHANC@h:1/1.2.3/1.2.3.4/more", false, "", "", 0, "", ""},          // too deep
    };
    for (const auto& c : cases) {
        QString problem;
        const auto address = ArchiveAddress::parse(QString::fromUtf8(c.text), &problem);
        ASSERT_EQ(address.has_value(), c.valid) << c.text << ": " << problem.toStdString();
        if (!address) {
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.text))) << problem.toStdString();
            continue;
        }
        EXPECT_EQ(address->calledAETitle, QString::fromUtf8(c.aet)) << c.text;
        EXPECT_EQ(address->host, QString::fromUtf8(c.host)) << c.text;
        EXPECT_EQ(address->port, c.port) << c.text;
        EXPECT_EQ(address->studyUID, QString::fromUtf8(c.study)) << c.text;
        EXPECT_EQ(address->seriesUID, QString::fromUtf8(c.series)) << c.text;
    }
}

TEST(ArchiveAddressTest, UrlReadsBackAsTheSameAddress) {
    const ArchiveAddress address{QStringLiteral("ORTHANC"), QStringLiteral("127.0.0.1"), 4242,
                                 QStringLiteral("1.2.3"), QStringLiteral("1.2.3.4")};
    QString problem;
    const auto back = ArchiveAddress::parse(address.url(), &problem);
    ASSERT_TRUE(back) << problem.toStdString();
    EXPECT_EQ(back->url(), QStringLiteral("dicom://ORTHANC@127.0.0.1:4242/1.2.3/1.2.3.4"));
    EXPECT_EQ(back->serverName(), QStringLiteral("ORTHANC@127.0.0.1:4242"));
}

}  // namespace
