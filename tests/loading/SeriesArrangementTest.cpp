// How the files of a load become one volume, and what the user is told about the rest.
#include "loading/series/SeriesArrangement.h"
#include "loading/series/SeriesVolume.h"

#include "J2KFixture.h"
#include "SeriesFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct File {
    const char* name;
    series::Slice slice;
    bool garbage = false;  // not DICOM at all
    bool jpeg2000Colour = false;  // the slice's size, in colour: YBR_RCT in JPEG 2000
    const char* declaredSyntax = nullptr;  // a syntax the meta header names instead of the slice's
};

bool writeJpeg2000Colour(const QString& path, const series::Slice& s) {
    j2k::Image image{s.width, s.height, 3, 8, false, std::vector<int>(static_cast<std::size_t>(s.width * s.height * 3), 90)};
    return j2k::write(path,
                      fixture::image(s.width, s.height,
                                     {{DCM_SeriesInstanceUID, s.seriesUID},
                                      {DCM_InstanceNumber, std::to_string(s.instance.value_or(1))},
                                      {DCM_ImageOrientationPatient, s.orientation}, {DCM_PixelSpacing, "0.5\\0.5"},
                                      {DCM_PhotometricInterpretation, "YBR_RCT"}, {DCM_SamplesPerPixel, "3"},
                                      {DCM_BitsAllocated, "8"}, {DCM_BitsStored, "8"}, {DCM_HighBit, "7"},
                                      {DCM_PlanarConfiguration, "0"}}),
                      j2k::encode(image, {.resolutions = 1, .colourTransform = true}));
}

std::vector<SeriesDictionary::FileRead> readAll(const QTemporaryDir& dir, const std::vector<File>& files) {
    std::vector<SeriesDictionary::FileRead> reads;
    for (const File& f : files) {
        const QString path = dir.filePath(QString::fromUtf8(f.name));
        if (f.garbage) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a DICOM file");
        } else if (f.jpeg2000Colour) {
            EXPECT_TRUE(writeJpeg2000Colour(path, f.slice)) << f.name;
        } else {
            EXPECT_TRUE(series::write(path, f.slice)) << f.name;
        }
        if (f.declaredSyntax) {
            EXPECT_TRUE(fixture::declareSyntax(path, f.declaredSyntax)) << f.name;
        }
        reads.push_back({path, QXDicomFile::initWithDCMFile3(path), static_cast<qsizetype>(reads.size()), 0, {}});
    }
    return reads;
}

series::Slice numbered(std::optional<int> instance, double z = 0) {
    series::Slice s;
    s.instance = instance;
    s.z = z;
    return s;
}

// The instance numbers of the stacked slices, read back from their voxels.
std::vector<int> stackedInstances(const SeriesArrangement& a) {
    std::vector<int> instances;
    for (const auto& r : a.slices)
        instances.push_back(reinterpret_cast<const std::int16_t*>(r->data()->constData())[0] / 100);
    return instances;
}

// Every text is in what was told; nothing is told when none is expected.
void expectTold(const QString& told, const std::vector<const char*>& texts) {
    if (texts.empty()) {
        EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    }
    for (const char* text : texts)
        EXPECT_TRUE(told.contains(QString::fromUtf8(text))) << text << " not in: " << told.toStdString();
}

}  // namespace

