/*
 * Tests the JPEG 2000 decoder that the toolkit reaches once it is registered, using the library
 * named by the test parameter. SetUp registers the codecs and TearDown removes them, so every
 * decode in a test goes through that library. Frames are decoded two ways and compared with stored
 * hashes or with the uncompressed twin file. The first way reads one frame through
 * getUncompressedFrame, and the second converts the whole data set to explicit little endian with
 * chooseRepresentation. The fragment tests cut one codestream from a pydicom file into new pixel
 * sequences, to check frames that span or pad fragments and headers that disagree with the stream.
 * A last test checks which syntax changes the decoder accepts.
 */
#include "loading/jpeg2000/DJPEG2KDecoder.h"
#include "loading/jpeg2000/DJPEG2KDecoderRegistration.h"
#include "../support/PydicomFiles.h"
#include "J2KFixture.h"

#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>
#include <xxhash.h>

#include <string>
#include <vector>

namespace {

// Decodes frame 0 only. The toolkit's condition goes back through `status` so the caller can
// assert on it, and the first failure returns an empty vector. `colorModel` receives the
// photometric interpretation the decoder gives for the decoded frame.
std::vector<Uint8> firstFrame(DcmDataset& dataset, OFCondition& status, OFString& colorModel) {
    DcmElement* element = nullptr;
    if ((status = dataset.findAndGetElement(DCM_PixelData, element)).bad())
        return {};
    auto* pixels = static_cast<DcmPixelData*>(element);
    Uint32 frameSize = 0;
    if ((status = pixels->getUncompressedFrameSize(&dataset, frameSize)).bad())
        return {};
    // The buffer is rounded up to an even length, so a 3 x 3 RGB frame of 27 bytes gets 28. It is
    // cut back to frameSize after decoding, so the hash covers only the frame's own bytes.
    std::vector<Uint8> frame(frameSize + (frameSize & 1));
    Uint32 startFragment = 0;
    status = pixels->getUncompressedFrame(&dataset, 0, startFragment, frame.data(),
                                          static_cast<Uint32>(frame.size()), colorModel);
    frame.resize(frameSize);
    return frame;
}

// Returns the native pixel data as bytes. With 16 bits allocated they are read as words, and
// anything else is read as bytes. If BitsAllocated is missing it stays 0 and takes the byte path,
// and unreadable pixel data give an empty vector.
std::vector<Uint8> nativePixels(DcmDataset& dataset) {
    const Uint8* bytes = nullptr;
    unsigned long count = 0;
    Uint16 bitsAllocated = 0;
    dataset.findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    const Uint16* words = nullptr;
    if (bitsAllocated == 16 && dataset.findAndGetUint16Array(DCM_PixelData, words, &count).good())
        return {reinterpret_cast<const Uint8*>(words), reinterpret_cast<const Uint8*>(words + count)};
    if (dataset.findAndGetUint8Array(DCM_PixelData, bytes, &count).bad())
        return {};
    return {bytes, bytes + count};
}

// The codec, its frames decoded by the library of the test's parameter.
class DJPEG2KDecoderTest : public ::testing::TestWithParam<J2KLibrary> {
protected:
    // Registration runs before each test and cleanup after it, so the library of each parameter is
    // the one decoding while its test runs.
    void SetUp() override { DJPEG2KDecoderRegistration::registerCodecs(GetParam()); }
    void TearDown() override { DJPEG2KDecoderRegistration::cleanup(); }
};

INSTANTIATE_TEST_SUITE_P(Libraries, DJPEG2KDecoderTest, ::testing::ValuesIn(j2k::kLibraries), j2k::libraryName);

// Hashes of the pixel data that GDCM's `gdcmconv --raw` writes for the same files.
TEST_P(DJPEG2KDecoderTest, DecodesLikeGdcm) {
    const struct {
        const char* file;
        const char* colorModel;
        // The XXH64 hash, seed 0, of GDCM's raw output for the same file.
        XXH64_hash_t gdcm;
    } cases[] = {
        {"693_J2KI.dcm", "MONOCHROME2", 0xf400916ef610c546ull},               // lossy, signed 14-bit
        {"GDCMJ2K_TextGBR.dcm", "RGB", 0xf4a78165fe99fafdull},                // YBR_RCT, 8-bit
        {"J2K_pixelrep_mismatch.dcm", "MONOCHROME2", 0xce85f992c1fabb53ull},  // stream sign differs from header
        {"JPEG2000.dcm", "MONOCHROME2", 0x668d2842f13da13eull},               // 16-bit signed, 256 x 1024
        {"MR_small_jp2klossless.dcm", "MONOCHROME2", 0xeda1fa4b17784804ull},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        DcmFileFormat file;
        ASSERT_TRUE(file.loadFile(pydicomFile(c.file).toStdString().c_str()).good());
        OFCondition status;
        OFString colorModel;
        const auto frame = firstFrame(*file.getDataset(), status, colorModel);
        ASSERT_TRUE(status.good()) << status.text();
        EXPECT_EQ(colorModel, c.colorModel);
        EXPECT_EQ(XXH64(frame.data(), frame.size(), 0), c.gdcm);

        // The whole data set through the toolkit's representation change gives the same.
        DcmDataset& dataset = *file.getDataset();
        // Decodes every frame in place. Hashing the result again checks that the whole-data-set
        // path and the single-frame path give the same bytes.
        ASSERT_TRUE(dataset.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good());
        const auto native = nativePixels(dataset);
        EXPECT_EQ(XXH64(native.data(), native.size(), 0), c.gdcm);
        OFString photometric;
        dataset.findAndGetOFString(DCM_PhotometricInterpretation, photometric);
        EXPECT_EQ(photometric, c.colorModel);
    }
}

// The file's stream cannot be decoded. Both the single-frame path and the data-set conversion must
// report a bad condition rather than succeed.
TEST_P(DJPEG2KDecoderTest, BrokenStreamFailsCleanly) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(pydicomFile("JPEG2000-embedded-sequence-delimiter.dcm").toStdString().c_str()).good());
    OFCondition status;
    OFString colorModel;
    firstFrame(*file.getDataset(), status, colorModel);
    EXPECT_TRUE(status.bad());
    EXPECT_TRUE(file.getDataset()->chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad());
}

