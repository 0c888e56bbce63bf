/*
 * Checks the integer voxel counter against a float-based reference on random, CT-shaped, extreme
 * and tiny volumes. Both must report the same voxel count and range and identical bins on a set of
 * axes, and they must lead the histogram computation to the same axis and histogram. The counter
 * must also refuse records whose bytes or sizes do not describe a whole volume. Every volume is
 * built with volumeOf, so its bytes are little-endian 16-bit values.
 */
#include "clut/VoxelValueCounts.h"

#include "clut/CLUTHistogram.h"
#include "clut/FloatHistogramReference.h"
#include "VolumeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using Voxels = std::vector<std::int16_t>;

// Seeded, so each run draws the same voxels; lo and hi are both inclusive and must lie within
// int16.
Voxels randomVoxels(std::size_t n, std::uint32_t seed, int lo, int hi) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(lo, hi);
    Voxels voxels(n);
    for (auto& v : voxels)
        v = std::int16_t(value(random));
    return voxels;
}

// About 40 percent air at exactly -1000; the rest is normal around 40 with spread 60, rounded and
// clamped to -1024..3071. The clamp bounds are long because lround returns long.
Voxels ctLike(std::size_t n, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> tissue(40, 60);
    std::bernoulli_distribution air(0.4);
    Voxels voxels(n);
    for (auto& v : voxels)
        v = air(random) ? std::int16_t(-1000) : std::int16_t(std::clamp(std::lround(tissue(random)), -1024L, 3071L));
    return voxels;
}

// Axes that cut through the values, so that some fall below the first and above the last bin.
std::vector<HistogramAxis> axesAround(float lo, float hi) {
    // max(hi, lo + 1) keeps the first two axes from having zero width on the constant volumes,
    // where minimum equals maximum. For a volume spanning -3..4, mid is 0.5, so the third axis
    // covers -3..1 in 997 bins, each far narrower than one value step.
    const float mid = (lo + hi) / 2;
    return {
        HistogramAxis(lo, std::max(hi, lo + 1), 100),
        HistogramAxis(lo, std::max(hi, lo + 1), qint32((hi - lo) * 0.5f) + 1),
        HistogramAxis(lo, mid + 0.5f, 997),
        HistogramAxis(mid - 0.25f, hi + 3.5f, 100),
        HistogramAxis(mid, mid + 1, 100),
        HistogramAxis(-100000, 100000, 100001),
        HistogramAxis(lo - 0.5f, hi + 0.5f, 7),
    };
}

}  // namespace

TEST(VoxelValueCountsTest, CountersGiveTheFloatMethodsBinsCountForCount) {
    const std::vector<std::pair<const char*, Voxels>> volumes = {
        {"uniform over the whole 16-bit range", randomVoxels(200000, 1, -32768, 32767)},
        {"narrow", randomVoxels(50000, 2, -3, 4)},
        {"CT-like", ctLike(100000, 3)},
        {"both extremes", {-32768, 32767, -32768, 0, 32767}},
        {"one voxel", {-1}},
        {"constant minimum", Voxels(1000, -32768)},
        {"constant maximum", Voxels(1000, 32767)},
    };
    for (const auto& [name, voxels] : volumes) {
        SCOPED_TRACE(name);
        const QXData data = volumeOf(voxels);
        const auto counts = VoxelValueCounts::count(data);
        const auto reference = FloatHistogramReference::convert(data);
        ASSERT_TRUE(counts && reference);
        EXPECT_EQ(counts->voxelCount(), voxels.size());
        // The counter's range is integral and the reference's is float; converting the integer
        // must give the reference value exactly.
        EXPECT_EQ(float(counts->minimum()), reference->minimum());
        EXPECT_EQ(float(counts->maximum()), reference->maximum());
        for (const HistogramAxis& axis : axesAround(reference->minimum(), reference->maximum())) {
            const std::vector<quint64> bins = counts->binCounts(axis);
            EXPECT_EQ(bins, reference->binCounts(axis)) << axis.minimum() << " .. " << axis.maximum();
            quint64 total = 0;
            for (const quint64 b : bins)
                total += b;
            // The axes cut through the values, yet the bins still add up to every voxel, so values
            // outside an axis land in its end bins rather than being dropped.
            EXPECT_EQ(total, voxels.size());
        }
    }
}

// The whole computation, refinement passes included, ends the same on either method.
TEST(VoxelValueCountsTest, HandOverGivesTheFloatMethodsAxisAndHistogram) {
    Voxels voxels = ctLike(60000, 4);
    voxels.push_back(3000);  // a lone bright voxel far above the rest: the axis gets cut
    const QXData data = volumeOf(voxels);
    CLUTHistogram fromCounts, fromFloats;
    // count and convert return nullable results, dereferenced here because the volume is well
    // formed; the copies go into the shared pointers that setVolume takes.
    fromCounts.setVolume(std::make_shared<const VoxelValueCounts>(*VoxelValueCounts::count(data)));
    fromFloats.setVolume(std::make_shared<const FloatHistogramReference>(*FloatHistogramReference::convert(data)));
    // The voxel at 3000 lies above the cut, so HUmax stays below it; matching HUmin, HUmax and
    // histogram show the same cut is reached from either input.
    EXPECT_LT(fromCounts.HUmax(), 3000);
    EXPECT_EQ(fromCounts.HUmin(), fromFloats.HUmin());
    EXPECT_EQ(fromCounts.HUmax(), fromFloats.HUmax());
    EXPECT_EQ(fromCounts.histogram(), fromFloats.histogram());
}

TEST(VoxelValueCountsTest, ReadsOnlyCompleteLittleEndianVolumes) {
    // 3 by 2 by 1 covers all six values; 258 has a nonzero high byte, so reading the bytes in the
    // wrong order would not find it.
    const QXData ok = volumeOf({1, -2, 258, -32768, 7, 7}, 3, 2, 1);
    const auto counts = VoxelValueCounts::count(ok);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->countOf(258), 1u);
    EXPECT_EQ(counts->countOf(-2), 1u);
    EXPECT_EQ(counts->countOf(7), 2u);
    EXPECT_EQ(counts->minimum(), -32768);
    EXPECT_EQ(counts->maximum(), 258);

    QXData longer = volumeOf({5, 6, 7, 8});
    longer.setWidth(3);  // bytes past the sizes are not voxels
    // Width 3 with four values stored: only 5, 6 and 7 are read, so the maximum is 7, not 8.
    EXPECT_EQ(VoxelValueCounts::count(longer)->maximum(), 7);

    QXData shorter = volumeOf({1, 2, 3}, 2, 2, 1);
    // Three values for a 2 by 2 by 1 volume are fewer than the sizes need, and both methods refuse
    // them.
    EXPECT_FALSE(VoxelValueCounts::count(shorter));
    EXPECT_FALSE(FloatHistogramReference::convert(shorter));
    QXData missing = volumeOf({1, 2});
    missing.setData(nullptr);
    EXPECT_FALSE(VoxelValueCounts::count(missing));
    // Zero sizes with no bytes are refused as well.
    EXPECT_FALSE(VoxelValueCounts::count(volumeOf({}, 0, 0, 0)));
    QXData overflowing = volumeOf({1, 2});
    // 2^40 by 2^40 is 2^80 voxels, beyond 64 bits; the counter is expected to refuse it rather
    // than count.
    overflowing.setWidth(std::uint64_t(1) << 40);
    overflowing.setHeight(std::uint64_t(1) << 40);
    EXPECT_FALSE(VoxelValueCounts::count(overflowing));
}
