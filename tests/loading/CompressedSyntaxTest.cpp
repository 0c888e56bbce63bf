// The JPEG processes and RLE as the reader decodes them, against the same pixels uncompressed;
// and what it says of a stream it cannot decode or a syntax it does not know.
#include "loading/dicom/QXDicomFile.h"

#include "DicomFixture.h"
#include "J2KFixture.h"
#include "../support/PydicomFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::vector<std::int16_t> decodedSamples(const QXDicomFile& record) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(record.data()->size() / 2));
    std::memcpy(out.data(), record.data()->constData(), out.size() * 2);
    return out;
}

struct CodecLayout {
    int bitsAllocated;
    int bitsStored;
    bool isSigned;
};

std::vector<fixture::Attribute> codecImage(const CodecLayout& l) {
    return fixture::image(37, 23, {{DCM_BitsAllocated, std::to_string(l.bitsAllocated)},
                                   {DCM_BitsStored, std::to_string(l.bitsStored)},
                                   {DCM_HighBit, std::to_string(l.bitsStored - 1)},
                                   {DCM_PixelRepresentation, l.isSigned ? "1" : "0"}});
}

// The stored words or bytes of `values`: each kept to BitsStored bits, signed ones sign-extended
// through the allocated bits as writers store them.
QByteArray storedSamples(const CodecLayout& l, const std::vector<int>& values) {
    const int bits = l.bitsStored;
    const auto word = [&](int v) {
        const unsigned low = static_cast<unsigned>(v) & ((1u << bits) - 1u);
        const bool negative = l.isSigned && (low >> (bits - 1)) != 0;
        return negative ? low | ~((1u << bits) - 1u) : low;
    };
    std::vector<std::uint16_t> words;
    std::vector<std::uint8_t> bytes;
    for (const int v : values) {
        words.push_back(static_cast<std::uint16_t>(word(v)));
        bytes.push_back(static_cast<std::uint8_t>(word(v)));
    }
    return l.bitsAllocated == 16 ? fixture::words(words) : fixture::bytes(bytes);
}

// Every value of the stored range in no order a predictor likes, the extremes included: the
// worst case for a lossless coder and for the sign of the samples.
std::vector<int> noisePattern(const CodecLayout& l) {
    const int lowest = l.isSigned ? -(1 << (l.bitsStored - 1)) : 0;
    const int span = 1 << l.bitsStored;
    std::vector<int> v(37 * 23);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = lowest + static_cast<int>((i * 2654435761u) % static_cast<unsigned>(span));
    v[0] = lowest;
    v[1] = lowest + span - 1;
    return v;
}

