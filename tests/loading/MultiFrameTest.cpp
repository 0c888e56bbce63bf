// Multi-frame files open as one volume: an enhanced file's frames are arranged by their own
// positions like the files of a series, a classic file's frames are stacked in file order.
#include "loading/VolumeLoad.h"
#include "loading/series/SeriesReader.h"

#include "MultiFrameFixture.h"
#include "../support/PydicomFiles.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Reads every file into one dictionary sized for them, then hands the dictionary and the first
// path to seriesLoad, so callers must pass at least one file for front() to be valid.
VolumeLoad load(const QStringList& files) {
    const auto dictionary = std::make_shared<SeriesDictionary>(files.size());
    readSeriesFiles(files, {0, files.size()}, *dictionary);
    return seriesLoad(dictionary, files.front());
}

// Copies the volume's bytes into 16-bit samples in machine order; size() / 2 drops an odd last
// byte, and memcpy does not rely on the buffer's alignment.
std::vector<std::int16_t> voxels(const VolumeLoad& loaded) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(loaded.volume->data()->size() / 2));
    std::memcpy(out.data(), loaded.volume->data()->constData(), out.size() * 2);
    return out;
}

// Frames written against the order of their positions, each with its own rescale.
const std::vector<frames::Frame> kFrames{{4, "1", "-1000"}, {0, "2", "0"}, {2, "0.5", "10"}, {6, "1", "0"}};

