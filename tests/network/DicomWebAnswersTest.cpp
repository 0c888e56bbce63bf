// The DICOMweb transport against answers a real server seldom gives: each must end with a
// message that names the server and the reason, and a retrieve must leave no file behind.
#include "network/DicomWebTransport.h"

#include "CannedHttpServer.h"
#include "tests/support/PydicomFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Builds a raw HTTP/1.1 response from a status line, Connection: close, an optional Content-Type
// and a Content-Length that matches the body. When withLength is false, the client can only find
// the end of the body when the connection closes. For example, answer("403 Forbidden", "", "")
// sends just the status line, Connection and Content-Length: 0.
QByteArray answer(const QByteArray& status, const QByteArray& contentType, const QByteArray& body,
                  bool withLength = true) {
    QByteArray text = "HTTP/1.1 " + status + "\r\nConnection: close\r\n";
    if (!contentType.isEmpty())
        text += "Content-Type: " + contentType + "\r\n";
    if (withLength)
        text += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return text + "\r\n" + body;
}

// Reads a sample DICOM file from the pydicom test data. If the file cannot be opened the result is
// empty, which the retrieve test checks before use.
QByteArray dicomFile() {
    QFile file(pydicomFile("CT_small.dcm"));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// This boundary must match the one seriesBody writes, so the two change together.
const QByteArray kSeriesType = "multipart/related; type=\"application/dicom\"; boundary=\"qx-b0undary\"";

// Writes each part as a delimiter line, a Content-Type header, a blank line, the bytes and CRLF,
// then ends with the closing delimiter. Every part gets the same partType, so a part that is not
// DICOM is made by passing another type.
QByteArray seriesBody(const QList<QByteArray>& parts, const QByteArray& partType = "application/dicom") {
    QByteArray body;
    for (const QByteArray& part : parts)
        body += "--qx-b0undary\r\nContent-Type: " + partType + "\r\n\r\n" + part + "\r\n";
    return body + "--qx-b0undary--\r\n";
}

// Five-second connect and response limits keep a test that waits on a short answer from hanging
// long. Retrievals write into the cache folder.
ArchiveSettings quickSettings(const QString& cache) {
    ArchiveSettings settings;
    settings.connectSeconds = 5;
    settings.responseSeconds = 5;
    settings.cacheFolder = cache;
    return settings;
}

// A plain-http base on the given loopback port with the /dicom-web path and no study or series.
DicomWebAddress at(quint16 port) { return {QUrl(QStringLiteral("http://127.0.0.1:%1/dicom-web").arg(port)), {}, {}}; }

// Each case serves one bad answer to a study query. The failure must begin with the transport's
// server name and contain the quoted phrase, and no matches may be returned.
TEST(DicomWebAnswersTest, QueryAnswersThatCannotBeUsedAreNamed) {
    const struct {
        const char* what;
        QByteArray answer;
        const char* told;
    } cases[] = {
        {"malformed JSON", answer("200 OK", "application/dicom+json", "[{\"0020000D\": "),
         "answered the study query with malformed JSON"},
        {"JSON that is not a list", answer("200 OK", "application/dicom+json", "{}"), "not an array of datasets"},
        {"a server error", answer("503 Service Unavailable", "text/plain", "busy"),
         "failed to serve the study query (HTTP 503 Service Unavailable)"},
        {"forbidden", answer("403 Forbidden", "", ""), "does not allow the study query to no credentials (HTTP 403"},
        {"a redirect", answer("302 Found", "", "") , "which is not followed (HTTP 302)"},
    };
    // One cache folder is shared by all cases here, unlike the retrieve test, which needs an empty
    // folder per case to count the files left.
    const QTemporaryDir cache;
    for (const auto& c : cases) {
        // A fresh server is made per case. It holds a single answer, so its thread ends after the
        // one connection and the destructor's join returns.
        const CannedHttpServer server({c.answer});
        DicomWebTransport transport(at(server.port()), {}, quickSettings(cache.path()));
        std::vector<StudyMatch> found;
        const ArchiveStatus status = transport.findStudies({}, {}, &found);
        ASSERT_FALSE(status.ok()) << c.what;
        EXPECT_TRUE(status.failure.startsWith(transport.serverName())) << c.what << ": " << status.failure.toStdString();
        EXPECT_TRUE(status.failure.contains(QLatin1String(c.told))) << c.what << ": " << status.failure.toStdString();
        EXPECT_TRUE(found.empty()) << c.what;
    }
}

// Each case serves one broken series answer, and the retrieve must fail by name. Exactly the
// images that arrived whole stay in the cache, and each is announced once to the callback.
TEST(DicomWebAnswersTest, SeriesAnswersThatCannotBeUsedLeaveNoFile) {
    const QByteArray image = dicomFile();
    ASSERT_FALSE(image.isEmpty());
    // Two whole images. Cutting the last 300 bytes and sending no Content-Length ends the body
    // inside the second part, so one image is complete and the other is not.
    const QByteArray whole = seriesBody({image, image});
    const struct {
        const char* what;
        QByteArray answer;
        const char* told;
        int images;
    } cases[] = {
        {"a body cut inside its second part, the connection closed",
         answer("200 OK", kSeriesType, whole.first(whole.size() - 300), false),
         "ended its answer before the series was complete: the body ended inside part 2", 1},
        {"a part that is not DICOM", answer("200 OK", kSeriesType, seriesBody({"{}"}, "application/json")),
         "part 1 is application/json, not application/dicom", 0},
        {"a body that is not multipart", answer("200 OK", "text/html", "<html></html>"), "not a multipart body", 0},
        {"a multipart type without a boundary", answer("200 OK", "multipart/related", whole), "no usable boundary", 0},
    };
    for (const auto& c : cases) {
        // A cache folder per case, so the files counted below belong only to this case.
        const QTemporaryDir cache;
        const CannedHttpServer server({c.answer});
        DicomWebTransport transport(at(server.port()), {}, quickSettings(cache.path()));
        ArchiveTransport::Retrieved retrieved;
        int heard = 0;
        const ArchiveStatus status = transport.retrieveSeries(QStringLiteral("1.2"), QStringLiteral("3.4"), cache.path(),
                                                              [&](const QString&) { ++heard; }, {}, &retrieved);
        ASSERT_FALSE(status.ok()) << c.what;
        EXPECT_TRUE(status.failure.contains(transport.serverName())) << c.what << ": " << status.failure.toStdString();
        EXPECT_TRUE(status.failure.contains(QLatin1String(c.told))) << c.what << ": " << status.failure.toStdString();
        EXPECT_EQ(retrieved.images, c.images) << c.what;
        // The callback runs once per image kept, never for the part that was cut short.
        EXPECT_EQ(heard, c.images) << c.what;
        // Only whole images are on disk; nothing half-written.
        EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).filter(QStringLiteral(".part")), QStringList()) << c.what;
        // With the check above, no name containing .part may remain, and the number of files must
        // equal the images reported.
        EXPECT_EQ(QDir(cache.path()).entryList(QDir::Files).size(), c.images) << c.what;
    }
}

