// Reading the files of a series: the split over tasks, the task log lines, and a whole
// parallel load end to end.
#include "loading/series/SeriesArrangement.h"
#include "loading/series/SeriesReader.h"
#include "loading/series/SeriesVolume.h"

#include "SeriesFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <random>

namespace {

// Collects the loader's debug lines, from whichever thread logs them.
class LogCapture {
public:
    // Debug output of the qx.loading category is switched on, and the pointer is stored before the
    // handler goes in, so a line logged the moment the handler is installed already finds this
    // capture. The handler is a lambda without captures, as a QtMessageHandler must be, so it
    // reaches the object through the static slot; it keeps the text of every message it gets,
    // whatever its category.
    LogCapture() {
        QLoggingCategory::setFilterRules(QStringLiteral("qx.loading.debug=true"));
        instance() = this;
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            const std::lock_guard lock(instance()->mutex_);
            instance()->lines_ << text;
        });
    }
    // The earlier handler goes back before the pointer is cleared, so messages from then on reach
    // that handler and not a capture that is going away.
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QStringLiteral("qx.loading.debug=false"));
        instance() = nullptr;
    }
    // A copy taken under the lock, so the test can read while reading tasks may still be logging.
    QStringList lines() const {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    // One slot for the whole process: only one capture is live at a time, and constructing a
    // second replaces the pointer the handler writes through.
    static LogCapture*& instance() {
        static LogCapture* current = nullptr;
        return current;
    }
    mutable std::mutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

// Reads the files and waits, on the main thread, for the completion.
std::shared_ptr<SeriesDictionary> readAndWait(const QStringList& files, QThread** completedOn = nullptr) {
    auto dictionary = std::make_shared<SeriesDictionary>(files.size());
    // Atomic because the completion may set it on a thread other than the one polling it.
    std::atomic<bool> done = false;
    readSeries(files, dictionary, [&] {
        if (completedOn)
            *completedOn = QThread::currentThread();
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // Events run in rounds of at most 10 ms, which lets a completion queued to the main thread
    // execute; after 60 s the loop gives up, so a completion that never comes fails the check
    // below instead of hanging.
    while (!done && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(done);
    return dictionary;
}

}  // namespace

// readingChunks splits n files into 17 ranges: 16 of n / 16 files each, in integer division, then
// the rest. For 47 files the chunk is 2, so the ranges run [0, 2) ... [30, 32) and then [32, 47);
// for 15 files the chunk is 0, every fixed range is empty and the last holds all 15.
TEST(SeriesReaderTest, SixteenChunksOfAFixedSizeThenTheRemainder) {
    const struct {
        qsizetype files;
        qsizetype chunk;
        FileRange last;
    } cases[] = {
        {16, 1, {16, 16}},
        {47, 2, {32, 47}},
        {15, 0, {0, 15}},
        {361, 22, {352, 361}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.files);
        const auto chunks = readingChunks(c.files);
        for (qsizetype k = 0; k < 16; ++k)
            EXPECT_EQ(chunks[static_cast<std::size_t>(k)], (FileRange{k * c.chunk, (k + 1) * c.chunk}));
        EXPECT_EQ(chunks[16], c.last);
    }
}

// 16 / 16 gives each fixed range one file, so each of the 16 tasks reads one and the 17th has the
// empty range [16, 16).
TEST(SeriesReaderTest, SixteenFilesGoToSeventeenTasksThatEachLogTheirLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(series::writeSeries(dir.path(), 16));
    const QStringList files = series::seriesFiles(dir.path(), 16);

    const LogCapture log;
    QThread* completedOn = nullptr;
    const auto dictionary = readAndWait(files, &completedOn);
    // The tasks read on other threads, yet the completion must arrive on the main thread.
    EXPECT_EQ(completedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(dictionary->reads().size(), 16u);
    const QStringList lines = log.lines();
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(lines.count(QStringLiteral("file reading %1 finished").arg(k)), 1) << k;
    // The last task has no file to read and still says it finished.
    EXPECT_EQ(lines.count(QStringLiteral("file reading last finished")), 1);
}

// With 15 files readSeries reads everything itself before it returns, so a plain bool is enough:
// the completion runs inside the call.
TEST(SeriesReaderTest, FifteenFilesAreReadOnTheCallingThreadWithoutTaskLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(series::writeSeries(dir.path(), 15));
    const QStringList files = series::seriesFiles(dir.path(), 15);

    const LogCapture log;
    auto dictionary = std::make_shared<SeriesDictionary>();
    bool done = false;
    readSeries(files, dictionary, [&] { done = true; });
    // Done before the call returned: no event loop ran.
    EXPECT_TRUE(done);
    EXPECT_EQ(dictionary->reads().size(), 15u);
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("file reading")));
}

// A cancelled load reads no further file on either path, and its completion still runs.
TEST(SeriesReaderTest, ACancelledLoadReadsNoFurtherFileAndStillCompletes) {
    // 15 files take the path on the calling thread, 40 the path through tasks; the cancellation is
    // set before readSeries starts, so neither path may read a file.
    for (const int count : {15, 40}) {
        SCOPED_TRACE(count);
        QTemporaryDir dir;
        ASSERT_TRUE(series::writeSeries(dir.path(), count));
        const QStringList files = series::seriesFiles(dir.path(), count);
        const LoadCancellation cancellation;
        cancellation.cancel();
        auto dictionary = std::make_shared<SeriesDictionary>(files.size());
        std::atomic<bool> done = false;
        readSeries(files, dictionary, [&] { done = true; }, cancellation);
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(done);
        EXPECT_TRUE(dictionary->reads().empty());
    }
}

// The parallel path end to end, as a user's folder gives it: nested, shuffled, with names
// that do not follow the instance numbers. Also run under ThreadSanitizer.
TEST(SeriesReaderTest, FortyShuffledNestedFilesStackInInstanceOrder) {
    // The shuffle uses the fixed seed 7, so every run writes the same order. File k lands in part
    // (k % 3)/(k % 5), e.g. k = 7 in part 1/2/img 7.dcm, and holds instance order[k] at z = 1.25 *
    // (instance - 1), hence the expected spacing of 1.25.
    QTemporaryDir dir;
    constexpr int kSlices = 40;
    std::vector<int> order(kSlices);
    std::iota(order.begin(), order.end(), 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    QStringList files;
    for (int k = 0; k < kSlices; ++k) {
        const int instance = order[static_cast<std::size_t>(k)];
        const QString path = dir.filePath(QStringLiteral("part %1/%2/img %3.dcm").arg(k % 3).arg(k % 5).arg(k));
        QDir().mkpath(QFileInfo(path).path());
        series::Slice slice;
        slice.instance = instance;
        slice.z = 1.25 * (instance - 1);
        ASSERT_TRUE(series::write(path, slice));
        files << path;
    }

    const auto dictionary = readAndWait(files);
    const SeriesArrangement arrangement = arrangeSeries(dictionary->reads());
    ASSERT_FALSE(arrangement.refused()) << arrangement.refusal.toStdString();
    EXPECT_TRUE(arrangement.notice.isEmpty()) << arrangement.notice.toStdString();
    dictionary->setSlices(arrangement.slices, arrangement.cellSpaceZ);
    const auto volume = seriesVolume(*dictionary);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->depth(), 40u);
    EXPECT_FLOAT_EQ(volume->cellspaceZ(), 1.25f);
    // Each slice is 4 x 3 = 12 voxels written as instance * 100 + i; stacked by instance, depth z
    // holds instance z + 1, so voxel 5 of depth 0 must be 105. The largest, 4011, fits the signed
    // 16-bit view.
    const auto* voxels = reinterpret_cast<const std::int16_t*>(volume->data()->constData());
    for (int z = 0; z < kSlices; ++z)
        for (int i = 0; i < 12; ++i)
            ASSERT_EQ(voxels[z * 12 + i], (z + 1) * 100 + i) << "slice " << z << " voxel " << i;
}

// Numbers that are not 1 ... N, and a duplicate, leave the arena's slots unused or out of
// order: the stack is then copied, and must come out just as right.
TEST(SeriesReaderTest, OffsetAndDuplicateNumbersStackByCopyInTheSameOrder) {
    // 17 numbers with 103 twice, so 16 distinct values from 101 to 116; every slice keeps the
    // fixture's default z of 0.
    QTemporaryDir dir;
    QStringList files;
    const int instances[] = {105, 101, 103, 102, 104, 103, 110, 108, 109, 106, 107, 111, 112, 113, 115, 114, 116};
    for (const int instance : instances) {
        const QString path = dir.filePath(QStringLiteral("f%1.dcm").arg(files.size()));
        series::Slice slice;
        slice.instance = instance;
        ASSERT_TRUE(series::write(path, slice));
        files << path;
    }
    const auto dictionary = readAndWait(files);
    const SeriesArrangement arrangement = arrangeSeries(dictionary->reads());
    ASSERT_EQ(arrangement.slices.size(), 16u);
    dictionary->setSlices(arrangement.slices, arrangement.cellSpaceZ);
    // stackSeries is called directly and only the first voxel of each slice is checked: depth z
    // must start with (101 + z) * 100, e.g. 11600 for z = 15.
    const VoxelBuffer stacked = stackSeries(*dictionary);
    ASSERT_TRUE(stacked);
    const auto* voxels = reinterpret_cast<const std::int16_t*>(stacked->constData());
    for (int z = 0; z < 16; ++z)
        EXPECT_EQ(voxels[z * 12], (101 + z) * 100) << z;
}
