/*
 * Turns a stored server description into the transport that reaches it. A DIMSE peer must have a
 * trimmed AE title of 1 to 16 characters, a host and a nonzero port. A DICOMweb service has its
 * base URL parsed as a command-line address, and its secret is sent as a bearer token or as the
 * password of its user.
 */
#include "network/ArchiveServer.h"

#include "network/ArchiveAddress.h"
#include "network/DicomWebAddress.h"
#include "network/DicomWebTransport.h"
#include "network/DimseTransport.h"

#include <optional>

std::unique_ptr<ArchiveTransport> ArchiveServer::transport(const ArchiveSettings& settings, QString* problem) const {
    // Every refusal writes through problem, so it must not be null whenever the description can
    // fail, and it prefixes the reason with the server's name.
    const auto refuse = [&](const QString& reason) {
        *problem = QStringLiteral("The server \"%1\" cannot be used: %2").arg(name, reason);
        return nullptr;
    };
    if (kind == Kind::Dimse) {
        const QString title = calledAETitle.trimmed();
        if (title.isEmpty() || title.size() > 16)
            return refuse(QStringLiteral("its AE title must have 1 to 16 characters"));
        if (host.trimmed().isEmpty() || port == 0)
            return refuse(QStringLiteral("it needs a host and a port"));
        return std::make_unique<DimseTransport>(ArchiveAddress{title, host.trimmed(), port, {}, {}}, settings);
    }
    // The base URL is parsed as the command line's address is, so both accept the same.
    QString reason;
    std::optional<DicomWebAddress> address = DicomWebAddress::parse(QStringLiteral("dicomweb+") + baseURL.trimmed(), &reason);
    if (!address)
        return refuse(reason);
    DicomWebCredentials credentials;
    // The credentials take either the token alone or the user and password, never both.
    if (secretIsToken)
        credentials.token = secret;
    else
        credentials = {user, secret, {}};
    return std::make_unique<DicomWebTransport>(std::move(*address), std::move(credentials), settings);
}
