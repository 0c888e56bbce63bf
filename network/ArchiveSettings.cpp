/*
 * Reads the archive settings from the user defaults. A stored value that is absent, unreadable or
 * out of range leaves the default in place. It also picks the folder that retrieved series are
 * kept in.
 */
#include "network/ArchiveSettings.h"

#include "kit/core/UserDefaults.h"

#include <QStandardPaths>

ArchiveSettings ArchiveSettings::standard() {
    ArchiveSettings settings;
    const kit::UserDefaults& defaults = kit::UserDefaults::standard();
    const QString title = defaults.objectForKey(QStringLiteral("ArchiveCallingAETitle")).toString().trimmed();
    if (!title.isEmpty() && title.size() <= 16)
        settings.callingAETitle = title;
    bool ok = false;
    const int port = defaults.objectForKey(QStringLiteral("ArchiveMovePort")).toInt(&ok);
    // Only ports 1 to 65535 are taken; 0 or 70000 keeps 11113.
    if (ok && port > 0 && port < 65536)
        settings.movePort = static_cast<quint16>(port);
    const qlonglong megabytes = defaults.objectForKey(QStringLiteral("ArchiveCacheMegabytes")).toLongLong(&ok);
    // Megabytes become bytes by a shift of 20, so 512 gives 536,870,912. Zero or a negative count
    // keeps the 4 GiB default.
    if (ok && megabytes > 0)
        settings.cacheBytes = std::int64_t{megabytes} << 20;
    return settings;
}

QString ArchiveSettings::cacheRoot() const {
    if (!cacheFolder.isEmpty())
        return cacheFolder;
    // GenericCacheLocation is $XDG_CACHE_HOME (else ~/.cache) whatever the application's name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/qxviewer/archive");
}