TEST(SeriesArrangementTest, WhatIsStackedAndWhatTheUserIsTold) {
    series::Slice other = numbered(1);
    other.seriesUID = "1.2.826.0.1.3680043.10.1143.9.2";
    series::Slice otherTwo = other;
    otherTwo.instance = 2;
    series::Slice wide = numbered(2);
    wide.width = 5;
    series::Slice colour = numbered(2);
    colour.photometric = "RGB";
    series::Slice unsupported = numbered(3);
    unsupported.photometric = "YBR_FULL";
    series::Slice rle = numbered(2);
    rle.xfer = EXS_RLELossless;
    series::Slice jpegLossless = numbered(3);
    jpegLossless.xfer = EXS_JPEGProcess14SV1;
    series::Slice compressed = numbered(4);
    compressed.xfer = EXS_RLELossless;

    const struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<int> stacked;  // empty: refused
        std::vector<const char*> told;  // in the refusal when refused, else in the notice
        std::vector<const char*> warned = {};  // in the warnings, not in the notice
    } cases[] = {
        {"an offset stacks without a word",
         {{"c.dcm", numbered(12)}, {"a.dcm", numbered(10)}, {"b.dcm", numbered(11)}},
         {10, 11, 12},
         {}},
        {"gaps stack in ascending order and are named",
         {{"c.dcm", numbered(30)}, {"a.dcm", numbered(10)}, {"b.dcm", numbered(12)}},
         {10, 12, 30},
         {},
         {"Instances 11 and 13 to 29 are missing: distances between slices may be wrong."}},
        {"many gaps: the first few, then how many more",
         {{"1.dcm", numbered(1)}, {"3.dcm", numbered(3)}, {"5.dcm", numbered(5)}, {"7.dcm", numbered(7)},
          {"9.dcm", numbered(9)}, {"11.dcm", numbered(11)}, {"13.dcm", numbered(13)}, {"20.dcm", numbered(20)}},
         {1, 3, 5, 7, 9, 11, 13, 20},
         {},
         {"Instances 2, 4, 6, 8, 10 and 2 more gaps (12 instances in all) are missing"}},
        {"an unreadable file and one without pixels are skipped and named",
         {{"1.dcm", numbered(1)}, {"junk.dcm", {}, true}, {"ybr.dcm", unsupported}, {"2.dcm", numbered(2)}},
         {1, 2},
         {"2 files skipped", "junk.dcm (not a readable DICOM image)", "ybr.dcm", "YBR_FULL"}},
        {"compressed slices stack with plain ones; syntaxes without a decoder are skipped by name",
         {{"1.dcm", numbered(1)}, {"2.dcm", rle}, {"3.dcm", jpegLossless},
          {"xl.dcm", compressed, false, false, "1.2.840.10008.1.2.4.112"},
          {"mpeg.dcm", compressed, false, false, "1.2.840.10008.1.2.4.100"}},
         {1, 2, 3},
         {"2 files skipped", "xl.dcm (JPEG XL is not supported)",
          "mpeg.dcm (MPEG2 Main Profile @ Main Level is not supported)"}},
        {"the series with the most files is opened, the others counted",
         {{"o1.dcm", other}, {"m1.dcm", numbered(1)}, {"m2.dcm", numbered(2)}, {"m3.dcm", numbered(3)},
          {"o2.dcm", otherTwo}},
         {1, 2, 3},
         {"2 series", "Fixture 1", "with 3 files", "left out 2 files of other series"}},
        {"duplicate numbers keep the first file in the list; absent numbers count as 1",
         {{"first.dcm", numbered(std::nullopt)}, {"one.dcm", numbered(1)}, {"two.dcm", numbered(2)},
          {"again.dcm", numbered(2)}},
         {1, 2},
         {},
         {"2 files left out", "one.dcm", "again.dcm"}},
        {"nothing usable is refused",
         {{"junk.dcm", {}, true}, {"ybr.dcm", unsupported}},
         {},
         {"None of the 2 files", "junk.dcm", "ybr.dcm"}},
        {"slices of another size make a stack of their own, left out and counted",
         {{"one.dcm", numbered(1)}, {"wide.dcm", wide}, {"two.dcm", numbered(3)}},
         {1, 3},
         {"1 file of the series left out", "differ from the 2 files opened in size"},
         {"Instance 2 is missing"}},
        {"colour mixed with grey is refused",
         {{"one.dcm", numbered(1)}, {"rgb.dcm", colour}},
         {},
         {"colour and grey", "rgb.dcm is RGB", "one.dcm is MONOCHROME2"}},
        {"JPEG 2000 colour mixed with grey is refused",
         {{"one.dcm", numbered(1)}, {"two.dcm", numbered(2)}, {"c3.dcm", numbered(3), false, true},
          {"c4.dcm", numbered(4), false, true}},
         {},
         {"colour and grey", "c3.dcm is RGB", "one.dcm is MONOCHROME2"}},
        {"a single file stacks whatever its number",
         {{"seven.dcm", numbered(7)}},
         {7},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const SeriesArrangement a = arrangeSeries(readAll(dir, c.files));
        EXPECT_EQ(stackedInstances(a), c.stacked);
        EXPECT_EQ(a.refused(), c.stacked.empty());
        const QString& told = a.refused() ? a.refusal : a.notice;
        expectTold(told, c.told);
        expectTold(a.warnings.join(QLatin1Char('\n')), c.warned);
    }
}

