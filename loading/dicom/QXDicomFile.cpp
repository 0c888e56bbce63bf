/*
 * Builds QXDicomFile records from a DICOM file on disk or in memory. Both entry points load a
 * DcmFileFormat and hand it to fromFile. fromFile finds the frame count, reads frame 0's header
 * through readHeader and places it with readPlacement, adding placeClassicFrame for classic
 * multi-frame files. It checks the pixel data through PixelFrames before anything per frame is
 * made, then rereads and decodes every later frame with its own window and rescale. A failure in
 * any frame collapses the result to the first record alone, without data and with pixelProblem
 * set.
 */
#include "loading/dicom/QXDicomFile.h"

#include "kit/core/Log.h"
#include "loading/DecimalText.h"
#include "loading/dicom/DecoderRegistry.h"
#include "loading/dicom/DicomFileLoad.h"
#include "loading/dicom/DicomFileStart.h"
#include "loading/dicom/DicomPixelDecoder.h"
#include "loading/dicom/DicomTextReader.h"
#include "loading/dicom/FunctionalGroups.h"
#include "loading/series/SliceSteps.h"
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

// Used only for text that is ASCII by definition, such as UIDs and the transfer syntax names,
// which Latin-1 keeps unchanged.
QString fromAscii(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// An absent value gives an empty view, so callers can parse without a separate branch.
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
    // Exactly N values, each parsed, are required: three numbers where six are needed, or one
    // unreadable component, drop the whole vector rather than padding it.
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

std::vector<std::shared_ptr<QXDicomFile>> QXDicomFile::readFrames(const QString& path, SliceArena* arena,
                                                                 QString* unopened) {
    // Values longer than the read length stay in the file until first used: the pixel
    // data are read once, straight into the decoder.
    DcmFileFormat file;
    // 4096 bytes is the read length above which values stay in the file. A failed load gives no
    // records.
    if (!loadDicomFile(path, file, 4096, unopened))
        return {};
    return fromFile(file, arena);
}

std::vector<std::shared_ptr<QXDicomFile>> QXDicomFile::framesWithBytes(QByteArrayView bytes) {
    // The start check sees at most kDicomFileStartBytes bytes, and a shorter buffer is passed
    // whole. Bytes that fail it give no records without the toolkit parsing anything.
    if (!canStartDicomFile(bytes.first(std::min(bytes.size(), kDicomFileStartBytes))))
        return {};
    DcmInputBufferStream stream;
    stream.setBuffer(bytes.data(), bytes.size());
    // setEos marks the buffer as the whole stream, so read parses to its end rather than waiting
    // for more input. transferInit and transferEnd bracket the read.
    stream.setEos();
    DcmFileFormat file;
    file.transferInit();
    const OFCondition status = file.read(stream);
    file.transferEnd();
    if (status.bad())
        return {};
    // There is no arena here: only a single-frame file loaded from a path is decoded into one.
    return fromFile(file, nullptr);
}

std::shared_ptr<QXDicomFile> QXDicomFile::initWithDCMFile3(const QString& path, SliceArena* arena, QString* unopened) {
    auto frames = readFrames(path, arena, unopened);
    // Any frames after the first are dropped.
    return frames.empty() ? nullptr : std::move(frames.front());
}

std::shared_ptr<QXDicomFile> QXDicomFile::initWithBytes(QByteArrayView bytes) {
    auto frames = framesWithBytes(bytes);
    return frames.empty() ? nullptr : std::move(frames.front());
}

std::shared_ptr<QXDicomFile> QXDicomFile::readHeader(DcmFileFormat& file, DcmItem& voi, PixelLayout& layout) {
    DcmDataset& dataset = *file.getDataset();
    DicomTextReader reader(dataset);
    auto record = std::make_shared<QXDicomFile>();

    // Each row pairs a tag with the member it fills and with the text used when the attribute is
    // absent or empty. Text that is present is kept as read.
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
    // Any one of these missing makes readHeader return null, which fromFile turns into no records.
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

    // A window value that overflows a float reads as 0, like text without a number.
    DicomTextReader windows(voi);
    // An absent attribute gives 1024, the members' initial value, so a file without a window keeps
    // that window.
    const auto window = [&](const DcmTagKey& tag) {
        const auto text = windows.bytes(tag);
        const float v = text ? leadingFloat(view(text)) : 1024.0f;
        return std::isfinite(v) ? v : 0.0f;
    };
    record->setWw(window(DCM_WindowWidth));
    record->setWl(window(DCM_WindowCenter));
    {
        // Centres and widths pair up by index only as far as the shorter list reaches: two centres
        // with one width keep just the first pair. Explanations are split on backslashes and
        // matched by the same index, and value() gives an empty string where they run out.
        const auto centers = decimalValues(view(windows.bytes(DCM_WindowCenter)));
        const auto widths = decimalValues(view(windows.bytes(DCM_WindowWidth)));
        const QStringList explanations =
            windows.text(DCM_WindowCenterWidthExplanation).value_or(QString()).split(QLatin1Char('\\'));
        for (std::size_t k = 0; k < std::min(centers.size(), widths.size()); ++k)
            if (centers[k] && widths[k] && *widths[k] >= 1)
                record->_windowSettings.push_back(
                    {*centers[k], *widths[k], explanations.value(static_cast<qsizetype>(k)).trimmed()});
    }

    // The syntax the toolkit read the data set in, unless the meta header names one that the
    // toolkit does not know: it then reads the data set as it guesses (explicit little endian),
    // and only the header tells that the pixels are, say, JPEG XL.
    const E_TransferSyntax xfer = dataset.getOriginalXfer();
    // uid first views the toolkit's name for the syntax it used. declared, a local of this
    // function, stays alive for as long as uid may view it below.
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
    // The HTJ2K decoder is registered only for an unknown declared syntax; otherwise the decoders
    // for the syntax actually read are registered. If either fails, the record gets a pixelProblem
    // naming the syntax, and fromFile returns that record before any pixels are read.
    const bool htj2k = declaresUnknown && ensureHtj2kDecoderRegistered(uid);
    if (declaresUnknown ? !htj2k : !ensureDecodersRegistered(xfer))
        record->_pixelProblem = QStringLiteral("%1 is not supported").arg(record->_xferName);

    Uint16 pixelRepresentation = 0;
    dataset.findAndGetUint16(DCM_PixelRepresentation, pixelRepresentation);
    // An absent PixelRepresentation reads as 0, unsigned samples. The last field carries the
    // syntax name only on the HTJ2K path and is empty otherwise.
    layout = PixelLayout{columns, rows, bitsAllocated, bitsStored, pixelRepresentation == 1, std::nullopt,
                         htj2k ? record->_xferName : QString()};
    return record;
}

void QXDicomFile::readPlacement(DcmItem& measures, DcmItem& position, DcmItem& orientation) {
    const DicomTextReader reader(measures);
    const auto pixelSpacing = reader.bytes(DCM_PixelSpacing);
    qCDebug(qxLoading, "pixSpacing: %s", pixelSpacing ? pixelSpacing->constData() : "1/1");
    if (pixelSpacing) {
        const auto spacing = decimalValues(view(pixelSpacing));
        // One value fills both axes. Two values are the row spacing then the column spacing, so
        // front goes to Y and back to X. Any other count leaves both at 1 mm.
        if (spacing.size() == 1 || spacing.size() == 2) {
            _cellSpaceY = spacingOrOne(spacing.front());
            _cellSpaceX = spacingOrOne(spacing.back());
        }
    }
    if (const auto between = reader.bytes(DCM_SpacingBetweenSlices)) {
        _cellSpaceZ = spacingOrOne(decimalValues(view(between)).front());
        // The flag is set even when the value was unusable and became 1 mm, so placeClassicFrame
        // then steps by 1 mm and does not try SliceThickness.
        _hasSpacingBetweenSlices = true;
    }
    if (const auto thickness = reader.bytes(DCM_SliceThickness))
        if (const auto values = decimalValues(view(thickness)); !values.empty() && values.front())
            _sliceThickness = usableSpacing(*values.front());
    qCDebug(qxLoading, "cellSX: %f cellSY: %f cellSZ: %f", _cellSpaceX, _cellSpaceY, _cellSpaceZ);
    // Position and orientation may lie in different macro items, so each is read through its own
    // reader.
    _imagePositionPatient = decimalVector<3>(DicomTextReader(position).bytes(DCM_ImagePositionPatient));
    _imageOrientationPatient = decimalVector<6>(DicomTextReader(orientation).bytes(DCM_ImageOrientationPatient));
}

std::vector<std::shared_ptr<QXDicomFile>> QXDicomFile::fromFile(DcmFileFormat& file, SliceArena* arena) {
    DcmDataset& dataset = *file.getDataset();
    if (!dcmDataDict.isDictionaryLoaded())
        qCDebug(qxLoading, "no data dictionary loaded");
    const FunctionalGroups groups(dataset);
    Sint32 declaredFrames = 1;
    dataset.findAndGetSint32(DCM_NumberOfFrames, declaredFrames);
    // An absent, zero or negative NumberOfFrames gives a count of 1; for example, -3 becomes 1.
    const auto count = static_cast<std::uint32_t>(std::max<Sint32>(declaredFrames, 1));

    PixelLayout layout;
    // Frame 0's VOI item supplies the first record's window. layout is filled here and read by
    // PixelFrames below.
    auto first = readHeader(file, groups.item(0, DCM_FrameVOILUTSequence), layout);
    if (!first)
        return {};
    const auto place = [&](QXDicomFile& record, std::uint32_t k) {
        record.readPlacement(groups.item(k, DCM_PixelMeasuresSequence), groups.item(k, DCM_PlanePositionSequence),
                             groups.item(k, DCM_PlaneOrientationSequence));
        // Enhanced files give each frame its own position through the functional groups, so only
        // classic multi-frame files are stepped along the normal.
        if (!groups.enhanced() && count > 1)
            record.placeClassicFrame(k, count);
    };
    // Placement comes before the syntax check returns, so a record returned with a problem still
    // carries its geometry.
    place(*first, 0);
    if (!first->_pixelProblem.isEmpty())
        return {first};
    // The frame count is checked against the pixel data before anything is made per frame.
    PixelFrames frames(dataset, layout, count);
    if (!frames.usable()) {
        first->_pixelProblem = frames.problem();
        return {first};
    }

    std::vector<std::shared_ptr<QXDicomFile>> records;
    for (std::uint32_t k = 0; k < count; ++k) {
        // Frame 0 reuses the record already read. Each later frame rereads the header so it gets
        // the window from its own VOI item, and layout is rewritten from the same data set.
        auto record = first;
        if (k > 0) {
            record = readHeader(file, groups.item(k, DCM_FrameVOILUTSequence), layout);
            place(*record, k);
        }
        // The rescale is read per frame. A rescale problem skips decoding, so _data stays empty
        // and the branch below reports that problem instead of the frames' own.
        const RescaleReading rescale = readRescale(groups.item(k, DCM_PixelValueTransformationSequence));
        // A frame with its own slot in the arena would take the slot of its file's instance number.
        if (rescale.problem.isEmpty())
            record->_data = frames.decode(k, rescale.rescale, count == 1 ? arena : nullptr, record->instanceNumberValue());
        // A failing frame drops every record gathered so far and returns only the first. With
        // several frames the message names the frame, as in "frame 3 of 10: …".
        if (!record->_data) {
            const QString problem = rescale.problem.isEmpty() ? frames.problem() : rescale.problem;
            first->_pixelProblem = count == 1 ? problem
                                              : QStringLiteral("frame %1 of %2: %3").arg(k + 1).arg(count).arg(problem);
            // The first record may already hold decoded pixels when a later frame fails, so they
            // are cleared here.
            first->_data = nullptr;
            return {first};
        }
        // What is shown is the decoded image: a JPEG 2000 colour transform's YBR name would make
        // its RGB pixels read as grey.
        record->_photinterpret = frames.colorModel();
        records.push_back(std::move(record));
    }
    return records;
}

QXDicomFile::RescaleReading QXDicomFile::readRescale(DcmItem& transformation) {
    const DicomTextReader reader(transformation);
    const auto slope = reader.bytes(DCM_RescaleSlope);
    const auto intercept = reader.bytes(DCM_RescaleIntercept);
    // The two come together or not at all; one alone is left out as before.
    if (!slope || !intercept)
        return {};
    // leadingFiniteFloat answers nullopt for text that is not a finite number. Each such failure
    // quotes the trimmed value it could not read.
    const auto s = leadingFiniteFloat(view(slope));
    const auto i = leadingFiniteFloat(view(intercept));
    const auto quoted = [](const std::optional<QByteArray>& text) {
        return QStringLiteral("\"%1\"").arg(QString::fromLatin1(text->trimmed()));
    };
    if (!s)
        return {std::nullopt, QStringLiteral("its RescaleSlope %1 is not a finite number").arg(quoted(slope))};
    if (!i)
        return {std::nullopt, QStringLiteral("its RescaleIntercept %1 is not a finite number").arg(quoted(intercept))};
    // A slope of 0 maps every stored value to the intercept: an intercept of -1024 would make the
    // whole frame -1024.
    if (*s == 0)
        return {std::nullopt, QStringLiteral("its RescaleSlope is 0, which would make every voxel %1").arg(double(*i))};
    qCDebug(qxLoading, "slope: %f intercept: %f", double(*s), double(*i));
    return {PixelLayout::Rescale{*s, *i}, {}};
}

void QXDicomFile::placeClassicFrame(std::uint32_t k, std::uint32_t count) {
    // Classic frames share the file's one position: frame k lies k steps further along the
    // normal, a step being SpacingBetweenSlices, else SliceThickness, else 1 mm.
    float step = _cellSpaceZ;
    // With SpacingBetweenSlices the step is _cellSpaceZ as read. Otherwise the step is guessed,
    // and readingNotice records the guess.
    if (!_hasSpacingBetweenSlices) {
        step = _sliceThickness.value_or(1.0f);
        _readingNotice = _sliceThickness
                             ? QStringLiteral("its %1 frames are stacked at their SliceThickness, %2 mm, as it gives no "
                                              "SpacingBetweenSlices.")
                                   .arg(count)
                                   .arg(step)
                             : QStringLiteral("its %1 frames are stacked 1 mm apart, as it gives neither "
                                              "SpacingBetweenSlices nor SliceThickness.")
                                   .arg(count);
    }
    const std::optional<Vector3> normal = _imageOrientationPatient ? sliceNormal(*_imageOrientationPatient) : std::nullopt;
    // Without a position, or without a normal derived from the orientation, the frame stays where
    // it is, although the notice above is still set.
    if (!_imagePositionPatient || !normal)
        return;
    // For example, frame 3 with a step of 2.5 mm and normal (0, 0, 1) moves 7.5 mm along z, while
    // frame 0 keeps the file's position.
    for (std::size_t i = 0; i < 3; ++i)
        (*_imagePositionPatient)[i] += static_cast<double>(k) * step * (*normal)[i];
}

long long QXDicomFile::instanceNumberValue() const {
    bool ok = false;
    // Trimming lets padded text such as " 12" parse as 12.
    const long long n = _instanceNumber.trimmed().toLongLong(&ok);
    return ok ? n : 1;
}
