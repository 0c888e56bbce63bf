// The slice renderer taking over a loaded DICOM series or an imported NRRD volume.
#include "loading/series/SeriesVolume.h"

#include "RecordingRenderer.h"

#include "../loading/SeriesFixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Writes a series::Slice as a DICOM file in a temporary directory and reads it back as a
// SeriesDictionary record, which tests put into a SeriesDictionary with setSlices and hand to
// updateDataWithDicomDictionary2. Other tests hand the renderer an NRRDfmt through
// updateVolumeDataWithNRRDfmt, which takes effect only when the main thread's event loop runs.
// Each test then checks the renderer's volume sizes, spacing, shared data buffer, window, slice
// range and photometric code. Until a takeover succeeds, the renderer keeps the sample volume from
// RecordingRenderer, with 361 slices.
struct Fixture : RecordingRenderer {
    QTemporaryDir dir;

    SeriesDictionary::Record record(series::Slice slice) {
        // The file is named by instance number, so two records with the same instance are written
        // to the same path.
        const QString path = dir.filePath(QStringLiteral("%1.dcm").arg(slice.instance.value_or(0)));
        // A failed write is reported but the file is still read, so later checks fail too.
        EXPECT_TRUE(series::write(path, slice));
        return QXDicomFile::initWithDCMFile3(path);
    }
};

std::int16_t firstVoxelOfSlice(const QXRenderer2D& r, int z) {
    // Slice z begins z * width * height voxels into the 16-bit buffer; with width 4 and height 3,
    // slice 2 begins at voxel 24.
    return reinterpret_cast<const std::int16_t*>(r.data()->constData())[z * r.qxdata()->width() * r.qxdata()->height()];
}

}  // namespace

TEST(QXRenderer2DTakeOverTest, OneFileIsOneSliceWithUnitSpacingInZ) {
    Fixture f;
    series::Slice slice;
    slice.instance = 7;
    // The file's slice spacing and the spacing of 3 given to setSlices are both set so the test
    // shows they are ignored for a single slice.
    slice.spacingBetweenSlices = "3";
    SeriesDictionary dictionary;
    dictionary.setSlices({f.record(slice)}, 3.0f);
    // A slice far past the end shows that takeover moves the selection back to 0.
    f.renderer.setSelectedZ(200);
    f.renderer.updateDataWithDicomDictionary2(dictionary);

    EXPECT_EQ(f.renderer.selectedZ(), 0);
    EXPECT_EQ(f.renderer.selectedZMax(), 0);
    const QXData& record = *f.renderer.qxdata();
    EXPECT_EQ(record.width(), 4u);
    EXPECT_EQ(record.height(), 3u);
    EXPECT_EQ(record.depth(), 1u);
    EXPECT_FLOAT_EQ(record.cellspaceX(), 0.5f);
    EXPECT_FLOAT_EQ(record.cellspaceY(), 0.5f);
    EXPECT_FLOAT_EQ(record.cellspaceZ(), 1.0f);
    // The dictionary keeps the record under the key "1", and the renderer holds that record's
    // buffer itself.
    EXPECT_EQ(f.renderer.data(), dictionary.value(QStringLiteral("1"))->data()) << "one slice is shared, not copied";
    EXPECT_EQ(record.data(), f.renderer.data());

    // Scrolling has nowhere to go.
    f.view.scrollWheel([] {
        kit::Event e;
        e.type = kit::Event::Type::ScrollWheel;
        e.deltaY = -1;
        return e;
    }());
    f.frame();
    EXPECT_EQ(f.renderer.selectedZ(), 0);
}

TEST(QXRenderer2DTakeOverTest, TwoHundredFilesStackInKeyOrderWithTheWindowOfTheFirst) {
    Fixture f;
    // The window in the renderer's volume record is read first to show takeover does not change
    // it.
    const float recordWindow = f.renderer.qxdata()->ww();
    std::vector<SeriesDictionary::Record> slices;
    for (int k = 1; k <= 200; ++k) {
        series::Slice s;
        s.instance = k;
        slices.push_back(f.record(s));
    }
    SeriesDictionary dictionary;
    dictionary.setSlices(slices, 2.0f);

    QSignalSpy wwSpy(&f.renderer, &QXRenderer2D::wwChanged);
    f.renderer.updateDataWithDicomDictionary2(dictionary);
    // The window is assigned directly, so wwChanged is not emitted.
    EXPECT_EQ(wwSpy.count(), 0) << "the window is assigned, not set";
    EXPECT_EQ(f.renderer.selectedZMax(), 199);
    EXPECT_EQ(f.renderer.selectedZ(), 0);
    // No WindowWidth or WindowCenter in the files: the reader's 1024 each.
    EXPECT_EQ(f.renderer.ww(), 1024);
    EXPECT_EQ(f.renderer.wl(), 1024);
    EXPECT_FLOAT_EQ(f.renderer.qxdata()->ww(), recordWindow) << "the record's window stays";
    EXPECT_EQ(f.renderer.qxdata()->depth(), 200u);
    EXPECT_FLOAT_EQ(f.renderer.qxdata()->cellspaceZ(), 2.0f);
    // 200 slices of 4 x 3 voxels at 2 bytes each.
    ASSERT_EQ(f.renderer.data()->size(), 200 * 4 * 3 * 2);
    for (int z = 0; z < 200; ++z)
        ASSERT_EQ(firstVoxelOfSlice(f.renderer, z), (z + 1) * 100) << z;
}

