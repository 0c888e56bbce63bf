/*
 * Prints, for the command line, every series found at a path and then the record of the opened
 * volume, ending with a 64-bit xxHash of its voxel bytes.
 */
#include "app/VolumeInfo.h"

#include "app/VolumePath.h"

#include <xxhash.h>

int printVolumeInfo(const QString& path, const QString& series, QTextStream& out, QTextStream& errors) {
    const VolumeLoad loaded = loadVolumeAt(path, series);
    // The series list comes before the refusal check, so it prints even for a refused load; an
    // empty UID, number or modality prints as "(no UID)", "none" or "OT".
    for (const SeriesSummary& s : loaded.seriesFound)
        out << "series: " << (s.uid.isEmpty() ? QStringLiteral("(no UID)") : s.uid) << ", number "
            << (s.number.isEmpty() ? QStringLiteral("none") : s.number) << ", \"" << s.description << "\", "
            << (s.modality.isEmpty() ? QStringLiteral("OT") : s.modality) << ", " << s.slices
            << (s.slices == 1 ? " slice of " : " slices of ") << s.width << " x " << s.height << ", "
            << s.spacingX << " x " << s.spacingY << " mm" << (s.opened ? " (opened)" : "") << '\n';
    // A refusal writes its headline and explanation to errors and returns status 1 before any
    // volume field is read.
    if (loaded.refused()) {
        errors << loaded.refusal.messageText << ": " << loaded.refusal.informativeText << '\n';
        return 1;
    }
    if (!loaded.notice.isEmpty())
        errors << "Some files were not opened: " << loaded.notice << '\n';
    for (const QString& warning : loaded.warnings)
        errors << "Warning: " << warning << '\n';
    const QXData& volume = *loaded.volume;
    const QByteArray& voxels = *volume.data();
    // Window width and level are cut to integers; the hash uses seed 0 and prints as 16 lowercase
    // hex digits, zero-padded on the left, so a hash of 0x1f prints as 000000000000001f.
    out << "width: " << volume.width() << '\n'
        << "height: " << volume.height() << '\n'
        << "depth: " << volume.depth() << '\n'
        << "spacing: " << volume.cellspaceX() << ' ' << volume.cellspaceY() << ' ' << volume.cellspaceZ() << '\n'
        << "window width: " << static_cast<qint64>(volume.ww()) << '\n'
        << "window level: " << static_cast<qint64>(volume.wl()) << '\n'
        << "photometric: " << loaded.photometric << '\n'
        << "patient name: " << loaded.patientName << '\n'
        << "transfer syntax: " << loaded.transferSyntax << '\n'
        << "xxh64: " << QString::number(XXH64(voxels.constData(), static_cast<std::size_t>(voxels.size()), 0), 16)
                            .rightJustified(16, QLatin1Char('0'))
        << '\n';
    return 0;
}
