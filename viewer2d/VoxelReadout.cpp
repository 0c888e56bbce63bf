/*
 * Turns a pointer position in the 2D view into the voxel under it, and that voxel into one readout
 * line. readVoxel first checks the volume and slice index, then maps the view point to millimetres
 * through the slice placement. It flips y to the stored top-left origin and divides by the cell
 * spacing to pick column and row. It reads either a 16-bit grey value or a four-byte colour voxel,
 * and text() lays the fields out.
 */
#include "viewer2d/VoxelReadout.h"

#include "loading/QXData.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

QString VoxelReadout::text() const {
    // The C locale keeps the decimal point a point whatever the user's locale is.
    const QLocale c = QLocale::c();
    return QStringLiteral("col %1 row %2 slice %3   %4, %5, %6 mm   %7")
        .arg(column)
        .arg(row)
        .arg(slice)
        .arg(c.toString(inPlane.x(), 'f', 1), c.toString(inPlane.y(), 'f', 1), c.toString(z, 'f', 1), value);
}

std::optional<VoxelReadout> readVoxel(const QXData& volume, int z, int photometric, const SlicePlacement& placement,
                                      QPointF viewPoint, const QString& unit) {
    const std::uint64_t voxelSize = bytesPerVoxel(photometric);
    // The z bounds check keeps the slice offset used in the index below inside the volume's depth.
    if (!holdsVoxels(volume.data(), volume.width(), volume.height(), volume.depth(), voxelSize) || z < 0 ||
        static_cast<std::uint64_t>(z) >= volume.depth())
        return std::nullopt;
    const std::optional<QPointF> mm = placement.toMillimetres(viewPoint);
    if (!mm)
        return std::nullopt;
    const QSizeF slice = placement.slice();
    // Millimetres run up from the bottom edge; the rows are stored from the top.
    const QPointF fromTopLeft(mm->x(), slice.height() - mm->y());
    if (fromTopLeft.x() < 0 || fromTopLeft.y() < 0 || fromTopLeft.x() >= slice.width() ||
        fromTopLeft.y() >= slice.height())
        return std::nullopt;
    // Example: 10.3 mm with a 0.5 mm spacing gives column 20. The min pulls a point that divides
    // out to width (the slice's millimetre size need not match width times spacing exactly) back
    // to width - 1.
    const auto column = std::min(static_cast<std::uint64_t>(fromTopLeft.x() / volume.cellspaceX()), volume.width() - 1);
    const auto row = std::min(static_cast<std::uint64_t>(fromTopLeft.y() / volume.cellspaceY()), volume.height() - 1);

    VoxelReadout readout;
    readout.column = column;
    readout.row = row;
    readout.slice = z + 1;
    readout.inPlane = fromTopLeft;
    readout.z = static_cast<double>(z) * volume.cellspaceZ();
    // Slices, then rows, then columns, each contiguous. For z 2 in a 512 x 512 volume, row 10 and
    // column 20 give (2 * 512 + 10) * 512 + 20.
    const std::uint64_t index = (static_cast<std::uint64_t>(z) * volume.height() + row) * volume.width() + column;
    const char* voxel = volume.data()->constData() + index * voxelSize;
    if (voxelSize == 4) {
        const auto* bgra = reinterpret_cast<const unsigned char*>(voxel);
        // The bytes sit in blue, green, red order, so they are printed from index 2 down.
        readout.value = QStringLiteral("RGB %1, %2, %3").arg(bgra[2]).arg(bgra[1]).arg(bgra[0]);
    } else {
        std::int16_t stored = 0;
        // memcpy reads the two bytes without asking the buffer to be aligned for int16_t.
        std::memcpy(&stored, voxel, sizeof stored);
        readout.value = unit.isEmpty() ? QString::number(stored) : QStringLiteral("%1 %2").arg(stored).arg(unit);
    }
    return readout;
}