TEST(QXRenderer2DTakeOverTest, TheFirstFileGivesThePhotometricCode) {
    const struct {
        const char* photometric;
        int code;
    } cases[] = {{"RGB", 0}, {"MONOCHROME1", 1}, {"MONOCHROME2", 2}};
    for (const auto& c : cases) {
        Fixture f;
        series::Slice s;
        s.instance = 1;
        s.photometric = c.photometric;
        SeriesDictionary dictionary;
        // Two records are needed here; the code is read from the first.
        dictionary.setSlices({f.record(s), f.record(s)}, 1.0f);
        f.renderer.updateDataWithDicomDictionary2(dictionary);
        EXPECT_EQ(f.renderer.photointerpret(), c.code) << c.photometric;
        // Colour slices are four bytes per pixel apart.
        EXPECT_EQ(f.renderer.data()->size(), 2 * 4 * 3 * (c.code == 0 ? 4 : 2)) << c.photometric;
    }
}

TEST(QXRenderer2DTakeOverTest, AnNRRDVolumeHandedOverFromAWorkerIsTakenBetweenFrames) {
    Fixture f;
    // A colour code and slice 30 are set first so the test can show that takeover resets both.
    f.renderer.setPhotointerpret(0);
    f.renderer.setSelectedZ(30);
    // 12 values of 2 bytes, exactly 3 * 2 * 2 voxels.
    const std::vector<std::int16_t> voxels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    NRRDfmt record;
    record.width = 3;
    record.height = 2;
    record.depth = 2;
    record.cellspaceX = 0.5f;
    record.cellspaceY = 0.75f;
    record.cellspaceZ = 2.0f;
    record.data = std::make_shared<const QByteArray>(reinterpret_cast<const char*>(voxels.data()), 24);

    // The worker passes a copy that is destroyed when the lambda returns, so the renderer must
    // keep what it needs before that, sharing the buffer.
    std::thread worker([&] {
        const NRRDfmt copy = record;
        f.renderer.updateVolumeDataWithNRRDfmt(&copy);
    });
    worker.join();
    EXPECT_EQ(f.renderer.selectedZMax(), 360) << "nothing changes before the main thread takes it";

    QSignalSpy wlSpy(&f.renderer, &QXRenderer2D::wlChanged);
    // The handover runs here, on the main thread, without emitting wlChanged.
    QCoreApplication::processEvents();
    EXPECT_EQ(wlSpy.count(), 0);
    EXPECT_EQ(f.renderer.wl(), 738);
    EXPECT_EQ(f.renderer.ww(), 1384);
    EXPECT_EQ(f.renderer.selectedZ(), 0);
    EXPECT_EQ(f.renderer.selectedZMax(), 1);
    EXPECT_EQ(f.renderer.photointerpret(), 2) << "a colour code would read four bytes per voxel";
    EXPECT_EQ(f.renderer.data(), record.data);
    const QXData& volume = *f.renderer.qxdata();
    EXPECT_EQ(volume.data(), record.data);
    EXPECT_EQ(volume.width(), 3u);
    EXPECT_EQ(volume.height(), 2u);
    EXPECT_EQ(volume.depth(), 2u);
    EXPECT_FLOAT_EQ(volume.cellspaceX(), 0.5f);
    EXPECT_FLOAT_EQ(volume.cellspaceY(), 0.75f);
    EXPECT_FLOAT_EQ(volume.cellspaceZ(), 2.0f);
}

TEST(QXRenderer2DTakeOverTest, AVolumeShorterThanItsSizesIsNotTakenOver) {
    Fixture f;
    NRRDfmt record;
    record.width = 3;
    record.height = 2;
    record.depth = 2;
    // 23 bytes is one short of the 3 * 2 * 2 * 2 = 24 that the sizes need.
    record.data = std::make_shared<const QByteArray>(23, '\0');
    f.renderer.updateVolumeDataWithNRRDfmt(&record);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.renderer.selectedZMax(), 360);
    EXPECT_EQ(f.renderer.qxdata()->depth(), 361u);

    SeriesDictionary gap;
    // A dictionary whose only record is null is also refused.
    gap.setSlices({nullptr}, 1.0f);
    f.renderer.updateDataWithDicomDictionary2(gap);
    EXPECT_EQ(f.renderer.selectedZMax(), 360);
}