// Slices are stacked by their positions along the normal, whatever their instance numbers
// or the order of the files; what is odd about the positions is told with its size.
TEST(SeriesArrangementTest, SlicesAreStackedByTheirPositions) {
    const auto at = [](int instance, double z, double y = 0) {
        series::Slice s = numbered(instance, z);
        s.y = y;
        return s;
    };
    series::Slice sagittal = at(9, 1);
    sagittal.orientation = "0\\1\\0\\0\\0\\-1";
    series::Slice unpositioned = at(3, 0);
    unpositioned.positioned = false;
    const double tilt = std::tan(15 * std::numbers::pi / 180);
    const struct Case {
        const char* what;
        std::vector<File> files;
        std::vector<int> stacked;
        float spacing;
        std::vector<const char*> warned;  // empty: no warning
        std::vector<const char*> told = {};  // in the notice; empty: nothing
    } cases[] = {
        {"numbers in order", {{"a", at(1, 0)}, {"b", at(2, 2)}, {"c", at(3, 4)}}, {1, 2, 3}, 2, {}},
        {"numbers against the positions", {{"a", at(1, 4)}, {"b", at(2, 2)}, {"c", at(3, 0)}}, {3, 2, 1}, 2, {}},
        {"files listed against the positions", {{"c", at(3, 4)}, {"a", at(1, 0)}, {"b", at(2, 2)}}, {1, 2, 3}, 2, {}},
        {"numbers that restart", {{"a", at(1, 0)}, {"b", at(2, 2)}, {"c", at(1, 4)}, {"d", at(2, 6)}}, {1, 2, 1, 2}, 2, {}},
        {"a missing slice",
         {{"a", at(1, 0)}, {"b", at(2, 2)}, {"c", at(3, 4)}, {"e", at(5, 8)}, {"f", at(6, 10)}},
         {1, 2, 3, 5, 6},
         2,
         {"Slices are missing", "jump by 4 mm between 4 mm and 8 mm (about 1 slice missing)", "steps are 2 mm"}},
        {"uneven steps",
         {{"a", at(1, 0)}, {"b", at(2, 2)}, {"c", at(3, 4.5)}, {"d", at(4, 6.5)}},
         {1, 2, 3, 4},
         2,
         {"unevenly spaced", "from 2 mm to 2.5 mm"}},
        {"a gantry tilt",
         {{"a", at(1, 0, 0)}, {"b", at(2, 2, 2 * tilt)}, {"c", at(3, 4, 4 * tilt)}},
         {1, 2, 3},
         2,
         {"tilted by 15.0 degrees", "drift 1.072 mm"}},
        {"two files at one position",
         {{"a", at(1, 0)}, {"late", at(5, 2)}, {"b", at(2, 2)}, {"c", at(3, 4)}},
         {1, 2, 3},
         2,
         {"1 file left out because another file lies at the same position: late"}},
        {"a localiser in another plane",
         {{"a", at(1, 0)}, {"loc", sagittal}, {"b", at(2, 2)}, {"c", at(3, 4)}},
         {1, 2, 3},
         2,
         {},
         {"1 file of the series left out", "orientation"}},
        {"a slice without a position stacks by number", {{"a", at(2, 0)}, {"b", at(1, 2)}, {"c", unpositioned}},
         {1, 2, 3},
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const SeriesArrangement a = arrangeSeries(readAll(dir, c.files));
        EXPECT_EQ(stackedInstances(a), c.stacked);
        EXPECT_FLOAT_EQ(a.cellSpaceZ, c.spacing);
        expectTold(a.warnings.join(QLatin1Char('\n')), c.warned);
        expectTold(a.notice, c.told);
    }
}

TEST(SeriesArrangementTest, TheSliceSpacingComesFromThePositionsOrElseFromTheAttributes) {
    const struct {
        const char* what;
        std::optional<std::string> spacingBetweenSlices;
        double zStep;
        int slices;
        float expected;
        std::optional<std::string> sliceThickness = std::nullopt;
        bool positioned = true;
    } cases[] = {
        {"the positions win over the attribute", "3.0", 2.0, 2, 2.0f},
        {"without it, the step of the positions", std::nullopt, 2.5, 3, 2.5f},
        {"positions going down give a positive step", std::nullopt, -0.625, 2, 0.625f},
        {"equal positions leave the default", std::nullopt, 0.0, 2, 1.0f},
        {"equal positions take the attribute", "3.0", 0.0, 2, 3.0f},
        {"equal positions take the slice thickness after it", std::nullopt, 0.0, 2, 1.25f, "1.25"},
        {"no positions take the slice thickness", std::nullopt, 2.0, 3, 1.25f, "1.25", false},
        {"one slice leaves the default", std::nullopt, 2.0, 1, 1.0f},
        {"positions too far apart for a float leave the default", std::nullopt, 1e300, 2, 1.0f},
        {"positions too close for a float leave the default", std::nullopt, 1e-300, 2, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        std::vector<File> files;
        std::vector<std::string> names;
        for (int k = 1; k <= c.slices; ++k)
            names.push_back("s" + std::to_string(k) + ".dcm");
        for (int k = 1; k <= c.slices; ++k) {
            series::Slice s = numbered(k, c.zStep * (k - 1));
            s.spacingBetweenSlices = c.spacingBetweenSlices;
            s.sliceThickness = c.sliceThickness;
            s.positioned = c.positioned;
            files.push_back({names[static_cast<std::size_t>(k - 1)].c_str(), s});
        }
        EXPECT_FLOAT_EQ(arrangeSeries(readAll(dir, files)).cellSpaceZ, c.expected);
    }
}

TEST(SeriesArrangementTest, TheDistanceRunsAlongTheNormalOfObliqueSlices) {
    QTemporaryDir dir;
    std::vector<SeriesDictionary::FileRead> reads;
    // Slices tilted 45 degrees about x, 2 mm apart along their normal (0, -0.7071, 0.7071).
    for (int k = 0; k < 2; ++k) {
        const QString path = dir.filePath(QStringLiteral("t%1.dcm").arg(k));
        const double step = 2.0 * k / std::sqrt(2.0);
        ASSERT_TRUE(fixture::write(path,
                                   fixture::image(2, 2,
                                                  {{DCM_InstanceNumber, std::to_string(k + 1)},
                                                   {DCM_ImagePositionPatient, "7\\" + std::to_string(-step) + "\\" + std::to_string(step)},
                                                   {DCM_ImageOrientationPatient, "1\\0\\0\\0\\0.70710678\\0.70710678"}}),
                                   fixture::words({1, 2, 3, 4})));
        reads.push_back({path, QXDicomFile::initWithDCMFile3(path), k, 0, {}});
    }
    EXPECT_NEAR(arrangeSeries(reads).cellSpaceZ, 2.0, 1e-4);
}

TEST(SeriesVolumeTest, PhotometricCodesCompareExactly) {
    const struct {
        const char* text;
        int code;
    } cases[] = {{"RGB", 0}, {"MONOCHROME1", 1}, {"MONOCHROME2", 2}, {"YBR_FULL", 2}, {"rgb", 2}, {"", 2}};
    for (const auto& c : cases)
        EXPECT_EQ(photometricCode(QString::fromLatin1(c.text)), c.code) << c.text;
}

TEST(SeriesVolumeTest, StackingRefusesAMissingOrShortSlice) {
    QTemporaryDir dir;
    const auto one = QXDicomFile::initWithDCMFile3(
        (series::write(dir.filePath("1.dcm"), numbered(1)), dir.filePath("1.dcm")));
    ASSERT_TRUE(one);
    SeriesDictionary gap;
    gap.setSlices({one, nullptr, one}, 1);
    EXPECT_FALSE(stackSeries(gap));

    SeriesDictionary whole;
    whole.setSlices({one, one}, 1);
    const VoxelBuffer stacked = stackSeries(whole);
    ASSERT_TRUE(stacked);
    EXPECT_EQ(stacked->size(), 2 * 4 * 3 * 2);
}

// Every stack can be chosen by the `stack` its summary gives, a small one of the series
// beside a larger too; the series' UID still chooses its largest. A summary's middle slice is
// the middle of the stack as it is stacked (by position here, against the numbers and the
// order of the files).
TEST(SeriesArrangementTest, AStackIsChosenByItsSummary) {
    series::Slice wide = numbered(9);
    wide.width = 5;
    series::Slice other = numbered(1);
    other.seriesUID = "1.2.826.0.1.3680043.10.1143.9.2";
    other.seriesNumber = "7";
    QTemporaryDir dir;
    const auto reads = readAll(dir, {{"a.dcm", numbered(1, 4)}, {"b.dcm", numbered(2, 0)}, {"wide.dcm", wide},
                                     {"c.dcm", numbered(3, 2)}, {"other.dcm", other}});
    const std::vector<SeriesSummary> stacks = seriesStacks(reads);
    ASSERT_EQ(stacks.size(), 3u);
    const struct {
        qsizetype slices;
        std::uint64_t width;
        bool largest;
        int middle;  // the instance number of the middle slice
    } expected[] = {{3, 4, true, 3}, {1, 5, false, 9}, {1, 4, false, 1}};
    for (std::size_t k = 0; k < stacks.size(); ++k) {
        SCOPED_TRACE(k);
        const SeriesSummary& s = stacks[k];
        EXPECT_EQ(s.slices, expected[k].slices);
        EXPECT_EQ(s.width, expected[k].width);
        EXPECT_EQ(s.opened, expected[k].largest);
        EXPECT_EQ(s.patient, QStringLiteral("Series^Fixture"));
        ASSERT_TRUE(s.middle);
        EXPECT_EQ(reinterpret_cast<const std::int16_t*>(s.middle->data()->constData())[0] / 100, expected[k].middle);
        const SeriesArrangement a = arrangeSeries(reads, s.stack);
        ASSERT_FALSE(a.refused()) << a.refusal.toStdString();
        EXPECT_EQ(static_cast<qsizetype>(a.slices.size()), s.slices);
        EXPECT_EQ(a.slices.front()->width(), s.width);
        ASSERT_EQ(a.found.size(), 3u);
        for (std::size_t j = 0; j < a.found.size(); ++j)
            EXPECT_EQ(a.found[j].opened, j == k) << "the stack opened is marked: " << j;
    }
    EXPECT_EQ(arrangeSeries(reads, stacks[0].uid).slices.size(), 3u) << "the UID chooses the series' largest stack";
    EXPECT_EQ(arrangeSeries(reads, QStringLiteral("7")).found[2].opened, true) << "the number chooses series 7";
}
