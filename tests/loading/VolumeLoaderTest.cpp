// The load that the command line and the 2D window share: a path to the volume record and
// what is told about it, or the refusal with the alert's texts.
#include "loading/series/SeriesVolume.h"
#include "loading/VolumeLoader.h"

#include "SeriesFixture.h"
#include "../support/WriteFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

// count 16-bit values 0, 1, ..., count - 1 in the machine's byte order, so samples(12) is 24 bytes
// and samples(11) is 22.
QByteArray samples(int count) {
    QByteArray bytes;
    for (std::int16_t v = 0; v < count; ++v)
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    return bytes;
}

// Sizes 3 x 2 x 2 ask for 12 shorts, 24 bytes. The header has no closing blank line: the attached
// file adds one before its samples, and the detached ones add a data file line instead.
const QByteArray kNRRDFields = "NRRD0004\ntype: short\nsizes: 3 2 2\nspacings: 0.5 0.75 2\nencoding: raw\n";

}  // namespace

// The junk folder holds two good slices plus a text file and a FIFO, both named .dcm; it must
// still open at depth 2, with each bad file named in the notice.
TEST(VolumeLoaderTest, APathGivesTheVolumeAndWhatIsToldAboutItOrTheRefusal) {
    QTemporaryDir dir;
    ASSERT_TRUE(series::writeSeries(dir.filePath("series"), 3));
    ASSERT_TRUE(series::writeSeries(dir.filePath("junk"), 2));
    ASSERT_TRUE(writeFile(dir.filePath("junk/junk.dcm"), "not DICOM"));
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("junk/pipe.dcm")).constData(), 0600), 0);
    QDir().mkpath(dir.filePath("empty"));
    ASSERT_TRUE(writeFile(dir.filePath("attached.nrrd"), kNRRDFields + "\n" + samples(12)));
    // The data file holds 11 samples, one short of the 24 bytes the sizes need, and the refusal
    // must say so.
    ASSERT_TRUE(writeFile(dir.filePath("short.nhdr"), kNRRDFields + "data file: short.raw\n"));
    ASSERT_TRUE(writeFile(dir.filePath("short.raw"), samples(11)));
    ASSERT_TRUE(writeFile(dir.filePath("float.nrrd"), "NRRD0004\ntype: float\nsizes: 3 2 2\nencoding: raw\n\n"));
    ASSERT_TRUE(writeFile(dir.filePath("mixed.zip"), "PK"));
    // Files that are not DICOM, whatever their names, are counted.
    ASSERT_TRUE(series::writeSeries(dir.filePath("named"), 3));
    // Three files named .DCM, .dicom and with no extension, none of them DICOM.
    for (const char* other : {"named/4.DCM", "named/5.dicom", "named/6"})
        ASSERT_TRUE(writeFile(dir.filePath(QString::fromLatin1(other)), "not DICOM"));

    // For the DICOM cases width 4 and spacing 2 come from the fixture's 4 x 3 slices written 2 mm
    // apart, and the volume name joins the patient name, its ^ read as a space, to the
    // description: Fixture plus the last character of the series UID, 1. For attached.nrrd width 3
    // and spacing 2 come from its sizes and spacings.
    const struct Case {
        const char* path;
        const char* message;  // null: opened
        const char* told;     // in the informative text when refused, in the notice otherwise
        std::uint64_t width, depth;
        float spacingZ, ww;
        const char* patientName;
        const char* modality;
        const char* volumeName;  // what window titles call it
    } cases[] = {
        {"series", nullptr, "", 4, 3, 2, 0, "Series^Fixture", "CT", "Series Fixture, Fixture 1"},
        {"junk", nullptr, "junk.dcm", 4, 2, 2, 0, "Series^Fixture", "CT", "Series Fixture, Fixture 1"},
        {"junk", nullptr, "pipe.dcm", 4, 2, 2, 0, "Series^Fixture", "CT", "Series Fixture, Fixture 1"},
        {"named", nullptr, "3 files were not read: they are not DICOM files.", 4, 3, 2, 0,
         "Series^Fixture", "CT", "Series Fixture, Fixture 1"},
        {"attached.nrrd", nullptr, "", 3, 2, 2, 1384, "attached", "OT", "attached.nrrd"},
        {"empty", "No DICOM file in this folder", "holds none", 0, 0, 0, 0, "", "", ""},
        {"float.nrrd", "The NRRD header could not be read", "float", 0, 0, 0, 0, "", "", ""},
        {"short.nhdr", "The NRRD volume could not be imported", "short.raw holds 22 bytes", 0, 0, 0, 0, "", "", ""},
        {"mixed.zip", "It is a .zip file", "Unzip", 0, 0, 0, 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const VolumeLoad loaded = loadVolume(dir.filePath(QString::fromLatin1(c.path)));
        if (c.message) {
            EXPECT_TRUE(loaded.refused());
            EXPECT_EQ(loaded.refusal.messageText, QString::fromLatin1(c.message));
            EXPECT_TRUE(loaded.refusal.informativeText.contains(QString::fromLatin1(c.told))) << loaded.refusal.informativeText.toStdString();
            continue;
        }
        ASSERT_FALSE(loaded.refused()) << loaded.refusal.informativeText.toStdString();
        const QXData& volume = *loaded.volume;
        EXPECT_TRUE(volume.hasVolume());
        EXPECT_EQ(volume.width(), c.width);
        EXPECT_EQ(volume.depth(), c.depth);
        EXPECT_FLOAT_EQ(volume.cellspaceZ(), c.spacingZ);
        EXPECT_EQ(loaded.patientName, QString::fromLatin1(c.patientName));
        EXPECT_EQ(loaded.modality, QString::fromLatin1(c.modality));
        EXPECT_EQ(loaded.volumeName, QString::fromLatin1(c.volumeName));
        EXPECT_EQ(loaded.photometric, 2);
        EXPECT_TRUE(loaded.notice.contains(QString::fromLatin1(c.told))) << loaded.notice.toStdString();
        // Every text contains the empty string, so the check above alone would pass a notice where
        // none is expected; this one makes an empty told mean an empty notice.
        EXPECT_EQ(loaded.notice.isEmpty(), *c.told == '\0');
        // A DICOM load returns its series, with one entry per slice; an NRRD load has none, and
        // its transfer syntax is reported as NRRD raw.
        if (loaded.series) {
            EXPECT_EQ(loaded.series->count(), static_cast<qsizetype>(c.depth));
            EXPECT_EQ(loaded.transferSyntax, loaded.series->value("1")->xfer2());
        } else {
            EXPECT_EQ(loaded.transferSyntax, QStringLiteral("NRRD raw"));
            EXPECT_FLOAT_EQ(volume.ww(), c.ww);
            EXPECT_FLOAT_EQ(volume.wl(), 738);
        }
    }
}

