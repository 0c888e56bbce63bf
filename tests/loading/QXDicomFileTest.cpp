/*
 * Checks QXDicomFile, which reads one DICOM file, from a path with initWithDCMFile3 or from bytes
 * in memory with initWithBytes, into a record of header text, spacing, window and a shared pixel
 * buffer. Monochrome images come out as signed 16-bit samples after masking, sign extension and
 * rescale. 8-bit colour comes out as blue, green, red and 255 for each pixel. A file without a
 * usable image description gives no record, while pixels that cannot fill the image give a record
 * with no buffer. Fixture files are written into a temporary folder for each test, and pydicom's
 * sample files are compared with the stored pixels that DCMTK reports.
 */
#include "loading/dicom/QXDicomFile.h"

#include "DicomFixture.h"
#include "J2KFixture.h"
#include "../support/PydicomFiles.h"

#include <gtest/gtest.h>
#include <xxhash.h>

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstring>

#include <sys/stat.h>

namespace {

// Reads the record's buffer as 16-bit samples, one for every two bytes, so an odd last byte is
// dropped; with no buffer it gives an empty vector, which tests compare like any other.
std::vector<std::int16_t> samples(const QXDicomFile& record) {
    if (!record.data())
        return {};
    std::vector<std::int16_t> out(static_cast<std::size_t>(record.data()->size() / 2));
    std::memcpy(out.data(), record.data()->constData(), out.size() * 2);
    return out;
}

// The raw bytes of the buffer, used where one colour pixel spans four bytes.
std::vector<std::uint8_t> pixelBytes(const QXDicomFile& record) {
    if (!record.data())
        return {};
    const auto* begin = reinterpret_cast<const std::uint8_t*>(record.data()->constData());
    return {begin, begin + record.data()->size()};
}

// The file's pixel data as DCMTK hands them without any decoding of ours.
QByteArray storedPixels(const QString& path) {
    DcmFileFormat file;
    const Uint8* bytes = nullptr;
    unsigned long count = 0;
    // Any failure gives an empty array, which never equals a buffer that holds samples.
    if (file.loadFile(path.toUtf8().constData()).bad() ||
        file.getDataset()->findAndGetUint8Array(DCM_PixelData, bytes, &count).bad())
        return {};
    Uint16 bitsAllocated = 0;
    file.getDataset()->findAndGetUint16(DCM_BitsAllocated, bitsAllocated);
    const Uint16* words = nullptr;
    // With 16 bits allocated, the same element is read again as words; count is still the byte
    // count from the first call, so it also sizes this copy.
    if (bitsAllocated == 16 && file.getDataset()->findAndGetUint16Array(DCM_PixelData, words).good())
        return QByteArray(reinterpret_cast<const char*>(words), static_cast<qsizetype>(count));
    return QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
}

class QXDicomFileTest : public ::testing::Test {
protected:
    // Each call makes a new name (f1.dcm, f2.dcm and so on), so files written in one loop never
    // replace each other. EXPECT is used rather than ASSERT because a gtest assertion cannot end a
    // function that returns a value.
    QString write(const std::vector<fixture::Attribute>& attributes, const QByteArray& pixels,
                  E_TransferSyntax xfer = EXS_LittleEndianExplicit) {
        const QString path = dir.filePath(QStringLiteral("f%1.dcm").arg(++count));
        EXPECT_TRUE(fixture::write(path, attributes, pixels, xfer));
        return path;
    }
    std::shared_ptr<QXDicomFile> read(const std::vector<fixture::Attribute>& attributes, const QByteArray& pixels,
                                      E_TransferSyntax xfer = EXS_LittleEndianExplicit) {
        return QXDicomFile::initWithDCMFile3(write(attributes, pixels, xfer));
    }