// A smooth picture over most of the range, like a scan: what a lossy coder is made for.
std::vector<int> smoothPattern(const CodecLayout& l) {
    const int span = 1 << l.bitsStored;
    std::vector<int> v(37 * 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            v[static_cast<std::size_t>(y * 37 + x)] = span / 16 + (span * 3 / 4) * (x + y) / (37 + 23);
    return v;
}

class CompressedSyntax : public ::testing::Test {
protected:
    std::shared_ptr<QXDicomFile> read(const CodecLayout& l, const std::vector<int>& values, E_TransferSyntax xfer) {
        const QString path = dir.filePath(QStringLiteral("f%1.dcm").arg(++count));
        EXPECT_TRUE(fixture::write(path, codecImage(l), storedSamples(l, values), xfer));
        return QXDicomFile::initWithDCMFile3(path);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    int count = 0;
};

TEST_F(CompressedSyntax, LosslessCodecsGiveTheUncompressedVoxels) {
    const struct {
        E_TransferSyntax xfer;
        const char* xfer2;
        CodecLayout layout;
    } cases[] = {
        {EXS_JPEGProcess14SV1, "JPEGLosslessSV1", {8, 8, false}},
        {EXS_JPEGProcess14SV1, "JPEGLosslessSV1", {16, 12, false}},
        {EXS_JPEGProcess14SV1, "JPEGLosslessSV1", {16, 12, true}},
        {EXS_JPEGProcess14SV1, "JPEGLosslessSV1", {16, 16, false}},
        {EXS_JPEGProcess14SV1, "JPEGLosslessSV1", {16, 16, true}},
        {EXS_JPEGProcess14, "JPEGLossless", {8, 8, false}},
        {EXS_JPEGProcess14, "JPEGLossless", {16, 12, true}},
        {EXS_JPEGProcess14, "JPEGLossless", {16, 16, true}},
        {EXS_RLELossless, "RLELossless", {8, 8, false}},
        {EXS_RLELossless, "RLELossless", {8, 8, true}},
        {EXS_RLELossless, "RLELossless", {16, 12, false}},
        {EXS_RLELossless, "RLELossless", {16, 12, true}},
        {EXS_RLELossless, "RLELossless", {16, 16, true}},
        {EXS_JPEGLSLossless, "JPEG-LS(Lossless)", {8, 8, false}},
        {EXS_JPEGLSLossless, "JPEG-LS(Lossless)", {16, 12, true}},
        {EXS_JPEGLSLossless, "JPEG-LS(Lossless)", {16, 16, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xfer2) + " " + std::to_string(c.layout.bitsStored) +
                     (c.layout.isSigned ? " signed" : " unsigned"));
        const auto values = noisePattern(c.layout);
        const auto plain = read(c.layout, values, EXS_LittleEndianExplicit);
        const auto compressed = read(c.layout, values, c.xfer);
        ASSERT_TRUE(plain && plain->data());
        ASSERT_TRUE(compressed);
        EXPECT_EQ(compressed->xfer2(), QLatin1String(c.xfer2));
        ASSERT_TRUE(compressed->data()) << compressed->pixelProblem().toStdString();
        EXPECT_EQ(*compressed->data(), *plain->data());
        // The extremes, as the uncompressed path gives them: 16-bit unsigned saturates.
        EXPECT_EQ(decodedSamples(*compressed).front(), std::clamp(values.front(), -32768, 32767));
        EXPECT_EQ(decodedSamples(*compressed)[1], std::clamp(values[1], -32768, 32767));
    }
}

// dcmcjpeg's default quality (90) quantises the DCT coefficients of a smooth picture by a few
// steps of the 8- or 12-bit scale; allowing 2% of the stored range at any voxel catches a
// wrong sign, bit depth or byte order (errors of half the range or more) without depending
// on how the encoder rounds.
TEST_F(CompressedSyntax, LossyProcessesStayWithinTheirLoss) {
    const struct {
        E_TransferSyntax xfer;
        const char* xfer2;
        CodecLayout layout;
    } cases[] = {
        {EXS_JPEGProcess1, "JPEGBaseline", {8, 8, false}},
        {EXS_JPEGProcess2_4, "JPEGExtended", {8, 8, false}},
        {EXS_JPEGProcess2_4, "JPEGExtended", {16, 12, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xfer2) + " " + std::to_string(c.layout.bitsStored));
        const auto values = smoothPattern(c.layout);
        const auto compressed = read(c.layout, values, c.xfer);
        ASSERT_TRUE(compressed);
        EXPECT_EQ(compressed->xfer2(), QLatin1String(c.xfer2));
        ASSERT_TRUE(compressed->data()) << compressed->pixelProblem().toStdString();
        const auto out = decodedSamples(*compressed);
        ASSERT_EQ(out.size(), values.size());
        const int tolerance = (1 << c.layout.bitsStored) / 50;
        int worst = 0;
        for (std::size_t i = 0; i < out.size(); ++i)
            worst = std::max(worst, std::abs(out[i] - values[i]));
        EXPECT_LE(worst, tolerance);
    }
}

// pydicom's files, written by other programs: against their uncompressed twin where pydicom
// ships one, else against what DCMTK's own command-line decoder writes uncompressed.
TEST_F(CompressedSyntax, PydicomFilesMatchTheirUncompressedForm) {
    const struct {
        const char* file;
        const char* twin;        // pydicom's uncompressed twin, or
        const char* decompress;  // the DCMTK tool that writes one
    } cases[] = {
        {"MR_small_RLE.dcm", "MR_small.dcm", nullptr},              // 16-bit signed
        {"SC_rgb_rle.dcm", nullptr, "dcmdrle"},                     // 8-bit RGB by planes
        {"JPGExtended.dcm", nullptr, "dcmdjpeg"},                   // 12-bit, process 2+4
        {"SC_rgb_jpeg_dcmtk.dcm", nullptr, "dcmdjpeg"},             // YBR_FULL baseline: RGB
        {"SC_rgb_small_odd_jpeg.dcm", nullptr, "dcmdjpeg"},         // 3 x 3, odd sizes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString reference = c.twin ? pydicomFile(c.twin) : path(c.file);
        if (!c.twin) {
            ASSERT_EQ(QProcess::execute(QString::fromLatin1(c.decompress), {pydicomFile(c.file), reference}), 0);
        }
        const auto expected = QXDicomFile::initWithDCMFile3(reference);
        const auto record = QXDicomFile::initWithDCMFile3(pydicomFile(c.file));
        ASSERT_TRUE(expected && expected->data());
        ASSERT_TRUE(record);
        ASSERT_TRUE(record->data()) << record->pixelProblem().toStdString();
        EXPECT_EQ(record->photinterpret(), expected->photinterpret());
        EXPECT_EQ(*record->data(), *expected->data());
    }
}

// The last fragment loses its second half, as a copy broken off does.
bool truncateLastFragment(const QString& file) {
    DcmFileFormat format;
    const QByteArray name = file.toUtf8();
    if (format.loadFile(name.constData()).bad() || format.loadAllDataIntoMemory().bad())
        return false;
    DcmDataset& dataset = *format.getDataset();
    const E_TransferSyntax xfer = dataset.getOriginalXfer();
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() ||
        static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(xfer, nullptr, sequence).bad() ||
        sequence->card() < 2)
        return false;
    DcmPixelItem* last = nullptr;
    Uint8* bytes = nullptr;
    if (sequence->getItem(last, sequence->card() - 1).bad() || last->getUint8Array(bytes).bad())
        return false;
    const Uint32 half = (last->getLength() / 2) & ~1u;
    const std::vector<Uint8> kept(bytes, bytes + half);
    return last->putUint8Array(kept.data(), half).good() && format.saveFile(name.constData(), xfer).good();
}

// RLE streams broken off are refused too: the toolkit's decoder fills what they lack with
// zeros and reports success.
TEST_F(CompressedSyntax, DamagedStreamsAreRefusedWithTheDecodersReason) {
    const struct {
        E_TransferSyntax xfer;
        CodecLayout layout;
        const char* pydicom;  // a file pydicom ships, damaged instead of one written here
    } cases[] = {
        {EXS_JPEGProcess14SV1, {16, 16, true}, nullptr},
        {EXS_JPEGProcess14, {8, 8, false}, nullptr},
        {EXS_JPEGProcess1, {8, 8, false}, nullptr},
        {EXS_JPEGProcess2_4, {16, 12, false}, nullptr},
        {EXS_RLELossless, {8, 8, false}, nullptr},
        {EXS_RLELossless, {16, 12, true}, nullptr},
        {EXS_RLELossless, {16, 16, true}, "MR_small_RLE.dcm"},
        {EXS_RLELossless, {8, 8, false}, "SC_rgb_rle.dcm"},
        {EXS_JPEGLSLossless, {16, 16, true}, nullptr},
        {EXS_JPEGLSLossless, {8, 8, false}, nullptr},
        {EXS_JPEGLSLossless, {16, 16, true}, "MR_small_jpeg_ls_lossless.dcm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pydicom ? c.pydicom : DcmXfer(c.xfer).getXferName());
        const QString file = dir.filePath(QStringLiteral("damaged%1.dcm").arg(++count));
        if (c.pydicom)
            ASSERT_TRUE(QFile::copy(pydicomFile(c.pydicom), file));
        else
            ASSERT_TRUE(
                fixture::write(file, codecImage(c.layout), storedSamples(c.layout, noisePattern(c.layout)), c.xfer));
        ASSERT_TRUE(truncateLastFragment(file));
        const auto record = QXDicomFile::initWithDCMFile3(file);
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->data());
        EXPECT_TRUE(record->pixelProblem().startsWith(
            QStringLiteral("its %1 pixel data could not be decoded: ").arg(QLatin1String(DcmXfer(c.xfer).getXferName()))))
            << record->pixelProblem().toStdString();
    }
}

TEST_F(CompressedSyntax, SyntaxesWithoutADecoderAreRefusedByName) {
    const struct {
        const char* uid;
        const char* problem;
    } cases[] = {
        // Newer than the toolkit, which reads the data set as it guesses.
        {"1.2.840.10008.1.2.4.110", "JPEG XL Lossless is not supported"},
        {"1.2.840.10008.1.2.4.112", "JPEG XL is not supported"},
        {"1.2.840.10008.1.2.4.111", "JPEG XL JPEG Recompression is not supported"},
        // Known to the toolkit, without a decoder.
        {"1.2.840.10008.1.2.4.100", "MPEG2 Main Profile @ Main Level is not supported"},
        {"1.2.840.10008.1.2.4.102", "MPEG-4 AVC/H.264 High Profile / Level 4.1 is not supported"},
        {"1.2.840.10008.1.2.4.53", "JPEG Spectral Selection, Non-hierarchical, Process 6+8 is not supported"},
    };
    const CodecLayout layout{16, 16, false};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uid);
        const QString file = dir.filePath(QStringLiteral("other%1.dcm").arg(++count));
        ASSERT_TRUE(fixture::write(file, codecImage(layout), storedSamples(layout, noisePattern(layout)), EXS_RLELossless));
        ASSERT_TRUE(fixture::declareSyntax(file, c.uid));
        const auto record = QXDicomFile::initWithDCMFile3(file);
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->data());
        EXPECT_EQ(record->xfer(), QLatin1String(c.uid));
        EXPECT_EQ(record->pixelProblem(), QLatin1String(c.problem));
    }
}

