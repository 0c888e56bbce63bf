#include "loading/dicom/QXDicomFile.h"

#include "kit/core/Log.h"
#include "loading/DecimalText.h"
#include "loading/dicom/DecoderRegistry.h"
#include "loading/dicom/DicomFileStart.h"
#include "loading/dicom/DicomPixelDecoder.h"
#include "loading/dicom/DicomTextReader.h"
#include "loading/RegularFile.h"
#include "loading/dicom/TransferSyntaxNames.h"
#include "loading/VoxelSpacing.h"

#include <QStringList>

#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdict.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <cmath>

namespace {

QString fromAscii(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view view(const std::optional<QByteArray>& bytes) {
    return bytes ? std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())) : std::string_view();
}

// Unreadable spacings, and those no volume can have, mean "unknown": 1 mm.
float spacingOrOne(const std::optional<double>& value) {
    return value ? usableSpacing(*value).value_or(1.0f) : 1.0f;
}

template <std::size_t N>
std::optional<std::array<double, N>> decimalVector(const std::optional<QByteArray>& text) {
    if (!text)
        return std::nullopt;
    const auto values = decimalValues(view(text));
    if (values.size() != N)
        return std::nullopt;
    std::array<double, N> vector{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!values[i])
            return std::nullopt;
        vector[i] = *values[i];
    }
    return vector;
}

}  // namespace

std::shared_ptr<QXDicomFile> QXDicomFile::initWithDCMFile3(const QString& path, SliceArena* arena) {
    // Values longer than the read length stay in the file until first used: the pixel
    // data are read once, straight into the decoder.
    // Only a regular file is handed to the toolkit, which would wait for ever on a pipe, and
    // only one that begins as DICOM does.
    const RegularFile regular(path);
    if (!regular.isOpen() || !canStartDicomFile(regular.head(kDicomFileStartBytes)))
        return nullptr;
    DcmFileFormat file;
    const QByteArray name = path.toUtf8();
    if (file.loadFile(OFFilename(name.constData()), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect).bad())
        return nullptr;
    return fromFile(file, arena);
}

std::shared_ptr<QXDicomFile> QXDicomFile::initWithBytes(QByteArrayView bytes) {
    if (!canStartDicomFile(bytes.first(std::min(bytes.size(), kDicomFileStartBytes))))
        return nullptr;
    DcmInputBufferStream stream;
    stream.setBuffer(bytes.data(), bytes.size());
    stream.setEos();
    DcmFileFormat file;
    file.transferInit();
    const OFCondition status = file.read(stream);
    file.transferEnd();
    if (status.bad())
        return nullptr;
    return fromFile(file, nullptr);
}