// The first request asks for a list of named transfer syntaxes. After the server answers 406, the
// transport asks again accepting any syntax, and the two images in the second answer must be
// written byte for byte.
TEST(DicomWebAnswersTest, SeriesIsAskedInTheDecodedSyntaxesThenAsStored) {
    const QByteArray image = dicomFile();
    // The first answer refuses the list of syntaxes; the second sends two images whole.
    const CannedHttpServer server({answer("406 Not Acceptable", "", ""), answer("200 OK", kSeriesType, seriesBody({image, image}))});
    const QTemporaryDir cache;
    // The Authorization header checked below must encode this user and password.
    DicomWebTransport transport(at(server.port()), {QStringLiteral("alice"), QStringLiteral("s3cret"), {}},
                                quickSettings(cache.path()));
    ArchiveTransport::Retrieved retrieved;
    QStringList heard;
    const ArchiveStatus status = transport.retrieveSeries(QStringLiteral("1.2"), QStringLiteral("3.4"), cache.path(),
                                                          [&](const QString& file) { heard << file; }, {}, &retrieved);
    ASSERT_TRUE(status.ok()) << status.failure.toStdString();
    EXPECT_EQ(retrieved.images, 2);
    ASSERT_EQ(heard.size(), 2);
    for (const QString& file : heard) {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << file.toStdString();
        // Each file must equal the served bytes, so the delimiters and part headers were stripped
        // exactly.
        EXPECT_TRUE(written.readAll() == image) << file.toStdString();
    }

    // Exactly two connections are expected: the refused attempt and the one retry.
    const QList<QByteArray> requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The path is the base path followed by studies/<study>/series/<series>, with the UIDs as
    // passed to retrieveSeries.
    EXPECT_TRUE(requests[0].startsWith("GET /dicom-web/studies/1.2/series/3.4 HTTP/1.1\r\n"));
    // Basic authentication of alice:s3cret.
    EXPECT_TRUE(requests[0].contains("Authorization: Basic YWxpY2U6czNjcmV0\r\n"));
    const qsizetype accept = requests[0].indexOf("Accept: ");
    ASSERT_GE(accept, 0);
    // Cuts out the single Accept line, from "Accept: " up to its CRLF, so the checks below cannot
    // match text from another header.
    const QByteArray first = requests[0].mid(accept, requests[0].indexOf("\r\n", accept) - accept);
    // Some syntaxes are matched together with the comma after them, so the check cannot pass on a
    // longer UID that begins with the same digits.
    for (const char* syntax : {"transfer-syntax=1.2.840.10008.1.2.4.90", "transfer-syntax=1.2.840.10008.1.2.4.80",
                               "transfer-syntax=1.2.840.10008.1.2.5", "transfer-syntax=1.2.840.10008.1.2.4.201,",
                               "transfer-syntax=1.2.840.10008.1.2.4.203,", "transfer-syntax=1.2.840.10008.1.2.1,"})
        EXPECT_TRUE(first.contains(syntax)) << syntax << " in " << first.toStdString();
    // The list ends with a wildcard at a lower q value than the named syntaxes.
    EXPECT_TRUE(first.endsWith("transfer-syntax=*; q=0.5")) << first.toStdString();
    // The retry asks for the series as stored: only the wildcard syntax, with no q value.
    EXPECT_TRUE(requests[1].contains("Accept: multipart/related; type=\"application/dicom\"; transfer-syntax=*\r\n"))
        << requests[1].toStdString();
}

