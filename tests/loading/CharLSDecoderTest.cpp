// The JPEG-LS decoder on CharLS 2 against streams other programs wrote (DCMTK's dcmcjpls,
// GDCM's gdcmconv, pydicom's test file): the samples of the uncompressed source for lossless
// streams, within NEAR for near-lossless ones; and its checks of a stream's header against
// the data set.
#include "loading/dicom/DecoderRegistry.h"
#include "loading/jpegls/CharLSFrame.h"

#include "DicomFixture.h"
#include "../support/PydicomFiles.h"

#include <charls/charls.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every image here is 37 columns by 23 rows, 851 pixels per sample per frame.
constexpr int kColumns = 37;
constexpr int kRows = 23;

// One test image's pixel layout; planar is the PlanarConfiguration written for three-sample images
// and frames the frame count.
struct JlsLayout {
    int bitsAllocated;
    int bitsStored;
    bool isSigned;
    int samplesPerPixel;
    int planar;
    int frames;
};

std::vector<fixture::Attribute> jlsImage(const JlsLayout& l) {
    // HighBit is always BitsStored - 1, e.g. 12 stored bits give high bit 11.
    std::vector<fixture::Attribute> changes{{DCM_BitsAllocated, std::to_string(l.bitsAllocated)},
                                            {DCM_BitsStored, std::to_string(l.bitsStored)},
                                            {DCM_HighBit, std::to_string(l.bitsStored - 1)},
                                            {DCM_PixelRepresentation, l.isSigned ? "1" : "0"},
                                            {DCM_SamplesPerPixel, std::to_string(l.samplesPerPixel)},
                                            {DCM_NumberOfFrames, std::to_string(l.frames)}};
    // PhotometricInterpretation and PlanarConfiguration are added only for three samples;
    // single-sample images keep what fixture::image sets.
    if (l.samplesPerPixel == 3) {
        changes.push_back({DCM_PhotometricInterpretation, "RGB"});
        changes.push_back({DCM_PlanarConfiguration, std::to_string(l.planar)});
    }
    return fixture::image(kColumns, kRows, changes);
}

// Every value of the stored range in no order a predictor likes, the extremes included,
// stored as writers store them (signed ones sign-extended through the allocated bits).
QByteArray jlsNoise(const JlsLayout& l) {
    // One value per sample of every frame, e.g. 37 x 23 x 3 x 1 = 2553 for 8-bit RGB.
    const std::size_t count = std::size_t{kColumns} * kRows * l.samplesPerPixel * l.frames;
    // For 12 stored bits span is 4096 and mask 0xFFF; for 16 bits span is 65536.
    const unsigned span = 1u << l.bitsStored;
    const unsigned mask = span - 1u;
    std::vector<std::uint16_t> words(count);
    for (std::size_t i = 0; i < count; ++i) {
        // A fixed multiplier scatters the index across the stored range, so neighbouring samples
        // seldom resemble each other.
        const unsigned low = static_cast<unsigned>((i * 2654435761u) % span);
        const bool negative = l.isSigned && (low >> (l.bitsStored - 1)) != 0;
        // For 12-bit signed, a low of 0x800 or above gets the upper four bits set, e.g. 0xFFF
        // becomes 0xFFFF.
        words[i] = static_cast<std::uint16_t>(negative ? low | ~mask : low);
    }
    // The first two samples are forced to 0 and to the all-ones pattern of the stored bits.
    words[0] = 0;
    words[1] = static_cast<std::uint16_t>(mask);
    if (l.bitsAllocated == 16)
        return fixture::words(words);
    // Each word is narrowed to a byte; every layout used here with 8 allocated bits is unsigned
    // with at most 8 stored bits, so nothing is lost.
    std::vector<std::uint8_t> bytes(words.begin(), words.end());
    return fixture::bytes(bytes);
}

// Either samples or a problem: every failure returns an empty sample list with DCMTK's condition
// text or a short reason.
struct Decoded {
    std::vector<int> samples;  // every frame, colour by pixel
    std::string problem;
};

