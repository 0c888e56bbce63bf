/*
 * Reads an NRRD volume's signed 16-bit voxels, either from a separate data file or from the bytes
 * after the header. readNRRDData wraps readData so that a failed allocation becomes an error
 * message. readData reads the whole file and checks the byte count against what the dimensions
 * need. Raw data either share the file's buffer or are copied into machine order. Gzip data are
 * inflated up to that count and swapped in place. loadNRRDVolume chains header reading, data path
 * resolution and data reading, then moves the voxels into the returned format.
 */
#include "loading/nrrd/NRRDData.h"

#include "loading/RegularFile.h"
#include "loading/nrrd/Inflate.h"
#include "loading/nrrd/NRRDEncoding.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// Deflate never gives more than 1032 bytes for one compressed byte (a 258-byte match coded
// in two bits), so a size beyond that is refused without inflating anything.
constexpr qint64 kLargestInflateRatio = 1032;

constexpr bool kMachineIsBigEndian = Q_BYTE_ORDER == Q_BIG_ENDIAN;

QString voxelsNeed(const NRRDfmt& fmt, qint64 bytes) {
    return QStringLiteral("%1 x %2 x %3 signed 16-bit voxels need %4 bytes")
        .arg(QString::number(fmt.width), QString::number(fmt.height), QString::number(fmt.depth),
             QString::number(bytes));
}

// Converts bytes / 2 samples from the file's byte order. The gzip path converts in place, passing
// the same buffer as source and target.
void toMachineOrder(const char* from, qint64 bytes, char* to, bool bigEndian) {
    if (bigEndian)
        qFromBigEndian<qint16>(from, bytes / 2, to);
    else
        qFromLittleEndian<qint16>(from, bytes / 2, to);
}

// Every reader takes the voxels as int16_t; attached data after a header of odd length do
// not start on such a boundary and are copied instead of shared.
bool startsOnASample(QByteArrayView bytes) {
    return reinterpret_cast<std::uintptr_t>(bytes.data()) % alignof(std::int16_t) == 0;
}

// The data bytes as a buffer that shares the file's bytes as read.
VoxelBuffer shared(const VoxelBuffer& file, QByteArrayView bytes) {
    // When the data fill the whole file (a separate data file, or no attached offset), the file's
    // buffer is returned as it is.
    if (bytes.size() == file->size())
        return file;
    // The holder keeps the file alive next to a QByteArray that points into it without copying.
    // The returned pointer aliases that array through the shared_ptr aliasing constructor, so the
    // file lives as long as any user of the slice.
    auto holder = std::make_shared<std::pair<VoxelBuffer, QByteArray>>(
        file, QByteArray::fromRawData(bytes.data(), bytes.size()));
    return VoxelBuffer(holder, &holder->second);
}