// JPEG 2000, classic and High-Throughput, through the reader with each library: the codec's
// JPEG 2000 syntaxes and the High-Throughput ones that DCMTK 3.6.7 reads as explicit little
// endian, named by the meta header.
class Jpeg2000Syntaxes : public CompressedSyntax, public ::testing::WithParamInterface<J2KLibrary> {
protected:
    const j2k::LibraryInUse library{GetParam()};

    // The file of `values` in `layout`, its one frame written by `encoder` ("openjpeg", "grok",
    // "grok-ht" or "gdcm") and declared in `uid`.
    std::shared_ptr<QXDicomFile> readEncoded(const CodecLayout& l, const std::vector<int>& values, const char* encoder,
                                             const char* uid) {
        const QString file = path(QStringLiteral("j%1.dcm").arg(++count).toLatin1().constData());
        const std::string_view name = encoder;
        if (name == "gdcm") {
            const QString plain = path(QStringLiteral("plain%1.dcm").arg(count).toLatin1().constData());
            EXPECT_TRUE(fixture::write(plain, codecImage(l), storedSamples(l, values)));
            EXPECT_EQ(QProcess::execute(QStringLiteral("gdcmconv"), {QStringLiteral("--j2k"), plain, file}), 0);
        } else {
            const j2k::Image image{37, 23, 1, l.bitsStored, l.isSigned, values};
            const auto stream = name == "openjpeg" ? j2k::encode(image) : j2k::encodeWithGrok(image, name == "grok-ht");
            EXPECT_TRUE(j2k::write(file, codecImage(l), stream));
        }
        if (std::string_view(uid) != UID_JPEG2000LosslessOnlyTransferSyntax) {
            EXPECT_TRUE(fixture::declareSyntax(file, uid));
        }
        return QXDicomFile::initWithDCMFile3(file);
    }
};

