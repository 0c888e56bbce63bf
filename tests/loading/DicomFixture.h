#pragma once

// Small DICOM files for the loader's tests, written with DCMTK: a base image whose
// attributes each test overrides or removes.

#include <dcmtk/dcmdata/dctk.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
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

struct Encoder {
    QString program;
    QStringList options;
};

// The DCMTK tool and options that write the syntax; none for the native syntaxes, which the
// fixture writes itself. The lossy processes scale the stored range, not the image's own
// minimum to maximum (dcmcjpeg's default), so that the values stay what they were.
inline std::optional<Encoder> externalEncoder(E_TransferSyntax xfer) {
    switch (xfer) {
    case EXS_JPEGLSLossless:
        return Encoder{QStringLiteral("dcmcjpls"), {QStringLiteral("--encode-lossless")}};
    case EXS_JPEGProcess1:
        return Encoder{QStringLiteral("dcmcjpeg"), {QStringLiteral("--encode-baseline"), QStringLiteral("--scaling-range")}};
    case EXS_JPEGProcess2_4:
        return Encoder{QStringLiteral("dcmcjpeg"), {QStringLiteral("--encode-extended"), QStringLiteral("--scaling-range")}};
    case EXS_JPEGProcess14:
        return Encoder{QStringLiteral("dcmcjpeg"), {QStringLiteral("--encode-lossless")}};
    case EXS_JPEGProcess14SV1:
        return Encoder{QStringLiteral("dcmcjpeg"), {QStringLiteral("--encode-lossless-sv1")}};
    case EXS_RLELossless:
        return Encoder{QStringLiteral("dcmcrle"), {}};
    default:
        return std::nullopt;
    }
}

// How a file begins: with the 128-byte preamble, "DICM" and the meta information, or (as
// older writers did) with the data set itself.
enum class Framing { File, DataSetOnly };

// Saves the file in the syntax: the compressed ones through DCMTK's tools (externalEncoder).
inline bool save(DcmFileFormat& file, const QString& path, E_TransferSyntax xfer = EXS_LittleEndianExplicit,
                 Framing framing = Framing::File) {
    if (const auto encoder = externalEncoder(xfer)) {
        // Compressed syntaxes are written by DCMTK's own command-line encoders, in a process
        // of their own: DCMTK 3.6.7's JPEG-LS encoder writes past its buffer on small images
        // (DJLSEncoderBase::fixPaddingIfNecessary, seen with valgrind), which would spoil the
        // test's own memory.
        const QString plain = path + QStringLiteral(".plain");
        if (file.saveFile(plain.toUtf8().constData(), EXS_LittleEndianExplicit).bad())
            return false;
        QStringList arguments = encoder->options;
        arguments << plain << path;
        const int status = QProcess::execute(encoder->program, arguments);
        QFile::remove(plain);
        return status == 0;
    }
    if (framing == Framing::DataSetOnly)
        return file.getDataset()->saveFile(path.toUtf8().constData(), xfer).good();
    return file.saveFile(path.toUtf8().constData(), xfer).good();
}

// Writes the file; pixels are stored as OW words when 16 bits are allocated, as OB bytes
// otherwise. JPEG-LS, the JPEG processes and RLE are encoded by DCMTK's tools
// (externalEncoder).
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
    return save(file, path, xfer, framing);
}

// Rewrites the meta header of a file to name another transfer syntax, the data set staying as
// it is: a file in a syntax that no tool here writes (JPEG XL, MPEG2).
inline bool declareSyntax(const QString& path, const char* uid) {
    DcmFileFormat file;
    const QByteArray name = path.toUtf8();
    if (file.loadFile(name.constData()).bad() || file.loadAllDataIntoMemory().bad())
        return false;
    DcmMetaInfo& meta = *file.getMetaInfo();
    // Its group length would no longer match; a header without one is read all the same.
    std::unique_ptr<DcmElement>(meta.remove(DCM_FileMetaInformationGroupLength));
    return meta.putAndInsertString(DCM_TransferSyntaxUID, uid).good() &&
           file.saveFile(name.constData(), EXS_Unknown, EET_UndefinedLength, EGL_recalcGL, EPD_noChange, 0, 0,
                         EWM_dontUpdateMeta)
               .good();
}

}  // namespace fixture
