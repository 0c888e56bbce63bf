/*
 * Tests DicomWebAddress::parse and seriesURL. parse reads a dicomweb+http or dicomweb+https
 * address into a base server URL and an optional study and series UID, and seriesURL writes such
 * an address back. Each refusal must carry a problem text with the reason and must never show the
 * password.
 */
#include "network/DicomWebAddress.h"

#include <gtest/gtest.h>

namespace {

// The scheme prefix is matched without regard to case, and a trailing slash is dropped from the
// base. A trailing studies/X/series/Y is split off even after a deeper path such as /a/b. UIDs
// with letters, credentials, a query, an empty host, an ftp scheme and plain http without the
// prefix are refused.
TEST(DicomWebAddressTest, AddressesAreReadOrRefusedWithTheReason) {
    const struct {
        const char* text;
        const char* base;  // nullptr: refused
        const char* study;
        const char* series;
        const char* problem;
    } cases[] = {
        {"dicomweb+http://127.0.0.1:8042/dicom-web", "http://127.0.0.1:8042/dicom-web", "", "", nullptr},
        {"dicomweb+https://pacs.example.org/dicom-web/", "https://pacs.example.org/dicom-web", "", "", nullptr},
        {"DICOMWEB+HTTP://host:80/", "http://host:80", "", "", nullptr},
        {"dicomweb+http://h:8042/a/b/studies/1.2.3/series/4.5.6", "http://h:8042/a/b", "1.2.3", "4.5.6", nullptr},
        {"dicomweb+http://h/studies/1.2.3/series/4.5.6/", "http://h", "1.2.3", "4.5.6", nullptr},
        {"dicomweb+http://h/studies/1.2.x/series/4.5.6", nullptr, "", "", "digits and dots"},
        {"dicomweb+http://alice:secret@h:8042/dicom-web", nullptr, "", "", "credentials do not belong"},
        {"dicomweb+http://h:8042/dicom-web?x=1", nullptr, "", "", "no query"},
        {"dicomweb+http:///dicom-web", nullptr, "", "", "HOST"},
        {"dicomweb+ftp://h/dicom-web", nullptr, "", "", "dicomweb+http://"},
        {"http://h/dicom-web", nullptr, "", "", "dicomweb+http://"},
    };
    // On success, problem is only printed and may hold anything. On refusal it must contain the
    // listed fragment.
    for (const auto& c : cases) {
        QString problem;
        const std::optional<DicomWebAddress> address = DicomWebAddress::parse(QLatin1String(c.text), &problem);
        if (!c.base) {
            EXPECT_FALSE(address) << c.text;
            EXPECT_TRUE(problem.contains(QLatin1String(c.problem))) << c.text << ": " << problem.toStdString();
            // A refused address is named without its password.
            EXPECT_FALSE(problem.contains(QLatin1String("secret"))) << c.text;
            continue;
        }
        ASSERT_TRUE(address) << c.text << ": " << problem.toStdString();
        EXPECT_EQ(address->serverName(), QLatin1String(c.base)) << c.text;
        EXPECT_EQ(address->studyUID, QLatin1String(c.study)) << c.text;
        EXPECT_EQ(address->seriesUID, QLatin1String(c.series)) << c.text;
    }
}

// A series address written from an archive address must parse back to the same server and the same
// two UIDs.
TEST(DicomWebAddressTest, SeriesAddressReadsBackAsItself) {
    QString problem;
    const auto archive = DicomWebAddress::parse(QStringLiteral("dicomweb+http://h:8042/dicom-web"), &problem);
    ASSERT_TRUE(archive);
    const QString url = archive->seriesURL(QStringLiteral("1.2"), QStringLiteral("3.4"));
    EXPECT_EQ(url, QStringLiteral("dicomweb+http://h:8042/dicom-web/studies/1.2/series/3.4"));
    const auto series = DicomWebAddress::parse(url, &problem);
    ASSERT_TRUE(series) << problem.toStdString();
    EXPECT_EQ(series->serverName(), archive->serverName());
    EXPECT_EQ(series->studyUID, QStringLiteral("1.2"));
    EXPECT_EQ(series->seriesUID, QStringLiteral("3.4"));
}

}  // namespace