// Headers that claim far more pixels than their files hold: 46340 x 46340 16-bit pixels are
// 4.29 GB a slice, and reserving room for eight of them before reading any failed and aborted.
TEST(VolumeLoaderTest, SlicesClaimingMoreThanTheirFilesHoldAreRefusedWithoutReservingThem) {
    // Each file declares 46340 x 46340 pixels but carries 1024 words, 2048 bytes; at 2 bytes a
    // pixel the header needs 46340 * 46340 * 2 = 4294791200 bytes, the figure the refusal must
    // quote for the first file.
    QTemporaryDir dir;
    for (int k = 1; k <= 8; ++k)
        ASSERT_TRUE(fixture::write(dir.filePath(QStringLiteral("huge%1.dcm").arg(k)),
                                   fixture::image(46340, 46340, {{DCM_InstanceNumber, std::to_string(k)}}),
                                   fixture::words(std::vector<std::uint16_t>(1024, 7))));
    const VolumeLoad loaded = loadVolume(dir.path());
    ASSERT_TRUE(loaded.refused());
    EXPECT_EQ(loaded.refusal.messageText, QStringLiteral("The series could not be opened"));
    EXPECT_TRUE(loaded.refusal.informativeText.contains(
        QStringLiteral("huge1.dcm (its pixel data hold 2048 bytes, but 46340 x 46340 pixels of 16 bits need 4294791200)")))
        << loaded.refusal.informativeText.toStdString();
}