    // Made anew for each test, since gtest builds a fresh fixture for every test, and removed
    // along with it.
    QTemporaryDir dir;
    int count = 0;
};

TEST(QXDicomFilePydicom, MrSmallYieldsTheSameSamplesInEverySyntax) {
    // Every other syntax of this image is held to the bytes this plain file gives.
    const auto reference = QXDicomFile::initWithDCMFile3(pydicomFile("MR_small.dcm"));
    ASSERT_TRUE(reference && reference->data());
    // Signed samples without rescale: the stored words themselves.
    EXPECT_EQ(*reference->data(), storedPixels(pydicomFile("MR_small.dcm")));

    const struct {
        const char* file;
        const char* xfer2;
    } cases[] = {
        {"MR_small.dcm", "LittleEndian(Explicit)"},
        {"MR_small_padded.dcm", "LittleEndian(Explicit)"},
        {"MR_small_implicit.dcm", "LittleEndian(Implicit)"},
        {"MR_small_bigendian.dcm", "BigEndian"},
        {"MR_small_expb.dcm", "BigEndian"},
        {"MR_small_jpeg_ls_lossless.dcm", "JPEG-LS(Lossless)"},
        {"MR_small_jp2klossless.dcm", "JPEG2000Lossless"},
        {"MR_small_RLE.dcm", "RLELossless"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto record = QXDicomFile::initWithDCMFile3(pydicomFile(c.file));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->xfer2(), QLatin1String(c.xfer2));
        ASSERT_TRUE(record->data());
        // Compared byte for byte, so decompression and byte swapping must leave exactly the
        // samples the plain file has.
        EXPECT_EQ(*record->data(), *reference->data());
    }
}

TEST(QXDicomFilePydicom, CtSmallHeader) {
    const auto record = QXDicomFile::initWithDCMFile3(pydicomFile("CT_small.dcm"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->patientName(), QStringLiteral("CompressedSamples^CT1"));
    EXPECT_EQ(record->patientID(), QStringLiteral("1CT1"));
    EXPECT_EQ(record->patientAge(), QStringLiteral("000Y"));
    EXPECT_EQ(record->patientBirthDate(), QStringLiteral("2025/01/01"));  // present but empty
    EXPECT_EQ(record->patientSex(), QStringLiteral("O"));
    EXPECT_EQ(record->modality(), QStringLiteral("CT"));
    EXPECT_EQ(record->instanceNumber(), QStringLiteral("1"));
    EXPECT_EQ(record->photinterpret(), QStringLiteral("MONOCHROME2"));
    EXPECT_EQ(record->width(), 128u);
    EXPECT_EQ(record->height(), 128u);
    EXPECT_EQ(record->bitsallocated(), 16);
    EXPECT_FLOAT_EQ(record->cellSpaceX(), 0.661468f);
    EXPECT_FLOAT_EQ(record->cellSpaceY(), 0.661468f);
    EXPECT_FLOAT_EQ(record->cellSpaceZ(), 5.0f);  // SpacingBetweenSlices, not SliceThickness
    EXPECT_EQ(record->xfer(), QStringLiteral("1.2.840.10008.1.2.1"));
    EXPECT_EQ(record->xfer2(), QStringLiteral("LittleEndian(Explicit)"));
    EXPECT_EQ(record->xferName(), QStringLiteral("Little Endian Explicit"));
    EXPECT_EQ(record->xferKeyword(), QStringLiteral("ExplicitVRLittleEndian"));
    EXPECT_EQ(record->seriesInstanceUID(), QStringLiteral("1.3.6.1.4.1.5962.1.3.1.1.20040119072730.12322"));
    ASSERT_TRUE(record->imagePositionPatient());
    // Index 2 is the z coordinate of the first voxel.
    EXPECT_DOUBLE_EQ((*record->imagePositionPatient())[2], -75.699997);
    ASSERT_TRUE(record->imageOrientationPatient());
    // Index 4 is the y component of the column direction, the second of the two vectors.
    EXPECT_DOUBLE_EQ((*record->imageOrientationPatient())[4], 1.0);

    // Signed stored values plus the intercept of -1024.
    const QByteArray stored = storedPixels(pydicomFile("CT_small.dcm"));
    const auto out = samples(*record);
    ASSERT_EQ(out.size(), 128u * 128u);
    // i runs 0, 331, 662 and on to 16219, which gives 50 samples spread over all 16384, each read
    // from byte 2 × i of the stored words.
    for (std::size_t i = 0; i < out.size(); i += 331) {
        std::int16_t s = 0;
        std::memcpy(&s, stored.constData() + 2 * i, 2);
        EXPECT_EQ(out[i], s - 1024) << i;
    }
}

TEST(QXDicomFilePydicom, ColourFiles) {
    const struct {
        const char* file;
        bool hasData;
        bool planar;
        const char* xfer2;
        const char* keyword;
        bool compressed = false;  // its pixels are checked in CompressedSyntaxTest
    } cases[] = {
        {"SC_rgb_small_odd.dcm", true, false, "LittleEndian(Explicit)", "ExplicitVRLittleEndian"},
        {"ExplVR_BigEnd.dcm", true, true, "BigEndian", "ExplicitVRBigEndian"},
        {"SC_rgb_dcmtk_+eb+cr.dcm", true, false, "JPEGBaseline", "JPEGBaseline8Bit", true},
        {"SC_rgb_rle.dcm", true, false, "RLELossless", "RLELossless", true},
        {"SC_ybr_full_422_uncompressed.dcm", false, false, "LittleEndian(Explicit)", "ExplicitVRLittleEndian"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto record = QXDicomFile::initWithDCMFile3(pydicomFile(c.file));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->xfer2(), QLatin1String(c.xfer2));
        EXPECT_EQ(record->xferKeyword(), QLatin1String(c.keyword));
        // SC_ybr_full_422_uncompressed gives a record with no buffer.
        ASSERT_EQ(bool(record->data()), c.hasData);
        if (!c.hasData || c.compressed)
            continue;
        const QByteArray rgb = storedPixels(pydicomFile(c.file));
        const auto bgra = pixelBytes(*record);
        const std::size_t n = record->width() * record->height();
        ASSERT_EQ(bgra.size(), 4 * n);
        // A planar file stores all reds, then all greens, then all blues, so component c of pixel
        // p sits at c × n + p; in an interleaved file it sits at 3p + c.
        const auto stored = [&](std::size_t p, std::size_t component) {
            return static_cast<std::uint8_t>(rgb[static_cast<qsizetype>(c.planar ? component * n + p : 3 * p + component)]);
        };
        for (std::size_t p = 0; p < n; ++p) {
            // Output order for each pixel is blue, green, red, then an opaque 255.
            ASSERT_EQ(bgra[4 * p], stored(p, 2)) << p;
            ASSERT_EQ(bgra[4 * p + 1], stored(p, 1)) << p;
            ASSERT_EQ(bgra[4 * p + 2], stored(p, 0)) << p;
            ASSERT_EQ(bgra[4 * p + 3], 255) << p;
        }
    }
}

TEST(QXDicomFilePydicom, Jpeg2000ColourDecodesToGdcmsRgb) {
    // A YBR_RCT stream decodes to RGB; GDCM's decoding of the same file hashes to this.
    const auto record = QXDicomFile::initWithDCMFile3(pydicomFile("GDCMJ2K_TextGBR.dcm"));
    ASSERT_TRUE(record && record->data());
    EXPECT_EQ(record->photinterpret(), QStringLiteral("RGB"));
    const auto bgra = pixelBytes(*record);
    ASSERT_EQ(bgra.size(), 400u * 400u * 4u);
    std::vector<std::uint8_t> rgb;
    // Turns the BGRA bytes back into RGB triples, so they hash the way the reference decoding was
    // hashed.
    for (std::size_t p = 0; p < bgra.size(); p += 4)
        rgb.insert(rgb.end(), {bgra[p + 2], bgra[p + 1], bgra[p]});
    EXPECT_EQ(XXH64(rgb.data(), rgb.size(), 0), 0xf4a78165fe99fafdull);
}

TEST(QXDicomFilePydicom, DeflatedEightBitImageIsWidened) {
    const auto record = QXDicomFile::initWithDCMFile3(pydicomFile("image_dfl.dcm"));
    ASSERT_TRUE(record && record->data());
    // xfer2 gives OTHER for the deflated syntax, while xferKeyword still names it.
    EXPECT_EQ(record->xfer2(), QStringLiteral("OTHER"));
    EXPECT_EQ(record->xferKeyword(), QStringLiteral("DeflatedExplicitVRLittleEndian"));
    const QByteArray stored = storedPixels(pydicomFile("image_dfl.dcm"));
    const auto out = samples(*record);
    ASSERT_EQ(out.size(), 512u * 512u);
    ASSERT_GE(stored.size(), 512 * 512);
    for (std::size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], static_cast<std::uint8_t>(stored[static_cast<qsizetype>(i)])) << i;
}

TEST(QXDicomFilePydicom, BrokenFilesYieldNoRecordOrNoData) {
    QTemporaryDir dir;
    QFile text(dir.filePath(QStringLiteral("notes.dcm")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a DICOM file\n");
    text.close();
    // A file of zero bytes.
    QFile(dir.filePath(QStringLiteral("empty.dcm"))).open(QIODevice::WriteOnly);
    // A named pipe would block the reader until something writes to it.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe.dcm"))).constData(), 0600), 0);

    const QString cases[] = {
        pydicomFile("MR_truncated.dcm"),
        pydicomFile("rtplan_truncated.dcm"),
        pydicomFile("badVR.dcm"),
        pydicomFile("JPEG2000-embedded-sequence-delimiter.dcm"),
        pydicomFile("liver_1frame.dcm"),  // 1 bit allocated
        pydicomFile("rtdose_1frame.dcm"),  // 32 bits allocated
        pydicomFile("rtplan.dcm"),         // no image at all
        dir.filePath(QStringLiteral("notes.dcm")),
        dir.filePath(QStringLiteral("empty.dcm")),
        dir.filePath(QStringLiteral("missing.dcm")),
        dir.filePath(QStringLiteral("pipe.dcm")),
    };
    for (const QString& path : cases) {
        SCOPED_TRACE(path.toStdString());
        const auto record = QXDicomFile::initWithDCMFile3(path);
        // Either outcome passes: no record, or a record that holds no pixels.
        EXPECT_TRUE(!record || !record->data());
    }
}

// Older writers left out the preamble and the meta information; the toolkit reads such files,
// and so do we.
TEST_F(QXDicomFileTest, DataSetsWithoutPreambleAreRead) {
    // DataSetOnly framing leaves out the preamble and the meta group, here in each of the three
    // uncompressed syntaxes.
    for (const E_TransferSyntax xfer : {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit}) {
        SCOPED_TRACE(DcmXfer(xfer).getXferName());
        const QString path = dir.filePath(QStringLiteral("bare%1.dcm").arg(++count));
        ASSERT_TRUE(fixture::write(path, fixture::image(2, 2), fixture::words({1, 2, 3, 4}), xfer,
                                   fixture::Framing::DataSetOnly));
        const auto record = QXDicomFile::initWithDCMFile3(path);
        ASSERT_TRUE(record);
        EXPECT_EQ(samples(*record), (std::vector<std::int16_t>{1, 2, 3, 4}));
    }
}

// The fuzzing harness reads bytes in memory: they must give what the file gives.
TEST_F(QXDicomFileTest, BytesInMemoryGiveTheFilesRecord) {
    const QString path = write(fixture::image(2, 2, {{DCM_PatientName, "Memory^Test"}, {DCM_RescaleSlope, "2"},
                                                    {DCM_RescaleIntercept, "-1"}}),
                               fixture::words({1, 2, 3, 4}));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto fromFile = QXDicomFile::initWithDCMFile3(path);
    const auto fromBytes = QXDicomFile::initWithBytes(bytes);
    ASSERT_TRUE(fromFile && fromBytes && fromBytes->data());
    EXPECT_EQ(fromBytes->patientName(), fromFile->patientName());
    EXPECT_EQ(*fromBytes->data(), *fromFile->data());
    // A block of zeros gives no record, and neither does the same file cut to its first 200 bytes.
    EXPECT_FALSE(QXDicomFile::initWithBytes(QByteArray(4096, '\0')));
    EXPECT_FALSE(QXDicomFile::initWithBytes(bytes.first(200)));
}

TEST_F(QXDicomFileTest, MissingAttributesTakeTheirDefaults) {
    // fixture::image with no changes, so every header field below falls back to its default.
    const auto record = read(fixture::image(2, 2), fixture::words({1, 2, 3, 4}));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->patientName(), QStringLiteral("No name"));
    EXPECT_EQ(record->patientID(), QStringLiteral("99999"));
    EXPECT_EQ(record->patientAge(), QStringLiteral("999"));
    EXPECT_EQ(record->patientBirthDate(), QStringLiteral("2025/01/01"));
    EXPECT_EQ(record->patientSex(), QStringLiteral("99"));
    EXPECT_EQ(record->modality(), QStringLiteral("OT"));
    EXPECT_EQ(record->instanceNumber(), QStringLiteral("1"));
    // Level and width both fall back to 1024.
    EXPECT_EQ(record->wl(), 1024.0f);
    EXPECT_EQ(record->ww(), 1024.0f);
    EXPECT_EQ(record->cellSpaceX(), 1.0f);
    EXPECT_EQ(record->cellSpaceY(), 1.0f);
    EXPECT_EQ(record->cellSpaceZ(), 1.0f);
    EXPECT_TRUE(record->seriesInstanceUID().isEmpty());
    EXPECT_FALSE(record->imagePositionPatient());
    EXPECT_EQ(samples(*record), (std::vector<std::int16_t>{1, 2, 3, 4}));
}

TEST_F(QXDicomFileTest, FileWithoutAnImageDescriptionYieldsNoRecord) {
    // Each of these five attributes, taken out in turn, gives no record at all; unusable pixels,
    // by contrast, still give a record without data.
    for (const DcmTagKey& tag : {DCM_Rows, DCM_Columns, DCM_BitsAllocated, DCM_BitsStored, DCM_PhotometricInterpretation}) {
        SCOPED_TRACE(tag.toString().c_str());
        EXPECT_FALSE(read(fixture::image(2, 2, {{tag, std::nullopt}}), fixture::words({1, 2, 3, 4})));
    }
}

TEST_F(QXDicomFileTest, Spacing) {
    // PixelSpacing is read as row spacing then column spacing, so its first value is y and its
    // second is x: "0.7\0.6" gives x 0.6 and y 0.7. A single value serves for both. SliceThickness
    // is 7 in every case yet never becomes z: a missing or unusable SpacingBetweenSlices gives 1.
    const struct {
        std::optional<std::string> pixelSpacing;
        std::optional<std::string> between;
        float x, y, z;
    } cases[] = {
        {"0.7\\0.6", std::nullopt, 0.6f, 0.7f, 1.0f},
        {"0.5", "2.5", 0.5f, 0.5f, 2.5f},
        {"1.5e-1\\1.5e-1", "-3", 0.15f, 0.15f, 1.0f},
        {" 0.25 \\+0.75", "0", 0.75f, 0.25f, 1.0f},
        {"0\\-1", "abc", 1.0f, 1.0f, 1.0f},
        {"abc\\0.3", "1e999", 0.3f, 1.0f, 1.0f},
        {"0.2\\0.3\\0.4", std::nullopt, 1.0f, 1.0f, 1.0f},
        {"1e39\\1e39", std::nullopt, 1.0f, 1.0f, 1.0f},
        // What the float keeps must be a drawable spacing: from 0.0001 mm to 10 m.
        {"1e-320\\1e-46", "1e-320", 1.0f, 1.0f, 1.0f},
        {"1e38\\2e4", "1e5", 1.0f, 1.0f, 1.0f},
        {"1e-4\\1e4", "0.00009", 1e4f, 1e-4f, 1.0f},
    };
    // Each value is judged on its own: in "abc\0.3" only y falls to 1, and in "1e-4\1e4" both
    // values are kept while 0.00009, below 0.0001, gives z 1. Three values give 1 for both x and
    // y.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixelSpacing.value_or("-"));
        const auto record = read(fixture::image(1, 1, {{DCM_PixelSpacing, c.pixelSpacing},
                                                       {DCM_SpacingBetweenSlices, c.between},
                                                       {DCM_SliceThickness, "7"}}),
                                 fixture::words({0}));
        ASSERT_TRUE(record);
        EXPECT_FLOAT_EQ(record->cellSpaceX(), c.x);
        EXPECT_FLOAT_EQ(record->cellSpaceY(), c.y);
        EXPECT_FLOAT_EQ(record->cellSpaceZ(), c.z);
    }
}

TEST_F(QXDicomFileTest, WindowTakesTheFirstNumber) {
    // Only the first value of each list counts, so "40\400" with "350\1500" gives level 40 and
    // width 350. Spaces and a plus sign are accepted. An unreadable or overflowing level gives 0
    // rather than the 1024 default; a missing width keeps 1024, while nan gives 0.
    const struct {
        std::optional<std::string> center, width;
        float wl, ww;
    } cases[] = {
        {"40\\400", "350\\1500", 40.0f, 350.0f},
        {" -35.5", "+80", -35.5f, 80.0f},
        {"abc", std::nullopt, 0.0f, 1024.0f},
        {"1e39", "nan", 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.center.value_or("-"));
        const auto record = read(fixture::image(1, 1, {{DCM_WindowCenter, c.center}, {DCM_WindowWidth, c.width}}),
                                 fixture::words({0}));
        ASSERT_TRUE(record);
        EXPECT_FLOAT_EQ(record->wl(), c.wl);
        EXPECT_FLOAT_EQ(record->ww(), c.ww);
    }
}

// Every pair the file suggests, with its explanation; pairs that cannot be used are left out.
TEST_F(QXDicomFileTest, EveryWindowTheFileSuggestsWithItsExplanation) {
    using W = WindowSetting;
    // Pairs run only as far as both lists do, so three centers and two widths make two settings. A
    // missing explanation leaves each label empty, and an extra label is dropped. With "abc\40"
    // and "80\0.5", the first center is no number and the second width is 0.5, so neither pair is
    // kept.
    const struct {
        std::optional<std::string> center, width, explanation;
        std::vector<WindowSetting> settings;
    } cases[] = {
        {"40\\600", "80\\2800", "BRAIN\\BONE", {W{40, 80, "BRAIN"}, W{600, 2800, "BONE"}}},
        {"40\\600\\-600", "80\\2800", std::nullopt, {W{40, 80, ""}, W{600, 2800, ""}}},
        {"50", "350", "SOFT TISSUE\\EXTRA", {W{50, 350, "SOFT TISSUE"}}},
        {"abc\\40", "80\\0.5", "A\\B", {}},
        {std::nullopt, std::nullopt, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.center.value_or("-"));
        const auto record = read(fixture::image(1, 1,
                                                {{DCM_WindowCenter, c.center},
                                                 {DCM_WindowWidth, c.width},
                                                 {DCM_WindowCenterWidthExplanation, c.explanation}}),
                                 fixture::words({0}));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->windowSettings(), c.settings);
    }
}