std::shared_ptr<QXDicomFile> QXDicomFile::fromFile(DcmFileFormat& file, SliceArena* arena) {
    DcmDataset& dataset = *file.getDataset();
    if (!dcmDataDict.isDictionaryLoaded())
        qCDebug(qxLoading, "no data dictionary loaded");
    DicomTextReader reader(dataset);
    auto record = std::make_shared<QXDicomFile>();

    const struct {
        const DcmTagKey& tag;
        QString QXDicomFile::* field;
        const char* fallback;
    } texts[] = {
        {DCM_PatientName, &QXDicomFile::_patientName, "No name"},
        {DCM_PatientID, &QXDicomFile::_patientID, "99999"},
        {DCM_PatientAge, &QXDicomFile::_patientAge, "999"},
        {DCM_PatientBirthDate, &QXDicomFile::_patientBirthDate, "2025/01/01"},
        {DCM_PatientSex, &QXDicomFile::_patientSex, "99"},
        {DCM_Modality, &QXDicomFile::_modality, "OT"},
        {DCM_InstanceNumber, &QXDicomFile::_instanceNumber, "1"},
        {DCM_SeriesInstanceUID, &QXDicomFile::_seriesInstanceUID, ""},
        {DCM_SeriesDescription, &QXDicomFile::_seriesDescription, ""},
        {DCM_SeriesNumber, &QXDicomFile::_seriesNumber, ""},
        {DCM_StudyDate, &QXDicomFile::_studyDate, ""},
    };
    for (const auto& t : texts)
        record.get()->*t.field = reader.text(t.tag).value_or(QString::fromLatin1(t.fallback));
    qCDebug(qxLoading, "Modality: %s", qPrintable(record->_modality));
    qCDebug(qxLoading, "instanceNumber: %s", qPrintable(record->_instanceNumber));

    // Without these the pixels cannot be described: such a file is not a usable image.
    const auto photometric = reader.text(DCM_PhotometricInterpretation);
    Uint16 rows = 0, columns = 0, bitsAllocated = 0, bitsStored = 0;
    if (!photometric || dataset.findAndGetUint16(DCM_Rows, rows).bad() ||
        dataset.findAndGetUint16(DCM_Columns, columns).bad() ||
        dataset.findAndGetUint16(DCM_BitsAllocated, bitsAllocated).bad() ||
        dataset.findAndGetUint16(DCM_BitsStored, bitsStored).bad())
        return nullptr;
    record->_photinterpret = *photometric;
    qCDebug(qxLoading, "Photometric: %s", qPrintable(record->_photinterpret));
    record->_width = columns;
    record->_height = rows;
    qCDebug(qxLoading, "width: %lu height: %lu", static_cast<unsigned long>(record->_width),
            static_cast<unsigned long>(record->_height));
    record->_bitsallocated = bitsAllocated;
    qCDebug(qxLoading, "bitallocated: %d", bitsAllocated);
    qCDebug(qxLoading, "bitsored: %d", bitsStored);

    const auto pixelSpacing = reader.bytes(DCM_PixelSpacing);
    qCDebug(qxLoading, "pixSpacing: %s", pixelSpacing ? pixelSpacing->constData() : "1/1");
    if (pixelSpacing) {
        const auto spacing = decimalValues(view(pixelSpacing));
        if (spacing.size() == 1 || spacing.size() == 2) {
            record->_cellSpaceY = spacingOrOne(spacing.front());
            record->_cellSpaceX = spacingOrOne(spacing.back());
        }
    }
    if (const auto between = reader.bytes(DCM_SpacingBetweenSlices)) {
        record->_cellSpaceZ = spacingOrOne(decimalValues(view(between)).front());
        record->_hasSpacingBetweenSlices = true;
    }
    if (const auto thickness = reader.bytes(DCM_SliceThickness))
        if (const auto values = decimalValues(view(thickness)); !values.empty() && values.front())
            record->_sliceThickness = usableSpacing(*values.front());
    qCDebug(qxLoading, "cellSX: %f cellSY: %f cellSZ: %f", record->_cellSpaceX, record->_cellSpaceY,
            record->_cellSpaceZ);

    // A window value that overflows a float reads as 0, like text without a number.
    const auto window = [&](const DcmTagKey& tag) {
        const auto text = reader.bytes(tag);
        const float v = text ? leadingFloat(view(text)) : 1024.0f;
        return std::isfinite(v) ? v : 0.0f;
    };
    record->setWw(window(DCM_WindowWidth));
    record->setWl(window(DCM_WindowCenter));
    {
        const auto centers = decimalValues(view(reader.bytes(DCM_WindowCenter)));
        const auto widths = decimalValues(view(reader.bytes(DCM_WindowWidth)));
        const QStringList explanations =
            reader.text(DCM_WindowCenterWidthExplanation).value_or(QString()).split(QLatin1Char('\\'));
        for (std::size_t k = 0; k < std::min(centers.size(), widths.size()); ++k)
            if (centers[k] && widths[k] && *widths[k] >= 1)
                record->_windowSettings.push_back(
                    {*centers[k], *widths[k], explanations.value(static_cast<qsizetype>(k)).trimmed()});
    }

    PixelLayout layout{columns, rows, bitsAllocated, bitsStored, false, std::nullopt};
    const auto slope = reader.bytes(DCM_RescaleSlope);
    const auto intercept = reader.bytes(DCM_RescaleIntercept);
    // An unreadable or non-finite value counts as absent, and so no rescale applies.
    if (slope && intercept) {
        const auto s = leadingFiniteFloat(view(slope));
        const auto i = leadingFiniteFloat(view(intercept));
        if (s && i)
            layout.rescale = PixelLayout::Rescale{*s, *i};
    }
    qCDebug(qxLoading, "slope: %f intercept: %f", layout.rescale ? layout.rescale->slope : 1.0f,
            layout.rescale ? layout.rescale->intercept : 0.0f);

    // The syntax the toolkit read the data set in, unless the meta header names one that the
    // toolkit does not know: it then reads the data set as it guesses (explicit little endian),
    // and only the header tells that the pixels are, say, JPEG XL.
    const E_TransferSyntax xfer = dataset.getOriginalXfer();
    std::string_view uid = DcmXfer(xfer).getXferID();
    OFString declared;
    const bool declaresUnknown = file.getMetaInfo()->findAndGetOFString(DCM_TransferSyntaxUID, declared).good() &&
                                 !declared.empty() && DcmXfer(declared.c_str()).getXfer() == EXS_Unknown;
    if (declaresUnknown)
        uid = std::string_view(declared.c_str(), declared.length());
    const TransferSyntaxNames names = transferSyntaxNames(uid);
    record->_xfer = fromAscii(uid);
    record->_xferName = fromAscii(names.name);
    record->_xfer2 = fromAscii(names.xfer2);
    record->_xferKeyword = fromAscii(names.keyword);
    qCDebug(qxLoading, "xferID: %s name: %s keyword: %s", qPrintable(record->_xfer), qPrintable(record->_xferName),
            qPrintable(record->_xferKeyword));

    record->_imagePositionPatient = decimalVector<3>(reader.bytes(DCM_ImagePositionPatient));
    record->_imageOrientationPatient = decimalVector<6>(reader.bytes(DCM_ImageOrientationPatient));

    Uint16 pixelRepresentation = 0;
    dataset.findAndGetUint16(DCM_PixelRepresentation, pixelRepresentation);
    layout.isSigned = pixelRepresentation == 1;
    if (declaresUnknown || !ensureDecodersRegistered(xfer)) {
        record->_pixelProblem = QStringLiteral("%1 is not supported").arg(record->_xferName);
        return record;
    }
    DecodedFrame frame = decodeFirstFrame(dataset, layout, arena, record->instanceNumberValue());
    record->_data = std::move(frame.data);
    record->_pixelProblem = std::move(frame.problem);
    // What is shown is the decoded image: a JPEG 2000 colour transform's YBR name would make
    // its RGB pixels read as grey.
    if (record->_data)
        record->_photinterpret = std::move(frame.colorModel);
    return record;
}

long long QXDicomFile::instanceNumberValue() const {
    bool ok = false;
    const long long n = _instanceNumber.trimmed().toLongLong(&ok);
    return ok ? n : 1;
}