// The voxels as readNRRDData gives them; memory that cannot be had throws.
VoxelBuffer readData(const NRRDHeader& header, const QString& dataPath, QString* error) {
    const NRRDfmt& fmt = header.fmt;
    const QString name = QFileInfo(dataPath).fileName();
    const auto refuse = [&](const QString& problem) -> VoxelBuffer {
        if (error)
            *error = problem;
        return nullptr;
    };
    const auto need = nrrdVoxelBytes(fmt);
    if (!need)
        return refuse(QStringLiteral("%1: %2 x %3 x %4 voxels cannot be read")
                          .arg(name, QString::number(fmt.width), QString::number(fmt.height),
                               QString::number(fmt.depth)));
    QString problem;
    const auto encoding = nrrdEncoding(fmt.encoding, &problem);
    if (!encoding)
        return refuse(name + QStringLiteral(": ") + problem);

    QString failure;
    // Read, not mapped: a mapped file that is shrunk or rewritten while the volume is shown
    // takes the viewer down at the next touch of its pages.
    const VoxelBuffer file = RegularFile(dataPath).read(&failure);
    if (!file)
        return refuse(QStringLiteral("%1 cannot be read: %2").arg(name, failure));
    // Clamped so that a header offset beyond the end of the file yields an empty slice instead of
    // slicing out of range.
    const qint64 offset = std::clamp<qint64>(header.attachedDataOffset.value_or(0), 0, file->size());
    const QByteArrayView bytes = QByteArrayView(*file).sliced(offset);
    const QString where = header.attachedDataOffset ? QStringLiteral(" after its header") : QString();
    const bool swap = header.bigEndian != kMachineIsBigEndian;

    if (*encoding == NRRDEncoding::Raw) {
        if (bytes.size() != *need)
            return refuse(QStringLiteral("%1 holds %2 bytes%3, but %4")
                              .arg(name, QString::number(bytes.size()), where, voxelsNeed(fmt, *need)));
        // Sharing needs both the machine's byte order and 2-byte alignment. Otherwise the samples
        // are copied, and swapped only when the orders differ.
        if (!swap && startsOnASample(bytes))
            return shared(file, bytes);
        QByteArray samples(bytes.size(), Qt::Uninitialized);
        adviseHugePages(samples);
        toMachineOrder(bytes.data(), bytes.size(), samples.data(), header.bigEndian);
        return std::make_shared<const QByteArray>(std::move(samples));
    }

    // Divides instead of multiplying, so nothing can overflow. Example: need 1,032,000 gives
    // 1,031,999 / 1032 = 999, so 999 compressed bytes, which inflate to at most 1,030,968, are
    // refused, and 1000 pass.
    if ((*need - 1) / kLargestInflateRatio >= bytes.size())
        return refuse(QStringLiteral("%1 holds %2 compressed bytes%3, which inflate to at most %4 bytes, but %5")
                          .arg(name, QString::number(bytes.size()), where,
                               QString::number(bytes.size() * kLargestInflateRatio), voxelsNeed(fmt, *need)));
    // The limit is exactly need, so a stream with extra output stops one byte past it as OverLimit
    // rather than inflating on.
    Inflated inflated = inflateAtMost(bytes, *need);
    switch (inflated.outcome) {
    case Inflated::Outcome::Corrupt:
        return refuse(QStringLiteral("%1 does not hold gzip data%2 (%3)").arg(name, where, inflated.reason));
    case Inflated::Outcome::Truncated:
        return refuse(QStringLiteral("%1 ends inside its gzip data, after %2 inflated bytes")
                          .arg(name, QString::number(inflated.bytes.size())));
    case Inflated::Outcome::OverLimit:
        return refuse(QStringLiteral("%1 inflates to more than %2 bytes, but %3")
                          .arg(name, QString::number(*need), voxelsNeed(fmt, *need)));
    case Inflated::Outcome::Complete:
        break;
    }
    // A Complete stream can still hold fewer bytes than the voxels need. A size that differs is
    // refused here.
    if (inflated.bytes.size() != *need)
        return refuse(QStringLiteral("%1 inflates to %2 bytes, but %3")
                          .arg(name, QString::number(inflated.bytes.size()), voxelsNeed(fmt, *need)));
    // The inflated buffer is owned here and not shared, so it is swapped in place without a second
    // copy.
    if (swap) {
        char* samples = inflated.bytes.data();
        toMachineOrder(samples, inflated.bytes.size(), samples, header.bigEndian);
    }
    return std::make_shared<const QByteArray>(std::move(inflated.bytes));
}

}  // namespace

VoxelBuffer readNRRDData(const NRRDHeader& header, const QString& dataPath, QString* error) {
    try {
        return readData(header, dataPath, error);
    } catch (const std::bad_alloc&) {
        if (error)
            *error = QStringLiteral("%1: the %2 bytes of its voxels could not be allocated")
                         .arg(QFileInfo(dataPath).fileName())
                         .arg(nrrdVoxelBytes(header.fmt).value_or(0));
        return nullptr;
    }
}

QString nrrdDataPath(const NRRDHeader& header, const QString& headerPath) {
    // Attached data lie in the header's own file. A separate data file is named relative to the
    // header's directory.
    return header.attachedDataOffset ? headerPath : QFileInfo(headerPath).dir().filePath(header.fmt.dataFile);
}

std::optional<NRRDfmt> loadNRRDVolume(const QString& headerPath, QString* error) {
    std::optional<NRRDHeader> header = readNRRDHeader(headerPath, error);
    if (!header)
        return std::nullopt;
    VoxelBuffer data = readNRRDData(*header, nrrdDataPath(*header, headerPath), error);
    if (!data)
        return std::nullopt;
    // The voxels are moved into the format, which is the only part of the header the caller gets
    // back.
    header->fmt.data = std::move(data);
    return std::move(header->fmt);
}