INSTANTIATE_TEST_SUITE_P(Libraries, Jpeg2000Syntaxes, ::testing::ValuesIn(j2k::kLibraries), j2k::libraryName);

constexpr const char* kHtj2kLossless = "1.2.840.10008.1.2.4.201";

// Lossless streams of every encoder at hand give the very voxels of the uncompressed file.
TEST_P(Jpeg2000Syntaxes, LosslessStreamsOfEveryEncoderGiveTheUncompressedVoxels) {
    const struct {
        const char* encoder;
        const char* uid;
    } streams[] = {
        {"openjpeg", UID_JPEG2000LosslessOnlyTransferSyntax},
        {"grok", UID_JPEG2000LosslessOnlyTransferSyntax},
        {"gdcm", UID_JPEG2000LosslessOnlyTransferSyntax},
        {"grok-ht", kHtj2kLossless},
        {"grok-ht", "1.2.840.10008.1.2.4.202"},
        {"grok-ht", "1.2.840.10008.1.2.4.203"},
    };
    const CodecLayout layouts[] = {{8, 8, false}, {16, 12, false}, {16, 12, true}, {16, 16, true}};
    for (const auto& l : layouts)
        for (const auto& c : streams) {
            SCOPED_TRACE(std::string(c.encoder) + " " + c.uid + " " + std::to_string(l.bitsStored) +
                         (l.isSigned ? " signed" : " unsigned"));
            const auto values = noisePattern(l);
            const auto plain = read(l, values, EXS_LittleEndianExplicit);
            const auto record = readEncoded(l, values, c.encoder, c.uid);
            ASSERT_TRUE(plain && plain->data());
            ASSERT_TRUE(record);
            EXPECT_EQ(record->xfer(), QLatin1String(c.uid));
            ASSERT_TRUE(record->data()) << record->pixelProblem().toStdString();
            EXPECT_EQ(*record->data(), *plain->data());
        }
}

