/*
 * Chooses the credentials for DICOMweb requests. They are written as an Authorization header value
 * and as the phrase that messages use. A token always wins over a user and password.
 */
#include "network/DicomWebCredentials.h"

#include "kit/core/UserDefaults.h"

#include <QProcessEnvironment>

DicomWebCredentials DicomWebCredentials::standard() {
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const auto fromEnvironment = [&](const char* name) { return environment.value(QLatin1String(name)); };
    DicomWebCredentials credentials{fromEnvironment("QXVIEWER_DICOMWEB_USER"),
                                    fromEnvironment("QXVIEWER_DICOMWEB_PASSWORD"),
                                    fromEnvironment("QXVIEWER_DICOMWEB_TOKEN")};
    // The environment wins as a whole once it names a token or a user. A password alone there is
    // ignored, and all three values come from the user defaults instead.
    if (!credentials.authorization().isEmpty())
        return credentials;
    const kit::UserDefaults& defaults = kit::UserDefaults::standard();
    const auto fromDefaults = [&](const char* key) { return defaults.objectForKey(QLatin1String(key)).toString(); };
    return {fromDefaults("DicomWebUser"), fromDefaults("DicomWebPassword"), fromDefaults("DicomWebToken")};
}

QByteArray DicomWebCredentials::authorization() const {
    if (!token.isEmpty())
        return "Bearer " + token.toUtf8();
    if (!user.isEmpty())
        return "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    return {};
}

QString DicomWebCredentials::description() const {
    if (!token.isEmpty())
        return QStringLiteral("the token");
    if (!user.isEmpty())
        return QStringLiteral("the password of user %1").arg(user);
    return QStringLiteral("no credentials");
}