// The slice renderer stacks the series again at its take-over: it must get the very buffer
// of the volume record, also when the slices had to be copied out of the reading order.
TEST(VolumeLoaderTest, TheVolumeAndTheSeriesShareOneStack) {
    // Instances 13, 11 and 12 go to f3, f1 and f2: numbers that are not 1 ... N, so the stack is
    // built by copying. The check compares the shared pointers, so stackSeries must hand back the
    // volume's own buffer, not an equal copy.
    QTemporaryDir dir;
    for (const int instance : {3, 1, 2}) {
        series::Slice slice;
        slice.instance = instance + 10;
        ASSERT_TRUE(series::write(dir.filePath(QStringLiteral("f%1.dcm").arg(instance)), slice));
    }
    const VolumeLoad loaded = loadVolume(dir.path());
    ASSERT_FALSE(loaded.refused()) << loaded.refusal.informativeText.toStdString();
    EXPECT_EQ(stackSeries(*loaded.series), loaded.volume->data());
    // Slices are 12 voxels: voxel 0 starts instance 11 (1100) and voxel 24 starts the third slice,
    // instance 13 (1300).
    const auto* voxels = reinterpret_cast<const std::int16_t*>(loaded.volume->data()->constData());
    EXPECT_EQ(voxels[0], 1100);
    EXPECT_EQ(voxels[24], 1300);
}