// Fragments of MR_small_jp2klossless's codestream, rearranged into new pixel sequences.
class DJPEG2KFragmentsTest : public DJPEG2KDecoderTest {
protected:
    // Asserts exactly two items and keeps item 1 as the whole codestream, since item 0 is the
    // offset table. The expected pixels come from the uncompressed twin and must be 64 x 64 x 2 =
    // 8192 bytes.
    void SetUp() override {
        DJPEG2KDecoderTest::SetUp();
        DcmFileFormat source;
        ASSERT_TRUE(source.loadFile(pydicomFile("MR_small_jp2klossless.dcm").toStdString().c_str()).good());
        DcmElement* element = nullptr;
        DcmPixelSequence* sequence = nullptr;
        DcmPixelItem* item = nullptr;
        Uint8* data = nullptr;
        ASSERT_TRUE(source.getDataset()->findAndGetElement(DCM_PixelData, element).good());
        auto* pixels = static_cast<DcmPixelData*>(element);
        ASSERT_TRUE(pixels->getEncapsulatedRepresentation(EXS_JPEG2000LosslessOnly, nullptr, sequence).good());
        ASSERT_EQ(sequence->card(), 2u);
        ASSERT_TRUE(sequence->getItem(item, 1).good() && item->getUint8Array(data).good());
        codestream.assign(data, data + item->getLength());

        DcmFileFormat plain;
        ASSERT_TRUE(plain.loadFile(pydicomFile("MR_small.dcm").toStdString().c_str()).good());
        expected = nativePixels(*plain.getDataset());
        ASSERT_EQ(expected.size(), 64u * 64u * 2u);
    }

    // A 64 x 64 signed 16-bit data set whose frames are made of the given fragments.
    static void encapsulate(DcmDataset& dataset, const std::vector<std::vector<Uint8>>& fragments, int frames) {
        // These header attributes match the codestream kept in SetUp. Tests that want a mismatch
        // override one of them after this call.
        dataset.putAndInsertUint16(DCM_Rows, 64);
        dataset.putAndInsertUint16(DCM_Columns, 64);
        dataset.putAndInsertUint16(DCM_SamplesPerPixel, 1);
        dataset.putAndInsertUint16(DCM_BitsAllocated, 16);
        dataset.putAndInsertUint16(DCM_BitsStored, 16);
        dataset.putAndInsertUint16(DCM_HighBit, 15);
        dataset.putAndInsertUint16(DCM_PixelRepresentation, 1);
        dataset.putAndInsertString(DCM_PhotometricInterpretation, "MONOCHROME2");
        dataset.putAndInsertString(DCM_NumberOfFrames, std::to_string(frames).c_str());
        auto* sequence = new DcmPixelSequence(DCM_PixelSequenceTag);
        // The offset table is left empty, so the decoder has to find the frame boundaries from the
        // fragments themselves.
        sequence->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));  // empty offset table
        for (const auto& fragment : fragments) {
            auto* item = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
            item->putUint8Array(fragment.data(), static_cast<Uint32>(fragment.size()));
            sequence->insert(item);
        }
        auto* pixels = new DcmPixelData(DCM_PixelData);
        pixels->putOriginalRepresentation(EXS_JPEG2000LosslessOnly, nullptr, sequence);
        dataset.insert(pixels);
    }

    std::vector<Uint8> codestream;
    std::vector<Uint8> expected;
};

