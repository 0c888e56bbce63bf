/*
 * A concurrency test for decoder registration and decoding. A latch releases twelve threads at
 * once, and each thread loads six files in turn from four pydicom files: plain, JPEG-LS lossless,
 * JPEG 2000 lossless and RLE. Every result must equal the voxels of the plain file, which is
 * decoded alone after all threads have joined, so the test requires all four files to carry the
 * same pixels.
 */
#include "loading/dicom/QXDicomFile.h"
#include "../support/PydicomFiles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <latch>
#include <thread>
#include <vector>

namespace {

// The loader's workers start on a fresh process: the first files of every decoder family
// arrive together, so registration races with registration and with decoding.
TEST(DecoderRegistry, ManyThreadsDecodeEverySyntaxFamilyAtOnce) {
    const QString files[] = {
        pydicomFile("MR_small.dcm"),
        pydicomFile("MR_small_jpeg_ls_lossless.dcm"),
        pydicomFile("MR_small_jp2klossless.dcm"),
        pydicomFile("MR_small_RLE.dcm"),
    };
    constexpr int kThreads = 12;
    constexpr int kRounds = 6;
    std::vector<std::vector<VoxelBuffer>> results(kThreads);
    // Each thread waits here until all twelve have arrived, so the first decodes of every family
    // start together instead of one after another.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int r = 0; r < kRounds; ++r) {
                // Thread 5 in round 2 reads files[7 % 4], which is files[3]; in each round, three
                // threads open each of the four files.
                const auto record = QXDicomFile::initWithDCMFile3(files[(t + r) % std::size(files)]);
                // A failed load stores null, so that the check below can name the thread and
                // round.
                results[t].push_back(record ? record->data() : nullptr);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    const auto reference = QXDicomFile::initWithDCMFile3(files[0]);
    ASSERT_TRUE(reference && reference->data());
    for (int t = 0; t < kThreads; ++t)
        for (int r = 0; r < kRounds; ++r) {
            ASSERT_TRUE(results[t][r]) << t << " " << r;
            EXPECT_EQ(*results[t][r], *reference->data()) << t << " " << r;
        }
}

}  // namespace
