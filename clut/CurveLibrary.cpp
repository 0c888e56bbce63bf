/*
 * Lists the curve files the 3D window offers: fixed preset keys mapped to resource paths, and the
 * user's ".json" files read from a folder under the application data location.
 */
#include "clut/CurveLibrary.h"

#include <QDir>
#include <QStandardPaths>

const QStringList& CurveLibrary::presetKeys() {
    static const QStringList keys{QStringLiteral("bone"),        QStringLiteral("skin"), QStringLiteral("soft-tissue"),
                                  QStringLiteral("muscle-bone"), QStringLiteral("lung"), QStringLiteral("vessels"),
                                  QStringLiteral("mr")};
    return keys;
}

// Qt resource path: "bone" gives ":/presets/bone.json".
QString CurveLibrary::presetPath(const QString& key) {
    return QStringLiteral(":/presets/%1.json").arg(key);
}

QString CurveLibrary::userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/curves");
}

QList<CurveLibrary::UserFile> CurveLibrary::userFiles() {
    QList<UserFile> files;
    const QDir folder(userFolder());
    // A missing folder yields an empty list; entries come sorted by name, and completeBaseName
    // drops only the last suffix, so "a.b.json" is titled "a.b".
    for (const QFileInfo& info : folder.entryInfoList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        files.append({info.completeBaseName(), info.filePath()});
    return files;
}
