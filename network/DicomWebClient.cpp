/*
 * Runs one HTTP GET against a DICOMweb server in a local event loop and reduces how it ended to
 * one status. Signal handlers feed the body to an HttpBody: begin once after a success status,
 * take for each piece, and end after the reply. They also restart a single-shot idle timer and
 * record the first reason the request was stopped on this side. After the loop, a cancellation
 * comes first, then that stop reason, then replyFailure's reading of the reply. Only when none of
 * these applies does end's answer stand.
 */
#include "network/DicomWebClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace {

// Why the request was ended on our side.
enum class Stop { None, NotConnected, NoAnswer, TooLarge, Refused };

bool isSuccess(int httpStatus) { return httpStatus >= 200 && httpStatus < 300; }

}  // namespace

DicomWebClient::DicomWebClient(DicomWebAddress address, DicomWebCredentials credentials, ArchiveSettings settings)
    : address_(std::move(address)), credentials_(std::move(credentials)), settings_(std::move(settings)) {}

DicomWebClient::Outcome DicomWebClient::get(const Request& request, HttpBody& body,
                                            const ArchiveCancellation& cancellation) const {
    QUrl url = address_.base;
    // The request path is appended to the base path, so "/dicom-web" and "/studies" give
    // "/dicom-web/studies".
    url.setPath(address_.base.path() + request.path);
    url.setQuery(request.query);
    QNetworkRequest message(url);
    message.setRawHeader("Accept", request.accept);
    if (const QByteArray authorization = credentials_.authorization(); !authorization.isEmpty())
        message.setRawHeader("Authorization", authorization);
    // A redirect is not followed: it could take the credentials to another server.
    message.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    const std::unique_ptr<QNetworkReply> reply(manager.get(message));
    // Qt stops reading from the socket while this much waits unread: a body written to disk
    // more slowly than it arrives is not gathered in memory.
    reply->setReadBufferSize(qint64{4} << 20);
    Stop stop = Stop::None;
    bool sent = false;
    bool began = false;
    std::int64_t received = 0;
    QString refused;
    // Only the first reason and message are kept, so a later halt cannot replace them. Each call
    // still aborts the reply.
    const auto halt = [&](Stop why, const QString& problem = {}) {
        if (stop == Stop::None) {
            stop = why;
            refused = problem;
        }
        reply->abort();
    };
    const auto httpStatus = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // Calls body.begin at most once, and only after a 2xx status is known. A failure status, or
    // any call after the first, passes with true. False means begin refused the Content-Type and
    // the request was halted.
    const auto beginBody = [&] {
        if (began || !isSuccess(httpStatus()))
            return true;
        began = true;
        if (const QString problem = body.begin(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray());
            !problem.isEmpty()) {
            halt(Stop::Refused, problem);
            return false;
        }
        return true;
    };

    // Once the request is out, the idle timer switches from the connect timeout to the response
    // timeout. From then on a timeout means the server did not answer.
    QObject::connect(reply.get(), &QNetworkReply::requestSent, [&] {
        sent = true;
        idle.start(std::chrono::seconds(settings_.responseSeconds));
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, beginBody);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, [&] {
        idle.start(std::chrono::seconds(settings_.responseSeconds));
        // The abort a cancel posted comes after this piece; what it holds is not written.
        if (cancellation.isCancelled())
            return reply->abort();
        if (!beginBody())
            return;
        const QByteArray bytes = reply->readAll();
        received += bytes.size();
        // Bytes of failure bodies count too. With maxBytes left at 0, any byte of body ends the
        // request as too large.
        if (received > request.maxBytes)
            return halt(Stop::TooLarge);
        // The body of a failure is not read: its status says what failed.
        if (!isSuccess(httpStatus()))
            return;
        if (const QString problem = body.take(bytes); !problem.isEmpty())
            halt(Stop::Refused, problem);
    });
    // With the default settings, 10 s before the request goes out gives NotConnected. After that,
    // 30 s with no piece of body gives NoAnswer.
    QObject::connect(&idle, &QTimer::timeout, [&] { halt(sent ? Stop::NoAnswer : Stop::NotConnected); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Posted, so that the abort runs on this thread, whichever thread cancels.
    cancellation.attach([target = reply.get()] {
        QMetaObject::invokeMethod(target, &QNetworkReply::abort, Qt::QueuedConnection);
    });
    // The first wait covers connecting until requestSent restarts it. The loop is skipped when the
    // reply finished before it could run.
    idle.start(std::chrono::seconds(settings_.connectSeconds));
    if (!reply->isFinished())
        loop.exec();
    cancellation.detach();
    idle.stop();

    const int status = httpStatus();
    const auto failed = [status](const QString& text) { return Outcome{ArchiveStatus::failed(text), status}; };
    // A cancellation's own status is checked first, so the abort it caused is not reported as a
    // network error. It is given the server, the operation and the retrieve timeout to name.
    if (const ArchiveStatus stopped = cancellation.stoppedStatus(serverName(), request.what, settings_.retrieveSeconds);
        !stopped.ok())
        return {stopped, status};
    switch (stop) {
    case Stop::NotConnected:
        return failed(QStringLiteral("%1 could not be reached within %2 s").arg(serverName()).arg(settings_.connectSeconds));
    case Stop::NoAnswer:
        return failed(QStringLiteral("%1 did not answer within %2 s during %3")
                          .arg(serverName())
                          .arg(settings_.responseSeconds)
                          .arg(request.what));
    case Stop::TooLarge:
        return failed(QStringLiteral("%1 sent more during %2 than it can need; the connection was cut")
                          .arg(serverName(), request.what));
    case Stop::Refused:
        return failed(refused);
    case Stop::None:
        break;
    }
    if (const QString problem = replyFailure(request, url, *reply); !problem.isEmpty())
        return failed(problem);
    // A success with an empty body never fires readyRead, so begin may still be due here. If begin
    // refuses the type, halt has already put its message in refused.
    if (!beginBody())
        return failed(refused);
    // end runs only for a reply that succeeded all the way, so the body can finish what it
    // gathered.
    if (const QString problem = body.end(); !problem.isEmpty())
        return failed(problem);
    return {{}, status};
}

QString DicomWebClient::replyFailure(const Request& request, const QUrl& url, const QNetworkReply& reply) const {
    const QString server = serverName();
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Errors below 200 are the connection's (1 to 99) or a proxy's; above, the answer's.
    const QNetworkReply::NetworkError error = reply.error();
    // Checks run from the most specific connection error to the HTTP status, and the first match
    // names the cause.
    if (error == QNetworkReply::ConnectionRefusedError)
        return QStringLiteral("Nothing answers at %1:%2 (connection refused): is the server running, and is the port right?")
            .arg(url.host())
            .arg(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
    if (error == QNetworkReply::HostNotFoundError)
        return QStringLiteral("The host %1 of %2 is not known").arg(url.host(), server);
    if (error == QNetworkReply::RemoteHostClosedError)
        return QStringLiteral("%1 closed the connection during %2").arg(server, request.what);
    if (error == QNetworkReply::SslHandshakeFailedError)
        return QStringLiteral("The secure connection to %1 failed: %2").arg(server, reply.errorString());
    if (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        return QStringLiteral("%1 could not be reached for %2: %3").arg(server, request.what, reply.errorString());
    // When no Authorization header was sent, a 401 asks the user to set credentials. When one was
    // sent, the message names the credentials that were refused.
    if (status == 401)
        return credentials_.authorization().isEmpty()
                   ? QStringLiteral("%1 asks for credentials for %2 (HTTP 401): set QXVIEWER_DICOMWEB_USER and "
                                    "QXVIEWER_DICOMWEB_PASSWORD, or QXVIEWER_DICOMWEB_TOKEN")
                         .arg(server, request.what)
                   : QStringLiteral("%1 refused %2 for %3 (HTTP 401 Unauthorized)")
                         .arg(server, credentials_.description(), request.what);
    if (status == 403)
        return QStringLiteral("%1 does not allow %2 to %3 (HTTP 403 Forbidden)")
            .arg(server, request.what, credentials_.description());
    if (status == 404)
        return QStringLiteral("%1 has nothing at %2 for %3 (HTTP 404 Not Found): is the address right?")
            .arg(server, request.path, request.what);
    if (status >= 300 && status < 400)
        return QStringLiteral("%1 redirects %2 to %3, which is not followed (HTTP %4)")
            .arg(server, request.what, reply.header(QNetworkRequest::LocationHeader).toString())
            .arg(status);
    // Any other non-2xx status is reported with its reason phrase. Status 0 means no HTTP answer
    // came and falls through.
    if (status != 0 && !isSuccess(status))
        return QStringLiteral("%1 failed to serve %2 (HTTP %3 %4)")
            .arg(server, request.what)
            .arg(status)
            .arg(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    // A remaining network error on a 2xx or absent status still fails the request.
    if (error != QNetworkReply::NoError)
        return QStringLiteral("%1 failed during %2: %3").arg(server, request.what, reply.errorString());
    return {};
}