// The single files are the reference: each transfer syntax's enhanced file must give the same
// samples, spacing, geometry, notice and warnings, so the expected volume is stated once, through
// the singles.
TEST(MultiFrame, AnEnhancedFileGivesTheVolumeOfItsFramesAsSingleFiles) {
    QTemporaryDir dir;
    const VolumeLoad singles = load(frames::writeSingles(dir.filePath("singles"), kFrames));
    ASSERT_FALSE(singles.refused()) << singles.refusal.informativeText.toStdString();
    // Stacked by position: frame 2 (z 0), 3 (z 2), 1 (z 4), 4 (z 6), each voxel rescaled by
    // its own frame's slope and intercept.
    const std::vector<std::int16_t> expected = voxels(singles);
    // Four frames of 4 x 3 voxels, so slice k of the volume starts at index 12 k.
    ASSERT_EQ(expected.size(), 4u * 12u);
    // The checks take the stored first voxel of frame n as 100 n and its last as 100 n + 11. Frame
    // 2 with slope 2 gives 400, frame 3 gives 300 x 0.5 + 10 = 160, frame 1 gives 100 - 1000 =
    // -900, and frame 4's last voxel 411 is unscaled.
    EXPECT_EQ(expected[0], 2 * 200);
    EXPECT_EQ(expected[12], 300 / 2 + 10);
    EXPECT_EQ(expected[24], 100 - 1000);
    EXPECT_EQ(expected[36 + 11], 411);

    const struct {
        const char* name;
        E_TransferSyntax xfer;
    } cases[] = {
        {"explicit little endian", EXS_LittleEndianExplicit},
        {"implicit little endian", EXS_LittleEndianImplicit},
        {"explicit big endian", EXS_BigEndianExplicit},
        {"deflated", EXS_DeflatedLittleEndianExplicit},
        {"RLE", EXS_RLELossless},
        {"JPEG-LS lossless", EXS_JPEGLSLossless},
        {"JPEG lossless", EXS_JPEGProcess14SV1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The enum value as a number keeps each case's file apart within the one temporary folder.
        const QString path = dir.filePath(QStringLiteral("enhanced-%1.dcm").arg(static_cast<int>(c.xfer)));
        ASSERT_TRUE(frames::writeEnhanced(path, kFrames, c.xfer));
        const VolumeLoad enhanced = load({path});
        ASSERT_FALSE(enhanced.refused()) << enhanced.refusal.informativeText.toStdString();
        EXPECT_EQ(voxels(enhanced), expected);
        EXPECT_EQ(enhanced.volume->depth(), 4u);
        // Positions 0, 2, 4, 6 give a step of 2 mm; the X spacing comes from the shared
        // PixelSpacing of 0.5.
        EXPECT_EQ(enhanced.volume->cellspaceZ(), 2.0f);
        EXPECT_EQ(enhanced.volume->cellspaceX(), 0.5f);
        EXPECT_EQ(enhanced.geometry, singles.geometry);
        EXPECT_EQ(enhanced.notice, singles.notice);
        EXPECT_EQ(enhanced.warnings, singles.warnings);
    }
}

TEST(MultiFrame, AMissingFrameIsNamedByFileAndFrame) {
    QTemporaryDir dir;
    const QString path = dir.filePath("gap.dcm");
    // Positions 0 to 6 in steps of 2, then 12: the jump of 6 leaves empty slots, yet the spacing
    // stays 2 and a warning mentions missing frames.
    ASSERT_TRUE(frames::writeEnhanced(path, {{0}, {2}, {4}, {6}, {12}}, EXS_LittleEndianExplicit));
    const VolumeLoad loaded = load({path});
    ASSERT_FALSE(loaded.refused());
    EXPECT_EQ(loaded.volume->cellspaceZ(), 2.0f);
    const QString warned = loaded.warnings.join('\n');
    EXPECT_TRUE(warned.contains("missing")) << warned.toStdString();

    const QString twice = dir.filePath("twice.dcm");
    // Frames 2 and 3 share z 2, so only two slices remain, and the warning names the file together
    // with frame 3, the second frame at that position.
    ASSERT_TRUE(frames::writeEnhanced(twice, {{0}, {2}, {2}}, EXS_LittleEndianExplicit));
    const VolumeLoad same = load({twice});
    ASSERT_FALSE(same.refused());
    EXPECT_EQ(same.volume->depth(), 2u);
    const QString sameWarned = same.warnings.join('\n');
    EXPECT_TRUE(sameWarned.contains("twice.dcm frame 3")) << sameWarned.toStdString();
}

// writeEnhanced rewrites NumberOfFrames to 50 after encoding four frames. Uncompressed, 50 frames
// of 4 x 3 16-bit voxels need 50 x 24 = 1200 bytes; with RLE the message speaks of fewer frames
// than 50. In both cases the refusal names the file.
TEST(MultiFrame, AFrameCountThePixelDataCannotHoldIsRefusedByName) {
    const struct {
        const char* name;
        E_TransferSyntax xfer;
        const char* reason;
    } cases[] = {
        {"uncompressed", EXS_LittleEndianExplicit, "but 50 frames of 4 x 3 pixels of 16 bits need 1200"},
        {"RLE", EXS_RLELossless, "fewer than its 50 frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("claims.dcm");
        ASSERT_TRUE(frames::writeEnhanced(path, kFrames, c.xfer, "50"));
        const VolumeLoad loaded = load({path});
        ASSERT_TRUE(loaded.refused());
        const QString told = loaded.refusal.informativeText;
        EXPECT_TRUE(told.contains("claims.dcm")) << told.toStdString();
        EXPECT_TRUE(told.contains(QString::fromLatin1(c.reason))) << told.toStdString();
    }
}

// A classic file has one position for all frames. The step comes from SpacingBetweenSlices, else
// from SliceThickness with a warning, else 1 mm with a warning; in every case the notice stays
// empty.
TEST(MultiFrame, AClassicFileStacksItsFramesInOrderAlongTheNormal) {
    const struct {
        const char* name;
        std::vector<fixture::Attribute> attributes;
        float spacing;
        const char* warning;  // empty: none
    } cases[] = {
        {"SpacingBetweenSlices",
         {{DCM_SpacingBetweenSlices, "2.5"}, {DCM_SliceThickness, "3"}},
         2.5f,
         ""},
        {"SliceThickness alone", {{DCM_SliceThickness, "3"}}, 3.0f, "stacked at their SliceThickness, 3 mm"},
        {"neither", {}, 1.0f, "stacked 1 mm apart"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("classic.dcm");
        auto attributes = c.attributes;
        attributes.push_back({DCM_ImagePositionPatient, "10\\20\\30"});
        attributes.push_back({DCM_ImageOrientationPatient, "0\\1\\0\\0\\0\\-1"});
        ASSERT_TRUE(frames::writeClassic(path, 3, attributes));
        const VolumeLoad loaded = load({path});
        ASSERT_FALSE(loaded.refused()) << loaded.refusal.informativeText.toStdString();
        EXPECT_EQ(loaded.volume->depth(), 3u);
        EXPECT_FLOAT_EQ(loaded.volume->cellspaceZ(), c.spacing);
        const std::vector<std::int16_t> v = voxels(loaded);
        // First voxels of 100, 200 and 300, one frame per 12 voxels, show frames 1, 2 and 3 in
        // file order.
        EXPECT_EQ(v[0], 100);
        EXPECT_EQ(v[12], 200);
        EXPECT_EQ(v[24], 300);
        // Sagittal frames: the normal is row x column = (0,1,0) x (0,0,-1) = (-1,0,0).
        EXPECT_EQ(loaded.geometry.origin, (Vector3{10, 20, 30}));
        // Slice index 2 lies two steps along the normal (-1,0,0) from x 10: with
        // SpacingBetweenSlices 2.5 that is 10 - 5 = 5.
        EXPECT_NEAR(loaded.geometry.millimetres({0, 0, 2})[0], 10 - 2 * c.spacing, 1e-4);
        const QString warned = loaded.warnings.join('\n');
        // An empty warning string in the table means no warnings at all.
        if (*c.warning)
            EXPECT_TRUE(warned.contains(QString::fromLatin1(c.warning))) << warned.toStdString();
        else
            EXPECT_TRUE(warned.isEmpty()) << warned.toStdString();
        EXPECT_TRUE(loaded.notice.isEmpty()) << loaded.notice.toStdString();
    }
}

// The enhanced file holds four frames of one series and writeSeries writes two single slices. The
// four-slice series opens even though a single slice comes first in the list, and the notice
// counts the two files left out.
TEST(MultiFrame, AFolderMixingAMultiFrameFileAndSingleFilesOpensTheLargerSeries) {
    QTemporaryDir dir;
    ASSERT_TRUE(frames::writeEnhanced(dir.filePath("enhanced.dcm"), kFrames, EXS_LittleEndianExplicit));
    ASSERT_TRUE(series::writeSeries(dir.path(), 2));
    const VolumeLoad loaded = load({dir.filePath("slice1.dcm"), dir.filePath("enhanced.dcm"), dir.filePath("slice2.dcm")});
    ASSERT_FALSE(loaded.refused());
    EXPECT_EQ(loaded.volume->depth(), 4u);
    EXPECT_EQ(loaded.source.seriesInstanceUID, QString::fromStdString(frames::kSeriesUID));
    EXPECT_TRUE(loaded.notice.contains("left out 2 files of other series")) << loaded.notice.toStdString();
}

// A file written by another program, and its frames decompressed by DCMTK's own tool.
TEST(MultiFrame, RleColourFramesGiveTheirDecompressedTwin) {
    QTemporaryDir dir;
    const QString compressed = pydicomFile("SC_rgb_rle_2frame.dcm");
    const QString plain = dir.filePath("plain.dcm");
    // dcmdrle must exit with 0 before anything is compared.
    ASSERT_EQ(QProcess::execute("dcmdrle", {compressed, plain}), 0);
    const VolumeLoad a = load({compressed});
    const VolumeLoad b = load({plain});
    ASSERT_FALSE(a.refused()) << a.refusal.informativeText.toStdString();
    ASSERT_FALSE(b.refused());
    EXPECT_EQ(a.volume->depth(), 2u);
    EXPECT_EQ(a.photometric, 0);
    // Both files must give byte-identical volumes, so the loader's RLE decoding matches the
    // decompressing tool.
    EXPECT_EQ(*a.volume->data(), *b.volume->data());
    // The two frames differ: the second is not the first read again.
    const QByteArray& bytes = *a.volume->data();
    // With two frames, the first half of the bytes is frame 1 and the last half is frame 2.
    EXPECT_NE(bytes.first(bytes.size() / 2), bytes.last(bytes.size() / 2));
}

}  // namespace
