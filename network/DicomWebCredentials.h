#pragma once

#include <QByteArray>
#include <QString>

// Who the viewer is to a DICOMweb server: a user name and password (HTTP basic
// authentication) or a bearer token, or nobody.
struct DicomWebCredentials {
    QString user;
    QString password;
    QString token;

    // From the environment (QXVIEWER_DICOMWEB_TOKEN, else QXVIEWER_DICOMWEB_USER and
    // QXVIEWER_DICOMWEB_PASSWORD), else from the user defaults (DicomWebToken, else
    // DicomWebUser and DicomWebPassword).
    static DicomWebCredentials standard();

    // The Authorization header's value; empty for nobody.
    QByteArray authorization() const;
    // What messages call them: "the token", "the password of user NAME", "no credentials".
    QString description() const;
};
