// libFuzzer harness: one DICOMDIR's bytes, written beside a small tree of files and read as a
// folder's DICOMDIR is read: its records walked, their file IDs looked up and checked.
#include "loading/series/DicomDirectory.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <dcmtk/oflog/oflog.h>

#include <cstddef>
#include <cstdint>

namespace {

// The folder the DICOMDIR is written into, made once for the run: an image folder and a
// file beside it, so that lookups, case matching and refusals have something to find.
const QTemporaryDir& disc() {
    static const QTemporaryDir dir = [] {
        QTemporaryDir made;
        QDir(made.path()).mkpath(QStringLiteral("DISC/IMG"));
        QFile(made.filePath(QStringLiteral("DISC/IMG/IM000001"))).open(QIODevice::WriteOnly);
        QFile(made.filePath(QStringLiteral("OUTSIDE"))).open(QIODevice::WriteOnly);
        return made;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The toolkit's and our warnings would fill the output and slow every run.
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    QLoggingCategory::setFilterRules(QStringLiteral("qx.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = disc().filePath(QStringLiteral("DISC"));
    const QString path = QDir(folder).filePath(QStringLiteral("DICOMDIR"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    QString failure;
    const auto images = readDicomDirectory(path, folder, &failure);
    if (images)
        for (const QString& found : images->files)
            if (!found.startsWith(folder + QLatin1Char('/')))
                __builtin_trap();  // a file ID led out of the DICOMDIR's folder
    return 0;
}
