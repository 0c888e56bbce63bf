/*
 * Checks that an archive server entry either makes a transport or, when it cannot be used, makes
 * none and gives a problem text that names both the server and the reason. Each case starts from a
 * usable DIMSE or DICOMweb entry and breaks one field.
 */
#include "network/ArchiveServer.h"

#include "ArchiveServers.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveServerTest, AServerThatCannotBeUsedIsNamedWithTheReason) {
    const ArchiveServer good =
        servers::dimse(QStringLiteral("PACS"), QStringLiteral("PACS_AE"), QStringLiteral("127.0.0.1"), 11112);
    const ArchiveServer goodWeb =
        servers::dicomWeb(QStringLiteral("Web"), QStringLiteral("https://archive.example.org/dicom-web"));
    // The reason is only a fragment the problem text must contain. A 17-character AE title must be
    // refused like an empty one, and a host of two spaces must count as no host.
    const struct {
        const char* what;
        ArchiveServer server;
        const char* reason;  // empty: usable
    } cases[] = {
        {"a DIMSE peer", good, ""},
        {"a DICOMweb service", goodWeb, ""},
        {"no AE title", [&] { auto s = good; s.calledAETitle.clear(); return s; }(), "AE title"},
        {"an AE title of 17 characters", [&] { auto s = good; s.calledAETitle = QString(17, QLatin1Char('A')); return s; }(), "AE title"},
        {"no host", [&] { auto s = good; s.host = QStringLiteral("  "); return s; }(), "host"},
        {"no port", [&] { auto s = good; s.port = 0; return s; }(), "port"},
        {"a URL of another scheme", [&] { auto s = goodWeb; s.baseURL = QStringLiteral("ftp://archive/dicom-web"); return s; }(), "ftp"},
        {"no URL", [&] { auto s = goodWeb; s.baseURL.clear(); return s; }(), "Web"},
    };
    for (const auto& c : cases) {
        QString problem;
        const std::unique_ptr<ArchiveTransport> transport = c.server.transport({}, &problem);
        // An empty reason marks a usable server: the transport must exist, and any problem text is
        // printed to explain the failure.
        if (*c.reason == '\0') {
            EXPECT_NE(transport, nullptr) << c.what << ": " << problem.toStdString();
            continue;
        }
        EXPECT_EQ(transport, nullptr) << c.what;
        // Both must appear in the one message, because the fragment alone would also match a
        // message that does not say which server it means.
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason)) && problem.contains(c.server.name))
            << c.what << ": " << problem.toStdString();
    }
}

}  // namespace