// The file's frames one by one through the toolkit's codec list, as the reader decodes
// them, laid out by pixel after reading PlanarConfiguration as the decoder left it.
Decoded decodeAll(const QString& path) {
    DcmFileFormat file;
    if (const OFCondition status = file.loadFile(path.toUtf8().constData()); status.bad())
        return {{}, status.text()};
    DcmDataset& dataset = *file.getDataset();
    // Registers the codecs for the file's transfer syntax; false means none handles it.
    if (!ensureDecodersRegistered(dataset.getOriginalXfer()))
        return {{}, "no decoder"};
    DcmElement* element = nullptr;
    Uint32 frameSize = 0;
    // frameSize is the uncompressed byte count of one frame, worked out from the data set's
    // attributes.
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() ||
        static_cast<DcmPixelData*>(element)->getUncompressedFrameSize(&dataset, frameSize).bad())
        return {{}, "no pixel data"};
    auto* pixels = static_cast<DcmPixelData*>(element);
    // These defaults stand when an attribute is absent: one sample per pixel and one frame.
    Uint16 bitsAllocated = 0, bitsStored = 0, representation = 0, samplesPerPixel = 1;
    Sint32 frames = 1;
    dataset.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    dataset.findAndGetUint16(DCM_BitsStored, bitsStored);
    dataset.findAndGetUint16(DCM_PixelRepresentation, representation);
    dataset.findAndGetUint16(DCM_SamplesPerPixel, samplesPerPixel);
    dataset.findAndGetSint32(DCM_NumberOfFrames, frames);
    Decoded out;
    // Passed by reference to each getUncompressedFrame call and kept across the loop, so DCMTK can
    // carry its fragment position from frame to frame.
    Uint32 startFragment = 0;
    // Rounded up to an even length, e.g. the 851 bytes of an 8-bit single-sample frame become 852.
    std::vector<Uint8> frame(frameSize + (frameSize & 1));
    // A NumberOfFrames of 0 still decodes one frame.
    for (Sint32 f = 0; f < std::max(frames, Sint32{1}); ++f) {
        OFString colorModel;
        if (const OFCondition status = pixels->getUncompressedFrame(&dataset, static_cast<Uint32>(f), startFragment,
                                                                     frame.data(), static_cast<Uint32>(frame.size()),
                                                                     colorModel);
            status.bad())
            return {{}, status.text()};
        Uint16 planar = 0;
        // Read after each frame, so the layout the decoder leaves in the data set is used; when
        // absent it stays 0, by pixel.
        dataset.findAndGetUint16(DCM_PlanarConfiguration, planar);
        // Pixels per frame, e.g. 2553 bytes of 8-bit RGB give 851.
        const std::size_t n = std::size_t{frameSize} / (bitsAllocated / 8) / samplesPerPixel;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t c = 0; c < samplesPerPixel; ++c) {
                // By plane, sample c of pixel p sits after c whole planes; by pixel, after p whole
                // pixels; either way the output is appended colour by pixel.
                const std::size_t i = planar == 1 ? c * n + p : p * samplesPerPixel + c;
                std::uint16_t word = 0;
                // The memcpy reads a word from a byte buffer without an unaligned access.
                if (bitsAllocated == 16)
                    std::memcpy(&word, frame.data() + i * 2, 2);
                else
                    word = frame[i];
                // Bits above BitsStored are masked off, so sign extension in the stored words does
                // not matter; signed values then subtract the range, e.g. 12-bit 0xFFF gives 4095
                // - 4096 = -1.
                unsigned value = word & ((1u << bitsStored) - 1u);
                const bool negative = representation == 1 && (value >> (bitsStored - 1)) != 0;
                out.samples.push_back(negative ? static_cast<int>(value) - (1 << bitsStored) : static_cast<int>(value));
            }
    }
    return out;
}

// The first fragment of the file's pixel data: the stream of its one frame.
std::vector<std::uint8_t> firstStream(const QString& path) {
    // Every failure gives an empty vector, which the callers assert against.
    DcmFileFormat file;
    if (file.loadFile(path.toUtf8().constData()).bad())
        return {};
    DcmDataset& dataset = *file.getDataset();
    DcmElement* element = nullptr;
    DcmPixelSequence* sequence = nullptr;
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    // Item 0 of an encapsulated pixel sequence is the offset table, so item 1 is the first
    // fragment.
    if (dataset.findAndGetElement(DCM_PixelData, element).bad() ||
        static_cast<DcmPixelData*>(element)->getEncapsulatedRepresentation(dataset.getOriginalXfer(), nullptr, sequence).bad() ||
        sequence->getItem(item, 1).bad() || item->getUint8Array(bytes).bad())
        return {};
    // Copies the fragment's bytes, so the result outlives the loaded file.
    return {bytes, bytes + item->getLength()};
}

