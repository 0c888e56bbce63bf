/*
 * Parses and writes DICOMweb addresses. parse checks the case-insensitive dicomweb+ prefix and
 * strips it. It then checks the rest as a strict URL with a host and no credentials, query or
 * fragment, and splits off an optional series path. What remains is the base URL that serverName
 * prints and seriesURL extends.
 */
#include "network/DicomWebAddress.h"

#include "network/ArchiveAddress.h"

#include <QRegularExpression>

namespace {

constexpr QLatin1StringView kSchemePrefix("dicomweb+");

}  // namespace

QString DicomWebAddress::serverName() const { return base.toString(); }

QString DicomWebAddress::seriesURL(const QString& study, const QString& series) const {
    // The prefix is put back, so the result has the form parse reads.
    return kSchemePrefix + serverName() + QStringLiteral("/studies/%1/series/%2").arg(study, series);
}

bool DicomWebAddress::isDicomWebURL(const QString& text) {
    return text.startsWith(QLatin1String("dicomweb+http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("dicomweb+https://"), Qt::CaseInsensitive);
}

std::optional<DicomWebAddress> DicomWebAddress::parse(const QString& text, QString* problem) {
    const auto refuse = [&](const QString& why) -> std::optional<DicomWebAddress> {
        // The text may carry a password: it is named without one.
        const QString shown = QUrl(text.mid(kSchemePrefix.size())).toString(QUrl::RemoveUserInfo);
        *problem = QStringLiteral("\"%1%2\" is not a DICOMweb address: %3").arg(kSchemePrefix, shown, why);
        return std::nullopt;
    };
    if (!isDicomWebURL(text))
        return refuse(QStringLiteral("it should begin with dicomweb+http:// or dicomweb+https://"));
    const QUrl url(text.mid(kSchemePrefix.size()), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return refuse(QStringLiteral("it should read dicomweb+http(s)://HOST[:PORT]/BASE"));
    if (!url.userInfo().isEmpty())
        return refuse(QStringLiteral("credentials do not belong in the address, which is printed and logged; set "
                                     "QXVIEWER_DICOMWEB_USER and QXVIEWER_DICOMWEB_PASSWORD, or QXVIEWER_DICOMWEB_TOKEN"));
    if (url.hasQuery() || url.hasFragment())
        return refuse(QStringLiteral("it takes no query or fragment"));

    // For example, the path "/dicom-web/studies/1.2/series/3.4/" leaves the base path
    // "/dicom-web", study "1.2" and series "3.4". A path without this tail is all base and leaves
    // both UIDs empty.
    static const QRegularExpression seriesPath(QStringLiteral("^(.*)/studies/([^/]+)/series/([^/]+)/?$"));
    DicomWebAddress address;
    QString path = url.path();
    if (const auto match = seriesPath.match(path); match.hasMatch()) {
        path = match.captured(1);
        address.studyUID = match.captured(2);
        address.seriesUID = match.captured(3);
        if (!ArchiveAddress::isUID(address.studyUID) || !ArchiveAddress::isUID(address.seriesUID))
            return refuse(QStringLiteral("study and series UIDs are digits and dots, at most 64"));
    }
    // Trailing slashes are removed so that request paths such as "/studies" can be appended; "/"
    // becomes empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    address.base = url;
    // The prefix test ignores case, so the scheme is lowered here for comparisons such as the
    // "https" one that picks the default port in messages.
    address.base.setScheme(url.scheme().toLower());
    address.base.setPath(path);
    return address;
}