TEST_F(QXDicomFileTest, MonochromeSamples) {
    const struct {
        const char* name;
        int bitsStored;
        int pixelRepresentation;
        std::optional<std::string> slope, intercept;
        std::vector<std::uint16_t> stored;
        std::vector<std::int16_t> expected;
        // A refused file still gives a record, with no buffer and a pixelProblem text that
        // contains this.
        const char* problem = nullptr;  // the file gives no image, and says this
    } cases[] = {
        {"12-bit mask and rescale", 12, 0, "1", "-1024", {0, 4095, 0xF123}, {-1024, 3071, -733}},
        {"10-bit mask", 10, 0, std::nullopt, std::nullopt, {0xFC05, 0x03FF}, {5, 1023}},
        {"other widths are not masked", 8, 0, std::nullopt, std::nullopt, {0x0123}, {0x0123}},
        {"signed 16-bit", 16, 1, "1", "0", {0xFC18}, {-1000}},
        {"signed 12-bit is sign-extended", 12, 1, std::nullopt, std::nullopt,
         {0x0FFF, 0x0800, 0x07FF, 0xF7FF}, {-1, -2048, 2047, 2047}},
        {"signed 10-bit then rescaled", 10, 1, "2", "0", {0x03FF, 0x0200}, {-2, -1024}},
        {"rescale truncates toward zero", 16, 0, "0.9", "0", {3}, {2}},
        {"negative rescale truncates toward zero", 16, 0, "0.9", "-5.4", {3}, {-2}},
        {"rescale is one fused multiply-add", 16, 0, "1.8653", "-1273", {683}, {0}},
        {"rescale saturates", 16, 0, "1", "0", {40000, 0}, {32767, 0}},
        {"signed rescale saturates below", 16, 1, "1", "-30000", {static_cast<std::uint16_t>(-10000)}, {-32768}},
        {"unsigned without rescale saturates", 16, 0, std::nullopt, std::nullopt, {50000, 32767}, {32767, 32767}},
        {"slope without intercept: no rescale", 16, 0, "2", std::nullopt, {100}, {100}},
        {"intercept without slope: no rescale", 16, 0, std::nullopt, "5", {100}, {100}},
        {"an overflowing slope is refused", 16, 0, "1e39", "5", {100}, {}, "its RescaleSlope \"1e39\" is not a finite number"},
        {"a slope beyond a double is refused", 16, 0, "1e309", "5", {100}, {}, "RescaleSlope \"1e309\""},
        {"a slope of nan is refused", 16, 0, "nan", "5", {100}, {}, "RescaleSlope \"nan\" is not a finite number"},
        {"a slope of inf is refused", 16, 0, "inf", "5", {100}, {}, "RescaleSlope \"inf\""},
        {"a slope of -inf is refused", 16, 0, "-inf", "5", {100}, {}, "RescaleSlope \"-inf\""},
        {"a slope without a number is refused", 16, 0, "abc", "5", {100}, {}, "RescaleSlope \"abc\""},
        {"an intercept of nan is refused", 16, 0, "2", "nan", {100}, {}, "its RescaleIntercept \"nan\" is not a finite number"},
        {"an intercept without a number is refused", 16, 0, "2", "x", {100}, {}, "RescaleIntercept \"x\""},
        {"a slope of 0 is refused", 16, 0, "0", "-1024", {100}, {}, "its RescaleSlope is 0, which would make every voxel -1024"},
    };
    // Worked cases: 0xF123 masked to 12 bits is 0x123, or 291, and 291 − 1024 is −733. Signed
    // 12-bit 0xF7FF keeps 0x7FF, or 2047, while 0x0800 takes the sign and gives −2048. 3 × 0.9 is
    // 2.7, cut to 2; 3 × 0.9 − 5.4 is −2.7, cut to −2. Unsigned 40000 saturates to 32767, and
    // signed −10000 − 30000 saturates to −32768.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both photometric readings must give the same samples, so MONOCHROME1 is not inverted
        // here.
        for (const char* photometric : {"MONOCHROME2", "MONOCHROME1"}) {
            const auto record =
                read(fixture::image(static_cast<int>(c.stored.size()), 1,
                                    {{DCM_BitsStored, std::to_string(c.bitsStored)},
                                     {DCM_HighBit, std::to_string(c.bitsStored - 1)},
                                     {DCM_PixelRepresentation, std::to_string(c.pixelRepresentation)},
                                     {DCM_PhotometricInterpretation, photometric},
                                     {DCM_RescaleSlope, c.slope},
                                     {DCM_RescaleIntercept, c.intercept}}),
                     fixture::words(c.stored));
            ASSERT_TRUE(record);
            if (c.problem) {
                EXPECT_FALSE(record->data()) << photometric;
                EXPECT_TRUE(record->pixelProblem().contains(QString::fromUtf8(c.problem)))
                    << record->pixelProblem().toStdString();
                continue;
            }
            EXPECT_EQ(samples(*record), c.expected) << photometric;
        }
    }
}

