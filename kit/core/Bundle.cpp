/*
 * Finds the application's resource files by name: in each listed directory in order, then among
 * the compiled-in Qt resources. The main bundle lists the executable's directory first and then
 * the install data directory.
 */
#include "kit/core/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef QX_INSTALL_DATADIR
// Used when the build does not define its own data directory.
#define QX_INSTALL_DATADIR "/usr/local/share/qxviewer"
#endif

namespace kit {

namespace {
QString executableDirectory() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Command-line paths without an application object still find the bundle.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}
}  // namespace

const Bundle& Bundle::mainBundle() {
    // Built once on first call; the directories are fixed from then on.
    static const Bundle bundle({executableDirectory(), QStringLiteral(QX_INSTALL_DATADIR)});
    return bundle;
}

Bundle::Bundle(QStringList directories) : directories_(std::move(directories)) {}

QString Bundle::urlForResource(const QString& name, const QString& extension) const {
    // Name "shader" with extension "frag" gives "shader.frag"; an empty extension uses the name as
    // it is.
    const QString file = extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
    for (const QString& dir : directories_) {
        const QString path = QDir(dir).filePath(file);
        // A directory that has the same name is skipped.
        if (QFileInfo(path).isFile())
            return path;
    }
    const QString resource = QStringLiteral(":/") + file;
    return QFileInfo::exists(resource) ? resource : QString();
}

}  // namespace kit