TEST_P(Jpeg2000Syntaxes, HighThroughputMultiFrameFilesGiveEachFrame) {
    const CodecLayout l{16, 12, true};
    const std::vector<int> first = noisePattern(l);
    const std::vector<std::vector<int>> frames{first, {first.rbegin(), first.rend()}};
    std::vector<std::vector<std::uint8_t>> streams;
    for (const auto& values : frames)
        streams.push_back(j2k::encodeWithGrok({37, 23, 1, l.bitsStored, l.isSigned, values}, true));
    const QString file = path("multi.dcm");
    auto attributes = codecImage(l);
    attributes.push_back({DCM_NumberOfFrames, "2"});
    ASSERT_TRUE(j2k::writeFrames(file, attributes, streams));
    ASSERT_TRUE(fixture::declareSyntax(file, kHtj2kLossless));
    const auto records = QXDicomFile::readFrames(file);
    ASSERT_EQ(records.size(), 2u);
    for (std::size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(k);
        const auto plain = read(l, frames[k], EXS_LittleEndianExplicit);
        ASSERT_TRUE(records[k]->data()) << records[k]->pixelProblem().toStdString();
        EXPECT_EQ(*records[k]->data(), *plain->data());
    }
}

// A High-Throughput stream broken off, and pixel data that are no JPEG 2000 at all under a
// High-Throughput syntax, are refused with the syntax's name.
TEST_P(Jpeg2000Syntaxes, DamagedHighThroughputStreamsAreRefusedByName) {
    const CodecLayout l{16, 16, true};
    const QString broken = path("broken.dcm");
    const j2k::Image image{37, 23, 1, l.bitsStored, l.isSigned, noisePattern(l)};
    ASSERT_TRUE(j2k::write(broken, codecImage(l), j2k::encodeWithGrok(image, true)));
    ASSERT_TRUE(truncateLastFragment(broken));
    ASSERT_TRUE(fixture::declareSyntax(broken, kHtj2kLossless));
    const QString rle = path("rle.dcm");
    ASSERT_TRUE(fixture::write(rle, codecImage(l), storedSamples(l, noisePattern(l)), EXS_RLELossless));
    ASSERT_TRUE(fixture::declareSyntax(rle, kHtj2kLossless));
    for (const QString& file : {broken, rle}) {
        SCOPED_TRACE(file.toStdString());
        const auto record = QXDicomFile::initWithDCMFile3(file);
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->data());
        EXPECT_TRUE(record->pixelProblem().startsWith(
            QStringLiteral("its High-Throughput JPEG 2000 (Lossless Only) pixel data could not be decoded: ")))
            << record->pixelProblem().toStdString();
    }
}

}  // namespace
