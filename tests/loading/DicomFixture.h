#pragma once

// Small DICOM files for the loader's tests, written with DCMTK: a base image whose
// attributes each test overrides or removes.

#include <dcmtk/dcmdata/dctk.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fixture {

// An attribute value as DCMTK parses it from text; absent removes the attribute.
using Attribute = std::pair<DcmTagKey, std::optional<std::string>>;

inline QByteArray words(const std::vector<std::uint16_t>& values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()), static_cast<qsizetype>(values.size() * 2));
}

inline QByteArray bytes(const std::vector<std::uint8_t>& values) {
    return QByteArray(reinterpret_cast<const char*>(values.data()), static_cast<qsizetype>(values.size()));
}

// A monochrome 16-bit image of the given size with the listed changes.
inline std::vector<Attribute> image(int columns, int rows, std::vector<Attribute> changes = {}) {
    std::vector<Attribute> attributes{
        {DCM_SOPClassUID, UID_SecondaryCaptureImageStorage},
        {DCM_SOPInstanceUID, "1.2.826.0.1.3680043.2.1143.1"},
        {DCM_PhotometricInterpretation, "MONOCHROME2"},
        {DCM_SamplesPerPixel, "1"},
        {DCM_Rows, std::to_string(rows)},
        {DCM_Columns, std::to_string(columns)},
        {DCM_BitsAllocated, "16"},
        {DCM_BitsStored, "16"},
        {DCM_HighBit, "15"},
        {DCM_PixelRepresentation, "0"},
    };
    for (auto& change : changes) {
        auto same = std::find_if(attributes.begin(), attributes.end(),
                                 [&](const Attribute& a) { return a.first == change.first; });
        if (same != attributes.end())
            same->second = change.second;
        else
            attributes.push_back(change);
    }
    return attributes;
}

// How a file begins: with the 128-byte preamble, "DICM" and the meta information, or (as
// older writers did) with the data set itself.
enum class Framing { File, DataSetOnly };

// Writes the file; pixels are stored as OW words when 16 bits are allocated, as OB bytes
// otherwise. JPEG-LS is encoded losslessly by DCMTK's dcmcjpls.
inline bool write(const QString& path, const std::vector<Attribute>& attributes, const QByteArray& pixels,
                  E_TransferSyntax xfer = EXS_LittleEndianExplicit, Framing framing = Framing::File) {
    DcmFileFormat file;
    DcmDataset& dataset = *file.getDataset();
    for (const auto& [tag, value] : attributes)
        if (value && dataset.putAndInsertString(tag, value->c_str()).bad())
            return false;
    Uint16 bitsAllocated = 16;
    dataset.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    if (!pixels.isNull()) {
        const OFCondition status =
            bitsAllocated == 16
                ? dataset.putAndInsertUint16Array(DCM_PixelData, reinterpret_cast<const Uint16*>(pixels.constData()),
                                                  static_cast<unsigned long>(pixels.size() / 2))
                : dataset.putAndInsertUint8Array(DCM_PixelData, reinterpret_cast<const Uint8*>(pixels.constData()),
                                                 static_cast<unsigned long>(pixels.size()));
        if (status.bad())
            return false;
    }
    if (xfer == EXS_JPEGLSLossless) {
        // DCMTK 3.6.7's JPEG-LS encoder writes past its buffer on small images
        // (DJLSEncoderBase::fixPaddingIfNecessary, seen with valgrind), which would spoil
        // the test's own memory: the encoding runs in a process of its own.
        const QString plain = path + QStringLiteral(".plain");
        if (file.saveFile(plain.toUtf8().constData(), EXS_LittleEndianExplicit).bad())
            return false;
        const int status = QProcess::execute(QStringLiteral("dcmcjpls"), {QStringLiteral("--encode-lossless"), plain, path});
        QFile::remove(plain);
        return status == 0;
    }
    if (framing == Framing::DataSetOnly)
        return dataset.saveFile(path.toUtf8().constData(), xfer).good();
    return file.saveFile(path.toUtf8().constData(), xfer).good();
}

}  // namespace fixture
