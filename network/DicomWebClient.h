#pragma once

#include "network/ArchiveCancellation.h"
#include "network/ArchiveSettings.h"
#include "network/ArchiveStatus.h"
#include "network/DicomWebAddress.h"
#include "network/DicomWebCredentials.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QUrlQuery>

#include <cstdint>

class QNetworkReply;

// Receives the body of a successful answer as it arrives. Each call returns the message
// that ends the request (naming the server and the reason), or an empty text to go on.
class HttpBody {
public:
    virtual ~HttpBody() = default;
    virtual QString begin(const QByteArray& contentType) = 0;
    virtual QString take(QByteArrayView bytes) = 0;
    virtual QString end() = 0;
};

// One GET to a DICOMweb server on Qt Network, run to its end in a local event loop on the
// calling thread (which needs a QCoreApplication): the credentials sent, the settings'
// timeouts on connecting and on every wait for the server, at most `maxBytes` of body, and
// the cancellation aborting the request at once. Every failure names the server and the reason.
class DicomWebClient {
public:
    DicomWebClient(DicomWebAddress address, DicomWebCredentials credentials, ArchiveSettings settings);

    struct Request {
        QString path;  // below the base, "/studies"
        QUrlQuery query;
        QByteArray accept;
        QString what;  // how messages name the operation: "the study query"
        std::int64_t maxBytes = 0;
    };
    struct Outcome {
        ArchiveStatus status;
        int httpStatus = 0;  // 0 when no answer came
    };
    Outcome get(const Request& request, HttpBody& body, const ArchiveCancellation& cancellation = {}) const;

    QString serverName() const { return address_.serverName(); }
    const ArchiveSettings& settings() const { return settings_; }

private:
    // Why a finished reply is not a success (the connection's error or the HTTP status);
    // empty when it is one.
    QString replyFailure(const Request& request, const QUrl& url, const QNetworkReply& reply) const;

    DicomWebAddress address_;
    DicomWebCredentials credentials_;
    ArchiveSettings settings_;
};