class CharLSDecoderTest : public ::testing::Test {
protected:
    // Files go in a temporary directory owned by the fixture and removed with it after each test.
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

TEST_F(CharLSDecoderTest, StreamsOfOtherProgramsGiveTheSourceSamples) {
    const QString dcmcjpls = QStringLiteral("dcmcjpls");
    const QString gdcmconv = QStringLiteral("gdcmconv");
    // A near of 0 means lossless, so every sample must then match exactly.
    const struct {
        const char* name;
        JlsLayout layout;
        QString program;
        QStringList options;
        int near;  // the largest error the encoder was allowed
        bool declarePlanar = false;  // the encoded file's PlanarConfiguration set to 1 (writers here set 0)
    } cases[] = {
        {"dcmcjpls 16-bit signed", {16, 16, true, 1, 0, 1}, dcmcjpls, {"+el"}, 0},
        {"dcmcjpls 12 of 16 bits", {16, 12, false, 1, 0, 1}, dcmcjpls, {"+el"}, 0},
        {"dcmcjpls 12 of 16 bits signed", {16, 12, true, 1, 0, 1}, dcmcjpls, {"+el"}, 0},
        {"dcmcjpls 8-bit", {8, 8, false, 1, 0, 1}, dcmcjpls, {"+el"}, 0},
        {"dcmcjpls 2-bit", {8, 2, false, 1, 0, 1}, dcmcjpls, {"+el"}, 0},
        {"dcmcjpls RGB line-interleaved", {8, 8, false, 3, 0, 1}, dcmcjpls, {"+el", "+il"}, 0},
        {"dcmcjpls RGB sample-interleaved", {8, 8, false, 3, 0, 1}, dcmcjpls, {"+el", "+is"}, 0},
        {"dcmcjpls RGB not interleaved", {8, 8, false, 3, 0, 1}, dcmcjpls, {"+el", "+in"}, 0},
        {"dcmcjpls RGB by planes, not interleaved", {8, 8, false, 3, 1, 1}, dcmcjpls, {"+el", "+in"}, 0},
        {"dcmcjpls RGB by planes, line-interleaved", {8, 8, false, 3, 1, 1}, dcmcjpls, {"+el", "+il"}, 0},
        {"not interleaved, declared by planes", {8, 8, false, 3, 0, 1}, dcmcjpls, {"+el", "+in"}, 0, true},
        {"sample-interleaved, declared by planes", {8, 8, false, 3, 0, 1}, dcmcjpls, {"+el", "+is"}, 0, true},
        {"dcmcjpls near-lossless 12 of 16 bits", {16, 12, false, 1, 0, 1}, dcmcjpls, {"+en", "+md", "3"}, 3},
        {"dcmcjpls near-lossless 8-bit RGB", {8, 8, false, 3, 0, 1}, dcmcjpls, {"+en", "+md", "2"}, 2},
        {"dcmcjpls three frames in 1 KB fragments", {16, 16, true, 1, 0, 3}, dcmcjpls, {"+el", "+fs", "1"}, 0},
        {"dcmcjpls three frames, one fragment each", {16, 12, false, 1, 0, 3}, dcmcjpls, {"+el"}, 0},
        {"gdcmconv 16-bit signed", {16, 16, true, 1, 0, 1}, gdcmconv, {"--jpegls"}, 0},
        {"gdcmconv 12 of 16 bits", {16, 12, false, 1, 0, 1}, gdcmconv, {"--jpegls"}, 0},
        {"gdcmconv RGB", {8, 8, false, 3, 0, 1}, gdcmconv, {"--jpegls"}, 0},
        {"gdcmconv near-lossless", {16, 12, false, 1, 0, 1}, gdcmconv, {"--jpegls", "--lossy", "-e", "2"}, 2},
    };
    // Numbers the file names so each case writes its own pair.
    int count = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString plain = path(QStringLiteral("plain%1.dcm").arg(++count));
        const QString encoded = path(QStringLiteral("jls%1.dcm").arg(count));
        ASSERT_TRUE(fixture::write(plain, jlsImage(c.layout), jlsNoise(c.layout)));
        // The program must exit with 0; if it cannot be started, execute returns a negative value
        // and the case fails.
        ASSERT_EQ(QProcess::execute(c.program, QStringList(c.options) << plain << encoded), 0);
        if (c.declarePlanar) {
            // dcmodify with -nb keeps no backup and -m sets (0028,0006), PlanarConfiguration, to 1
            // in the encoded file only.
            ASSERT_EQ(QProcess::execute(QStringLiteral("dcmodify"), {"-nb", "-m", "(0028,0006)=1", encoded}), 0);
        }
        // The uncompressed source goes through the same reader, so both sides are laid out colour
        // by pixel before they are compared.
        const Decoded expected = decodeAll(plain);
        const Decoded decoded = decodeAll(encoded);
        ASSERT_EQ(expected.problem, "");
        ASSERT_EQ(decoded.problem, "");
        ASSERT_EQ(decoded.samples.size(), expected.samples.size());
        // Largest absolute difference over all samples; it must not exceed the NEAR the encoder
        // was given.
        int worst = 0;
        for (std::size_t i = 0; i < decoded.samples.size(); ++i)
            worst = std::max(worst, std::abs(decoded.samples[i] - expected.samples[i]));
        EXPECT_LE(worst, c.near);
    }
}

