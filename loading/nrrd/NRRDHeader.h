#pragma once

#include "loading/nrrd/NRRDfmt.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

// An NRRD header as read: the record's fields and what the reader needs to find the voxels.
struct NRRDHeader {
    NRRDfmt fmt;
    bool bigEndian = false;
    // Set when there is no "data file:" line: the data follow the header's blank line at this
    // byte offset of the header's own file.
    std::optional<qint64> attachedDataOffset;
};

// Parses the header text at the start of bytes, up to its first blank line, so that data
// attached after it never spoil the text. Refused (empty, with *error naming fileName and
// the reason) unless it describes a volume this viewer shows: the "NRRD" magic first, sizes
// of three axes of at least 1, a signed 16-bit voxel type, raw or gzip encoding, little or
// big endian, and a data file or data after the header. A known field with fewer values than
// it needs is refused too. The spacings are the lengths of the three space directions (or the
// "spacings:" values), 1.0 each when the header gives neither.
std::optional<NRRDHeader> parseNRRDHeader(QByteArrayView bytes, const QString& fileName, QString* error);

// Parses the header of the file at path. The file is mapped, not read: attached data after
// the header cost nothing here.
std::optional<NRRDHeader> readNRRDHeader(const QString& path, QString* error);

// The file extensions of an NRRD header: "nrrd", "NRRD", and "nhdr" for a detached one.
const QStringList& nrrdHeaderFileTypes();

// The file extensions a data file for this record may have: its encoding, and for gzip also
// "gz" and "raw.gz".
QStringList nrrdDataFileTypes(const NRRDfmt& fmt);

// The bytes the record's voxels take (signed 16-bit); empty when the sizes give no voxels or
// more than a buffer can hold.
std::optional<qint64> nrrdVoxelBytes(const NRRDfmt& fmt);