// A slope of 1 with a whole intercept takes an integer path; every stored word must come
// out as the one fused multiply-add in single precision gives it, at the edges of the
// integer path and just past them.
TEST_F(QXDicomFileTest, EveryWordRescalesAsTheFloatRuleGivesIt) {
    // Every possible 16-bit word once, 65536 of them, filling a 256 × 256 image.
    std::vector<std::uint16_t> every(65536);
    for (std::size_t i = 0; i < every.size(); ++i)
        every[i] = static_cast<std::uint16_t>(i);
    // Intercepts reach 8388608, −8388608 and beyond, and 20000.5, so float rounding and fractions
    // are tried alongside small whole values; "1.0" is a slope of 1 written another way.
    const struct {
        const char* slope;
        const char* intercept;
        int pixelRepresentation;
    } cases[] = {
        {"1", "-1024", 0}, {"1", "-1024", 1}, {"1", "8388608", 0}, {"1", "-8388608", 1},
        {"1", "-8388610", 0}, {"1", "20000.5", 0}, {"1.0", "-32768", 0}, {"1", "0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slope) + " " + c.intercept + " signed " + std::to_string(c.pixelRepresentation));
        const auto record = read(fixture::image(256, 256,
                                                {{DCM_PixelRepresentation, std::to_string(c.pixelRepresentation)},
                                                 {DCM_RescaleSlope, c.slope},
                                                 {DCM_RescaleIntercept, c.intercept}}),
                                 fixture::words(every));
        ASSERT_TRUE(record);
        const std::vector<std::int16_t> got = samples(*record);
        ASSERT_EQ(got.size(), every.size());
        // std::stof parses in single precision, as the rule under test does.
        const float slope = std::stof(c.slope), intercept = std::stof(c.intercept);
        for (std::size_t i = 0; i < every.size(); ++i) {
            // With PixelRepresentation 1 the word is read as a signed two's-complement value, so
            // 0xFFFF is −1.
            const float stored = c.pixelRepresentation ? static_cast<float>(static_cast<std::int16_t>(every[i]))
                                                       : static_cast<float>(every[i]);
            // One fused multiply-add, cut toward zero, then clamped to the int16 range.
            const float v = std::trunc(std::fma(stored, slope, intercept));
            const auto expected = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
            ASSERT_EQ(got[i], expected) << "word " << i;
        }
    }
}

// Kept global because qInstallMessageHandler takes a plain function pointer, which cannot capture
// a counter.
int pixelLogLines = 0;

void countPixelLogLines(QtMsgType, const QMessageLogContext&, const QString& message) {
    // Only lines with this prefix are counted, so other debug lines from loading do not change the
    // count.
    if (message.startsWith(QLatin1String("pix16: ")))
        ++pixelLogLines;
}

TEST_F(QXDicomFileTest, RescaledMonochrome1LogsEverySample) {
    // Turns on the debug messages of the qx.loading category so they reach the handler.
    QLoggingCategory::setFilterRules(QStringLiteral("qx.loading.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler(countPixelLogLines);
    const struct {
        const char* photometric;
        std::optional<std::string> intercept;
        // 1000 × 3 gives 3000 samples, and only MONOCHROME1 with a rescale logs one line per
        // sample. 1100 − 1024 gives 76.
        int lines;
    } cases[] = {
        {"MONOCHROME1", "-1024", 3000},
        {"MONOCHROME1", std::nullopt, 0},
        {"MONOCHROME2", "-1024", 0},
    };
    for (const auto& c : cases) {
        pixelLogLines = 0;
        const auto record = read(fixture::image(1000, 3, {{DCM_PhotometricInterpretation, c.photometric},
                                                          {DCM_RescaleSlope, "1"},
                                                          {DCM_RescaleIntercept, c.intercept}}),
                                 fixture::words(std::vector<std::uint16_t>(3000, 1100)));
        ASSERT_TRUE(record);
        EXPECT_EQ(pixelLogLines, c.lines) << c.photometric;
        EXPECT_EQ(samples(*record), std::vector<std::int16_t>(3000, c.intercept ? 76 : 1100));
    }
    // Puts back the previous handler and filter rules so later tests log as before.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}

TEST_F(QXDicomFileTest, EightBitMonochromeIsWidened) {
    // Unsigned 0, 200 and 255 minus 100 give −100, 100 and 155; the fourth byte only pads the
    // value to an even length.
    const auto unsignedRecord = read(fixture::image(3, 1, {{DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"},
                                                           {DCM_HighBit, "7"}, {DCM_RescaleSlope, "1"},
                                                           {DCM_RescaleIntercept, "-100"}}),
                                     fixture::bytes({0, 200, 255, 0}));
    ASSERT_TRUE(unsignedRecord);
    EXPECT_EQ(samples(*unsignedRecord), (std::vector<std::int16_t>{-100, 100, 155}));
    // Signed 8-bit 0xFF, 0x80 and 0x7F widen to −1, −128 and 127.
    const auto signedRecord = read(fixture::image(3, 1, {{DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"},
                                                         {DCM_HighBit, "7"}, {DCM_PixelRepresentation, "1"}}),
                                   fixture::bytes({0xFF, 0x80, 0x7F, 0}));
    ASSERT_TRUE(signedRecord);
    EXPECT_EQ(samples(*signedRecord), (std::vector<std::int16_t>{-1, -128, 127}));
}

TEST_F(QXDicomFileTest, OnlyTheFirstFrameOfARectangularImageIsKept) {
    std::vector<std::uint16_t> frames(400 * 300 * 10);
    // Values repeat every 30011 words and stay below 32768, so they come out unchanged. A
    // 120000-word frame leaves 29967 over after dividing by 30011, so frame 2 differs from frame
    // 1.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<std::uint16_t>(i % 30011);
    const auto record = read(fixture::image(400, 300, {{DCM_NumberOfFrames, "10"}}), fixture::words(frames));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->width(), 400u);
    EXPECT_EQ(record->height(), 300u);
    const auto out = samples(*record);
    ASSERT_EQ(out.size(), 400u * 300u);
    // The buffer equals the first 120000 words, which is frame 1 alone.
    EXPECT_TRUE(std::equal(out.begin(), out.end(), frames.begin()));
}

TEST_F(QXDicomFileTest, JpegLsYieldsTheUncompressedSamples) {
    std::vector<std::uint16_t> stored(37 * 23);
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<std::uint16_t>((i * 2654435761u) % 4096);
    const auto attributes = fixture::image(37, 23, {{DCM_BitsStored, "12"}, {DCM_HighBit, "11"},
                                                    {DCM_RescaleSlope, "1"}, {DCM_RescaleIntercept, "-1024"}});
    const auto plain = read(attributes, fixture::words(stored));
    const auto jpegLs = read(attributes, fixture::words(stored), EXS_JPEGLSLossless);
    ASSERT_TRUE(plain && plain->data() && jpegLs && jpegLs->data());
    EXPECT_EQ(jpegLs->xfer2(), QStringLiteral("JPEG-LS(Lossless)"));
    // Lossless JPEG-LS must give the very buffer the uncompressed file gives under the same
    // rescale.
    EXPECT_EQ(*jpegLs->data(), *plain->data());
}

TEST_F(QXDicomFileTest, RgbBecomesBlueGreenRed255) {
    // Pixel (10, 20, 30) becomes 30, 20, 10, 255, and (40, 50, 60) becomes 60, 50, 40, 255.
    const std::vector<std::uint8_t> expected{30, 20, 10, 255, 60, 50, 40, 255};
    const auto rgb = [](std::vector<fixture::Attribute> changes) {
        changes.insert(changes.end(), {{DCM_PhotometricInterpretation, "RGB"}, {DCM_SamplesPerPixel, "3"},
                                       {DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"}, {DCM_HighBit, "7"}});
        return fixture::image(2, 1, changes);
    };
    const auto interleaved = read(rgb({{DCM_PlanarConfiguration, "0"}}), fixture::bytes({10, 20, 30, 40, 50, 60}));
    ASSERT_TRUE(interleaved);
    EXPECT_EQ(pixelBytes(*interleaved), expected);
    // In planar order the reds 10 and 40 come first, then the greens 20 and 50, then the blues 30
    // and 60: the same two pixels as above.
    const auto planar = read(rgb({{DCM_PlanarConfiguration, "1"}}), fixture::bytes({10, 40, 20, 50, 30, 60}));
    ASSERT_TRUE(planar);
    EXPECT_EQ(pixelBytes(*planar), expected);
}

namespace {

// Three 8-bit components of a 6 x 4 image, interleaved: red = 10 + i, green = 100 + i, blue = 200 + i.
j2k::Image rgbImage() {
    j2k::Image image{6, 4, 3, 8, false, {}};
    // 24 pixels make the 6 × 4 image; the largest value, 223, fits in 8 bits.
    for (int i = 0; i < 24; ++i)
        image.samples.insert(image.samples.end(), {10 + i, 100 + i, 200 + i});
    return image;
}

// The bytes the record should hold for an interleaved image: blue, green, red and 255 for each
// pixel.
std::vector<std::uint8_t> bgra(const j2k::Image& image) {
    std::vector<std::uint8_t> out;
    for (std::size_t p = 0; p < image.samples.size(); p += 3)
        out.insert(out.end(), {static_cast<std::uint8_t>(image.samples[p + 2]),
                               static_cast<std::uint8_t>(image.samples[p + 1]),
                               static_cast<std::uint8_t>(image.samples[p]), 255});
    return out;
}

std::vector<fixture::Attribute> colourAttributes(const char* photometric, const char* planar) {
    return fixture::image(6, 4, {{DCM_PhotometricInterpretation, photometric}, {DCM_SamplesPerPixel, "3"},
                                 {DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"}, {DCM_HighBit, "7"},
                                 {DCM_PlanarConfiguration, planar}});
}

}  // namespace

// The decoder undoes a JPEG 2000 colour transform: the record holds RGB, and says so.
TEST_F(QXDicomFileTest, Jpeg2000ColourTransformsDecodeToRgb) {
    const struct {
        const char* photometric;
        j2k::Coding coding;
        E_TransferSyntax xfer;
    } cases[] = {
        {"YBR_RCT", {.colourTransform = true}, EXS_JPEG2000LosslessOnly},
        {"YBR_ICT", {.colourTransform = true, .irreversible = true}, EXS_JPEG2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.photometric);
        const QString path = dir.filePath(QStringLiteral("%1.dcm").arg(QLatin1String(c.photometric)));
        ASSERT_TRUE(j2k::write(path, colourAttributes(c.photometric, "0"), j2k::encode(rgbImage(), c.coding), c.xfer));
        const auto record = QXDicomFile::initWithDCMFile3(path);
        ASSERT_TRUE(record && record->data());
        EXPECT_EQ(record->photinterpret(), QStringLiteral("RGB"));
        const auto pixels = pixelBytes(*record);
        ASSERT_EQ(pixels.size(), 6u * 4u * 4u);
        // Only the reversible transform is compared exactly; the irreversible one is lossy, so
        // only its size is checked.
        if (c.xfer == EXS_JPEG2000LosslessOnly) {
            EXPECT_EQ(pixels, bgra(rgbImage()));
        }
    }
}

// A JPEG 2000 decoder gives colour by pixel whatever PlanarConfiguration says (the standard
// wants 0 there); the image must not be taken apart a second time.
TEST_F(QXDicomFileTest, PlanarConfigurationDoesNotScrambleDecodedJpeg2000Colour) {
    for (const char* planar : {"0", "1"}) {
        SCOPED_TRACE(planar);
        const QString path = dir.filePath(QStringLiteral("planar%1.dcm").arg(QLatin1String(planar)));
        // Encoded with the default coding; both PlanarConfiguration values must give the bytes of
        // the interleaved image.
        ASSERT_TRUE(j2k::write(path, colourAttributes("RGB", planar), j2k::encode(rgbImage())));
        const auto record = QXDicomFile::initWithDCMFile3(path);
        ASSERT_TRUE(record && record->data());
        EXPECT_EQ(pixelBytes(*record), bgra(rgbImage()));
    }
}

TEST_F(QXDicomFileTest, PixelsThatCannotFillTheImageYieldNoData) {
    // Each case gives a record but no buffer. 65535 × 65535 × 3 is about 1.29 × 10^10 samples,
    // past 2^32 before any byte width is counted.
    const struct {
        const char* name;
        std::vector<fixture::Attribute> changes;
        QByteArray pixels;
    } cases[] = {
        {"too few words", {}, fixture::words({1, 2, 3})},
        {"no pixel data", {}, QByteArray()},
        {"32 bits allocated", {{DCM_BitsAllocated, "32"}, {DCM_BitsStored, "32"}, {DCM_HighBit, "31"}},
         fixture::words({1, 2, 3, 4, 5, 6, 7, 8})},
        {"16-bit RGB", {{DCM_PhotometricInterpretation, "RGB"}, {DCM_SamplesPerPixel, "3"}},
         fixture::words(std::vector<std::uint16_t>(12, 7))},
        {"RGB with one sample per pixel", {{DCM_PhotometricInterpretation, "RGB"}, {DCM_BitsAllocated, "8"},
                                           {DCM_BitsStored, "8"}, {DCM_HighBit, "7"}},
         fixture::bytes({1, 2, 3, 4})},
        {"palette colour", {{DCM_PhotometricInterpretation, "PALETTE COLOR"}}, fixture::words({1, 2, 3, 4})},
        {"frame size overflowing 32 bits", {{DCM_Rows, "65535"}, {DCM_Columns, "65535"}, {DCM_SamplesPerPixel, "3"}},
         fixture::words({1, 2, 3, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = read(fixture::image(2, 2, c.changes), c.pixels);
        ASSERT_TRUE(record);
        EXPECT_FALSE(record->data());
    }
}

TEST_F(QXDicomFileTest, TextInOtherCharacterSetsBecomesUnicode) {
    const struct {
        std::optional<std::string> characterSet;
        std::string name;
        QString expected;
    } cases[] = {
        {"ISO_IR 100", "M\xFCller^J\xE9r\xF4me", QStringLiteral(u"Müller^Jérôme")},
        {"ISO_IR 192", "M\xC3\xBCller", QStringLiteral(u"Müller")},
        {std::nullopt, "M\xFCller", QStringLiteral(u"Müller")},          // no valid UTF-8: Latin-1
        {"ISO_IR 999", "M\xFCller", QStringLiteral(u"Müller")},          // unknown set: Latin-1
        {"ISO_IR 144", "\xB8\xD2\xD0\xDD", QStringLiteral(u"Иван")},     // Cyrillic
        {"ISO_IR 100", "Plain^Name", QStringLiteral(u"Plain^Name")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto record = read(fixture::image(1, 1, {{DCM_SpecificCharacterSet, c.characterSet},
                                                       {DCM_PatientName, c.name}}),
                                 fixture::words({0}));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->patientName(), c.expected);
    }
}

TEST_F(QXDicomFileTest, OptionalSeriesAttributes) {
    const auto record = read(fixture::image(1, 1, {{DCM_SeriesInstanceUID, "1.2.3.4"},
                                                   {DCM_SeriesDescription, "Head"},
                                                   {DCM_ImagePositionPatient, "-10.5\\2e1\\+3"},
                                                   {DCM_ImageOrientationPatient, "1\\0\\0\\0\\1"},
                                                   {DCM_InstanceNumber, "17"}}),
                             fixture::words({0}));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->seriesInstanceUID(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(record->seriesDescription(), QStringLiteral("Head"));
    EXPECT_EQ(record->instanceNumber(), QStringLiteral("17"));
    ASSERT_TRUE(record->imagePositionPatient());
    // "2e1" and "+3" read as 20 and 3.
    EXPECT_EQ(*record->imagePositionPatient(), (std::array<double, 3>{-10.5, 20.0, 3.0}));
    EXPECT_FALSE(record->imageOrientationPatient());  // five values are no orientation
}

}  // namespace