// HTTPS with a server whose certificate (made here by openssl, for 127.0.0.1) the system
// does not know: refused by name, never used.
TEST(DicomWebAnswersTest, HttpsChecksTheServerCertificate) {
    const QTemporaryDir dir;
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess make;
    make.start(QStringLiteral("openssl"),
               {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
    ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0) << make.readAllStandardError().toStdString();

    // A free port, then openssl's server on it, ready once it takes a connection.
    quint16 port = 0;
    {
        // A probe bound to port 0 lets the system pick a free port. The probe is destroyed at the
        // end of the block, which releases the port for openssl.
        const CannedHttpServer probe({});
        port = probe.port();
    }
    // s_server with -www answers HTTP requests over TLS using the certificate just made.
    QProcess server;
    server.start(QStringLiteral("openssl"), {"s_server", "-quiet", "-www", "-accept", QString::number(port), "-cert", cert,
                                             "-key", key});
    QElapsedTimer waited;
    waited.start();
    bool listening = false;
    // Polls for up to ten seconds, trying a connection with a 200 ms wait and pausing 50 ms
    // between tries, because openssl starts on its own schedule.
    while (!listening && waited.elapsed() < 10000) {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        listening = socket.waitForConnected(200);
        if (!listening)
            QThread::msleep(50);
    }
    ASSERT_TRUE(listening);

    const QTemporaryDir cache;
    // No credentials are given, and only the https scheme differs from the other tests.
    DicomWebTransport transport({QUrl(QStringLiteral("https://127.0.0.1:%1/dicom-web").arg(port)), {}, {}}, {},
                                quickSettings(cache.path()));
    std::vector<StudyMatch> found;
    const ArchiveStatus untrusted = transport.findStudies({}, {}, &found);
    ASSERT_FALSE(untrusted.ok());
    // The failure must name the secure connection with the full base URL, and then give the
    // certificate reason.
    EXPECT_TRUE(untrusted.failure.contains(QStringLiteral("The secure connection to https://127.0.0.1:%1/dicom-web failed")
                                               .arg(port)))
        << untrusted.failure.toStdString();
    EXPECT_TRUE(untrusted.failure.contains(QLatin1String("self-signed"))) << untrusted.failure.toStdString();

    // s_server keeps serving until it is stopped, so it is killed and reaped before the test ends.
    server.kill();
    server.waitForFinished();
}

}  // namespace