TEST_F(CharLSDecoderTest, PydicomFileMatchesItsUncompressedTwin) {
    // Both files come from pydicom's test files; the stream is lossless, so the samples must be
    // equal, not merely close.
    const Decoded expected = decodeAll(pydicomFile("MR_small.dcm"));
    const Decoded decoded = decodeAll(pydicomFile("MR_small_jpeg_ls_lossless.dcm"));
    ASSERT_EQ(decoded.problem, "");
    EXPECT_EQ(decoded.samples, expected.samples);
}

// A stream whose header does not fit the data set is refused before CharLS decodes (or the
// decoder allocates) anything, naming the difference.
TEST_F(CharLSDecoderTest, HeadersThatDoNotFitTheDataSetAreRefused) {
    const JlsLayout layout{16, 12, false, 1, 0, 1};
    const QString plain = path(QStringLiteral("plain.dcm"));
    const QString encoded = path(QStringLiteral("jls.dcm"));
    ASSERT_TRUE(fixture::write(plain, jlsImage(layout), jlsNoise(layout)));
    ASSERT_EQ(QProcess::execute(QStringLiteral("dcmcjpls"), {plain, encoded}), 0);
    const std::vector<std::uint8_t> stream = firstStream(encoded);
    ASSERT_FALSE(stream.empty());
    // The frame header (SOF55): marker, length, precision, height, width, components.
    const std::uint8_t marker[] = {0xFF, 0xF7};
    // Finds the start of the frame header by its two marker bytes.
    const auto sof = std::search(stream.begin(), stream.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(sof, stream.end());
    std::vector<std::uint8_t> huge = stream;
    // Offset of the marker: after 2 marker bytes, 2 length bytes and 1 precision byte, the height
    // starts at +5 and the width at +7, each two bytes with the high byte first.
    const std::size_t at = static_cast<std::size_t>(sof - stream.begin());
    for (const std::size_t field : {at + 5, at + 7}) {  // 60000 x 60000
        // 0xEA then 0x60, high byte first, is 60000 in both fields.
        huge[field] = 0xEA;
        huge[field + 1] = 0x60;
    }

    // Geometry that matches the stream; its fields are rows, columns, samples per pixel and
    // allocated bits, as the reasons below read them back.
    const FrameGeometry fits{kRows, kColumns, 1, 16};
    // Three frames' worth of bytes, room enough for the three-sample geometry below.
    std::vector<std::uint8_t> out(frameBytes(fits) * 3);
    // nullopt means the frame decoded; the unchanged stream must pass before the refusals below
    // show anything.
    EXPECT_EQ(decodeJpegLsFrame(stream.data(), stream.size(), fits, false, out.data()), std::nullopt);

    const struct {
        const char* name;
        std::vector<std::uint8_t> stream;
        FrameGeometry geometry;
        const char* reason;
    } cases[] = {
        {"taller than the data set says", stream, FrameGeometry{kRows - 1, kColumns, 1, 16},
         "the stream holds 37 x 23 pixels where the data set has 37 x 22"},
        {"60000 x 60000 in the header", huge, fits,
         "the stream holds 60000 x 60000 pixels where the data set has 37 x 23"},
        {"one component where the data set has three", stream, FrameGeometry{kRows, kColumns, 3, 16},
         "the stream holds 1 components where the data set has 3 samples per pixel"},
        {"16-bit samples in 8 allocated bits", stream, FrameGeometry{kRows, kColumns, 1, 8},
         "the stream's 16-bit samples do not fit the data set's 8 allocated bits"},
        {"no bytes", {}, fits, "the frame holds no data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each reason must match word for word, numbers included.
        EXPECT_EQ(decodeJpegLsFrame(c.stream.data(), c.stream.size(), c.geometry, false, out.data()), c.reason);
    }
}

// Samples of up to 8 bits in 16 allocated bits (no tool here writes such a stream; CharLS's
// own encoder does) are widened to words, in the layout asked for.
TEST_F(CharLSDecoderTest, NarrowSamplesAreWidenedToTheAllocatedWords) {
    // A 5 x 3 image with three 8-bit samples per pixel.
    const std::uint32_t width = 5, height = 3;
    std::vector<std::uint8_t> pixels(width * height * 3);
    // Values wrap through the byte: i = 44 gives 255 - 308 = -53, stored as 203.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(255 - i * 7);
    for (const auto mode : {charls::interleave_mode::none, charls::interleave_mode::sample}) {
        SCOPED_TRACE(static_cast<int>(mode));
        // `pixels` are by plane for an encoder without interleaving, else by pixel.
        const bool sourcePlanar = mode == charls::interleave_mode::none;
        // CharLS writes 8-bit samples while the geometry below allocates 16 bits, so the decoder
        // must widen each one.
        const std::vector<std::uint8_t> stream =
            charls::jpegls_encoder::encode(pixels, charls::frame_info{width, height, 8, 3}, mode);
        // Each stream is decoded into both layouts, whatever its own interleaving.
        for (const bool planar : {false, true}) {
            SCOPED_TRACE(planar);
            const FrameGeometry geometry{height, width, 3, 16};
            std::vector<std::uint16_t> out(width * height * 3);
            ASSERT_EQ(decodeJpegLsFrame(stream.data(), stream.size(), geometry, planar, out.data()), std::nullopt);
            for (std::size_t p = 0; p < width * height; ++p)
                for (std::size_t c = 0; c < 3; ++c) {
                    // Index of sample c of pixel p in the source layout and in the requested
                    // output layout; each widened word must equal its byte.
                    const std::size_t source = sourcePlanar ? c * width * height + p : p * 3 + c;
                    const std::size_t target = planar ? c * width * height + p : p * 3 + c;
                    EXPECT_EQ(out[target], pixels[source]) << p << " " << c;
                }
        }
    }
}

// A stream broken off anywhere is refused with CharLS's reason, never decoded in part.
TEST_F(CharLSDecoderTest, TruncatedStreamsAreRefused) {
    const JlsLayout layout{16, 16, true, 1, 0, 1};
    const QString plain = path(QStringLiteral("plain.dcm"));
    const QString encoded = path(QStringLiteral("jls.dcm"));
    ASSERT_TRUE(fixture::write(plain, jlsImage(layout), jlsNoise(layout)));
    ASSERT_EQ(QProcess::execute(QStringLiteral("dcmcjpls"), {plain, encoded}), 0);
    const std::vector<std::uint8_t> stream = firstStream(encoded);
    // More than 100 bytes, so every cut below leaves a stream strictly shorter than the whole.
    ASSERT_GT(stream.size(), 100u);
    const FrameGeometry geometry{kRows, kColumns, 1, 16};
    std::vector<std::uint8_t> out(frameBytes(geometry));
    // Cuts from early in the stream to 3 bytes before its end.
    for (const std::size_t kept : {std::size_t{10}, std::size_t{40}, stream.size() / 2, stream.size() - 3}) {
        SCOPED_TRACE(kept);
        const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(kept));
        const auto reason = decodeJpegLsFrame(cut.data(), cut.size(), geometry, false, out.data());
        // A reason must be given, and it must not be empty.
        ASSERT_TRUE(reason);
        EXPECT_FALSE(reason->empty());
    }
}

}  // namespace