// 15 files finish inside start, and 16 go to tasks whose outcome comes later, on the main thread.
// The clock is not restarted, so both waits share one 60 s limit.
TEST(VolumeLoaderTest, WhatIsReadAndWhenTheOutcomeArrives) {
    QTemporaryDir dir;
    ASSERT_TRUE(series::writeSeries(dir.filePath("small"), 15));
    ASSERT_TRUE(series::writeSeries(dir.filePath("large"), 16));
    ASSERT_TRUE(writeFile(dir.filePath("vol.nhdr"), kNRRDFields + "data file: named.raw\n"));
    ASSERT_TRUE(writeFile(dir.filePath("picked.raw"), samples(12)));

    const VolumeLoader small(OpenRequest::forPath(dir.filePath("small"), false));
    EXPECT_EQ(small.description(), QStringLiteral("Reading 15 files"));
    EXPECT_EQ(small.fileCount(), 15);
    bool done = false;
    small.start([&](const VolumeLoad& loaded) { done = !loaded.refused(); });
    EXPECT_TRUE(done) << "fewer than 16 files are read before start returns";
    // progress() gives a function; after the synchronous read it reports all 15 files.
    EXPECT_EQ(small.progress()(), 15);

    const VolumeLoader large(OpenRequest::forPath(dir.filePath("large"), false));
    QThread* completedOn = nullptr;
    std::optional<VolumeLoad> outcome;
    large.start([&](VolumeLoad loaded) {
        completedOn = QThread::currentThread();
        outcome = std::move(loaded);
    });
    EXPECT_FALSE(outcome) << "16 files are read by tasks";
    QElapsedTimer clock;
    clock.start();
    while (!outcome && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(completedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(outcome->volume->depth(), 16u);

    // The window's import reads the data file the user picked, not the one the header names.
    VolumeLoader import(OpenRequest::forPath(dir.filePath("vol.nhdr"), true));
    // The header names named.raw, which was never written, yet the import is not refused for it;
    // with no DICOM series it counts no files.
    ASSERT_FALSE(import.refusal());
    EXPECT_EQ(import.description(), QStringLiteral("Reading named.raw"));
    EXPECT_EQ(import.fileCount(), 0);
    EXPECT_FALSE(import.series());
    import.setDataPath(dir.filePath("picked.raw"));
    // setDataPath replaces the header's data file, and the description follows it.
    EXPECT_EQ(import.description(), QStringLiteral("Reading picked.raw"));
    outcome.reset();
    import.start([&](VolumeLoad loaded) { outcome = std::move(loaded); });
    EXPECT_FALSE(outcome) << "an import's data are read on the global queue";
    while (!outcome && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->refused()) << outcome->refusal.informativeText.toStdString();
    // The 24 bytes of picked.raw come back unchanged, and the y spacing, 0.75, comes from the
    // header's spacings.
    EXPECT_EQ(*outcome->volume->data(), samples(12));
    EXPECT_FLOAT_EQ(outcome->volume->cellspaceY(), 0.75f);
}

// With several stacks in the files and no series set, the loader asks the chooser (on the
// main thread) which stack opens: its answer opens, none keeps the volume without a refusal
// to tell. One stack, or a series set, asks nothing.
TEST(VolumeLoaderTest, AChooserPicksTheStackWhenTheFilesHoldSeveral) {
    // Folder two holds 3 slices of the fixture's series, without a series number, and 2 slices of
    // another UID numbered 7; folder one holds a single series of 3.
    QTemporaryDir dir;
    series::Slice other;
    other.seriesUID = "1.2.826.0.1.3680043.10.1143.9.2";
    other.seriesNumber = "7";
    ASSERT_TRUE(series::writeSeries(dir.filePath("two"), 3));
    for (int k = 1; k <= 2; ++k) {
        other.instance = k;
        ASSERT_TRUE(series::write(dir.filePath(QStringLiteral("two/other%1.dcm").arg(k)), other));
    }
    ASSERT_TRUE(series::writeSeries(dir.filePath("one"), 3));

    // Where the chooser is asked, answering with the stack marked opened gives depth 3, so that is
    // the larger stack, and the other gives 2; naming series 7 opens its 2 slices without asking.
    const struct Case {
        const char* what;
        const char* path;
        const char* series;
        int answer;  // the stack the chooser answers: 1 the one marked opened, 0 the other, -1 none
        int asked;   // the stacks it is shown; 0: not asked
        std::uint64_t depth;  // 0: nothing opened
    } cases[] = {
        {"the largest", "two", "", 1, 2, 3},
        {"the smaller", "two", "", 0, 2, 2},
        {"none", "two", "", -1, 2, 0},
        {"one stack", "one", "", 0, 0, 3},
        {"a series set", "two", "7", 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeLoader loader(OpenRequest::forPath(dir.filePath(QString::fromLatin1(c.path)), true));
        loader.setSeries(QString::fromLatin1(c.series));
        std::vector<SeriesSummary> shown;
        bool onMainThread = false;
        // The chooser records what it is shown and on which thread; it returns an empty string if
        // no summary matches the wanted mark.
        loader.setSeriesChooser([&](const std::vector<SeriesSummary>& stacks) -> std::optional<QString> {
            shown = stacks;
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            if (c.answer < 0)
                return std::nullopt;
            const auto answer = std::find_if(stacks.begin(), stacks.end(),
                                             [&](const SeriesSummary& s) { return s.opened == (c.answer == 1); });
            return answer == stacks.end() ? QString() : answer->stack;
        });
        std::optional<VolumeLoad> outcome;
        loader.start([&](VolumeLoad loaded) { outcome = std::move(loaded); });
        QElapsedTimer clock;
        clock.start();
        // At most 30 s, in 10 ms rounds of events, so both the chooser and the completion can run
        // on this thread.
        while (!outcome && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(static_cast<int>(shown.size()), c.asked);
        if (c.asked > 0) {
            EXPECT_TRUE(onMainThread);
        }
        // A declined choice is a refusal with kept set, while an opened stack leaves kept false.
        if (c.depth == 0) {
            EXPECT_TRUE(outcome->refused());
            EXPECT_TRUE(outcome->kept);
            continue;
        }
        ASSERT_FALSE(outcome->refused()) << outcome->refusal.informativeText.toStdString();
        EXPECT_FALSE(outcome->kept);
        EXPECT_EQ(outcome->volume->depth(), c.depth);
    }
}
