#include "network/ArchiveAddress.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// An AE title is 1 to 16 characters of the default repertoire without backslash or
// control characters; leading and trailing spaces are not significant.
bool isAETitle(const QString& text) {
    // Length counts QChars. Any character outside 0x20 to 0x7e, or a backslash, fails; spaces are
    // kept as given.
    if (text.isEmpty() || text.size() > 16)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('\\');
    });
}

}  // namespace

bool ArchiveAddress::isUID(const QString& text) {
    // Only the characters and the length are checked, not where the dots fall.
    static const QRegularExpression form(QStringLiteral("^[0-9.]{1,64}$"));
    return form.match(text).hasMatch();
}

QString ArchiveAddress::serverName() const {
    return QStringLiteral("%1@%2:%3").arg(calledAETitle, host).arg(port);
}

QString ArchiveAddress::url() const {
    QString text = QStringLiteral("dicom://") + serverName();
    if (!studyUID.isEmpty())
        text += QLatin1Char('/') + studyUID + QLatin1Char('/') + seriesUID;
    return text;
}

bool ArchiveAddress::isArchiveURL(const QString& text) {
    return text.startsWith(QLatin1String("dicom://"), Qt::CaseInsensitive);
}

std::optional<ArchiveAddress> ArchiveAddress::parse(const QString& text, QString* problem) {
    // The host may hold no colon, slash or at-sign. The port has at most five digits, so toInt
    // cannot overflow. The two UIDs are present together or not at all, and a trailing slash is
    // allowed.
    static const QRegularExpression form(
        QStringLiteral("^dicom://([^@/]+)@([^:/@]+):(\\d{1,5})(?:/([^/]+)/([^/]+))?/?$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(text);
    // problem is written on every failing path, so it must not be null.
    const auto refuse = [&](const QString& why) -> std::optional<ArchiveAddress> {
        *problem = QStringLiteral("\"%1\" is not an archive address: %2").arg(text, why);
        return std::nullopt;
    };
    if (!match.hasMatch())
        return refuse(QStringLiteral("it should read dicom://AET@HOST:PORT or dicom://AET@HOST:PORT/STUDY_UID/SERIES_UID"));
    ArchiveAddress address;
    address.calledAETitle = match.captured(1);
    address.host = match.captured(2);
    const int port = match.captured(3).toInt();
    address.studyUID = match.captured(4);
    address.seriesUID = match.captured(5);
    if (!isAETitle(address.calledAETitle))
        return refuse(QStringLiteral("the AE title must be 1 to 16 printable characters"));
    // Five digits still let through 0 and 65536 to 99999, which are refused here.
    if (port < 1 || port > 65535)
        return refuse(QStringLiteral("the port must be 1 to 65535"));
    address.port = static_cast<quint16>(port);
    // seriesUID is checked only alongside studyUID, since the pattern captures both or neither.
    if (!address.studyUID.isEmpty() && (!isUID(address.studyUID) || !isUID(address.seriesUID)))
        return refuse(QStringLiteral("study and series UIDs are digits and dots, at most 64"));
    return address;
}