INSTANTIATE_TEST_SUITE_P(Libraries, DJPEG2KFragmentsTest, ::testing::ValuesIn(j2k::kLibraries), j2k::libraryName);

TEST_P(DJPEG2KFragmentsTest, FramesSpanningFragments) {
    // Division binds before the mask, so half is (size / 2) rounded down to even. A 1001-byte
    // codestream splits into a 500-byte head and a 501-byte tail.
    const std::size_t half = codestream.size() / 2 & ~std::size_t{1};
    const std::vector<Uint8> head(codestream.begin(), codestream.begin() + static_cast<std::ptrdiff_t>(half));
    const std::vector<Uint8> tail(codestream.begin() + static_cast<std::ptrdiff_t>(half), codestream.end());
    // Four zero bytes follow the end of the codestream, and the decoder must ignore them for each
    // frame.
    std::vector<Uint8> padded = codestream;
    padded.insert(padded.end(), {0, 0, 0, 0});
    const struct {
        const char* name;
        std::vector<std::vector<Uint8>> fragments;
        int frames;
    } cases[] = {
        {"one frame in two fragments", {head, tail}, 1},
        {"two frames, one fragment each", {codestream, codestream}, 2},
        {"two frames, the first in two fragments", {head, tail, codestream}, 2},
        {"two frames, one fragment each, padded past the end marker", {padded, padded}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmDataset dataset;
        encapsulate(dataset, c.fragments, c.frames);
        ASSERT_TRUE(dataset.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).good());
        const auto native = nativePixels(dataset);
        // The output must hold frames x 8192 bytes. Each 8192-byte slice is compared with the
        // twin, with the frame index printed on failure.
        ASSERT_EQ(native.size(), expected.size() * static_cast<std::size_t>(c.frames));
        for (int f = 0; f < c.frames; ++f)
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), native.begin() + f * expected.size())) << f;
    }
}

// Each case changes one header attribute so the header no longer fits the stream. For example, 65
// rows asks for 65 x 64 x 2 = 8320 bytes where the stream decodes only 64 rows.
TEST_P(DJPEG2KFragmentsTest, StreamThatDoesNotFitTheHeaderFails) {
    const struct {
        const char* name;
        DcmTagKey tag;
        Uint16 value;
    } cases[] = {
        {"more rows than the stream", DCM_Rows, 65},
        {"three samples for one component", DCM_SamplesPerPixel, 3},
        {"8 bits for a 16-bit stream", DCM_BitsAllocated, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DcmDataset dataset;
        encapsulate(dataset, {codestream}, 1);
        dataset.putAndInsertUint16(c.tag, c.value);
        EXPECT_TRUE(dataset.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad());
    }
    DcmDataset truncated;
    // A frame made of only the first 100 bytes of the codestream must also make the conversion
    // fail.
    encapsulate(truncated, {std::vector<Uint8>(codestream.begin(), codestream.begin() + 100)}, 1);
    EXPECT_TRUE(truncated.chooseRepresentation(EXS_LittleEndianExplicit, nullptr).bad());
}

// The decoder accepts only a JPEG 2000 source with a native target. It refuses a compressed
// target, a JPEG-LS source, and the change from native to JPEG 2000.
TEST(DJPEG2KDecoder, ChangesOnlyFromJpeg2000ToNativeSyntaxes) {
    const DJPEG2KDecoder decoder;
    EXPECT_TRUE(decoder.canChangeCoding(EXS_JPEG2000LosslessOnly, EXS_LittleEndianExplicit));
    EXPECT_TRUE(decoder.canChangeCoding(EXS_JPEG2000, EXS_BigEndianExplicit));
    EXPECT_FALSE(decoder.canChangeCoding(EXS_JPEG2000, EXS_JPEGLSLossless));
    EXPECT_FALSE(decoder.canChangeCoding(EXS_JPEGLSLossless, EXS_LittleEndianExplicit));
    EXPECT_FALSE(decoder.canChangeCoding(EXS_LittleEndianExplicit, EXS_JPEG2000));
}

}  // namespace
