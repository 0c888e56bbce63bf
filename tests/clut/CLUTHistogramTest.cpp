#include "clut/CLUTHistogram.h"

#include "clut/VoxelValueCounts.h"
#include "VolumeFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Raw bin counts laid out by hand, for the compression; anything not listed is 0.
struct FixedCounts {
    float lo, hi;
    std::vector<std::pair<qint32, quint64>> bins;  // a negative index counts from the end
    float minimum() const { return lo; }
    float maximum() const { return hi; }
    std::vector<quint64> binCounts(const HistogramAxis& axis) const {
        std::vector<quint64> result(std::size_t(axis.bins()), 0);
        for (const auto& [i, count] : bins)
            result[std::size_t(i < 0 ? axis.bins() + i : i)] = count;
        return result;
    }
};

// Real counts, plus the number of times a pass counted them.
struct CountingCounts {
    VoxelValueCounts counts;
    mutable int passes = 0;
    qint16 minimum() const { return counts.minimum(); }
    qint16 maximum() const { return counts.maximum(); }
    std::vector<quint64> binCounts(const HistogramAxis& axis) const {
        ++passes;
        return counts.binCounts(axis);
    }
};

}  // namespace

TEST(CLUTHistogramTest, AboutTwoValueUnitsPerBinAndNeverFewerThan100) {
    struct Case {
        float lo, hi;
        qint32 bins;
    };
    const Case cases[] = {
        {-1024, 3071, 2048}, {0, 198.5f, 100}, {0, 200, 101}, {0, 197.9f, 100},
        {0, 150, 100},       {5, 5.5f, 100},   {-100000, 100000, 100001},
    };
    for (const Case& c : cases) {
        CLUTHistogram histogram;
        histogram.setHUmin(c.lo, c.hi);
        histogram.callComputeHistogram();
        EXPECT_EQ(histogram.histogramSize(), c.bins) << c.lo << " .. " << c.hi;
    }
}

TEST(CLUTHistogramTest, AxisIsAtLeastOneUnitWide) {
    CLUTHistogram histogram;
    EXPECT_EQ(histogram.HUmin(), -100000);
    EXPECT_EQ(histogram.HUmax(), 100000);
    EXPECT_FALSE(histogram.hasHistogram());
    histogram.setHUmin(5, 5.5f);
    EXPECT_EQ(histogram.HUmin(), 5);
    EXPECT_EQ(histogram.HUmax(), 6);
    histogram.setHUmin(5, 6);
    EXPECT_EQ(histogram.HUmax(), 6);
    histogram.setHUmin(5, 2);
    EXPECT_EQ(histogram.HUmax(), 6);
}

TEST(CLUTHistogramTest, CompressesCountsLogarithmically) {
    CLUTHistogram histogram;
    // The last-but-one bin is populated, so no pass trims the axis.
    histogram.setVolume(std::make_shared<const FixedCounts>(FixedCounts{
        -1024, 3071, {{0, 20000}, {1, 10000}, {2, 1}, {3, 2}, {4, 4}, {-2, 20000}, {-1, 9}}}));
    const auto& bins = histogram.histogram();
    ASSERT_EQ(bins.size(), 2048u);
    EXPECT_EQ(bins[0], 9210u);  // 1000 ln 10000
    EXPECT_EQ(bins[1], 8517u);  // 1000 ln 5000
    EXPECT_EQ(bins[2], 0u);     // below a ten-thousandth of the largest
    EXPECT_EQ(bins[3], 0u);     // exactly a ten-thousandth: ln 1
    EXPECT_EQ(bins[4], 693u);
    EXPECT_EQ(bins[5], 0u);
    EXPECT_EQ(bins[2047], 1504u);  // 1000 ln 4.5

    CLUTHistogram equal;
    std::vector<std::pair<qint32, quint64>> all;
    for (qint32 i = 0; i < 100; ++i)
        all.push_back({i, 7});
    equal.setVolume(std::make_shared<const FixedCounts>(FixedCounts{0, 10, all}));
    EXPECT_EQ(equal.histogram(), std::vector<quint64>(100, 0));
}

TEST(CLUTHistogramTest, TrimsAnEmptyUpperTail) {
    std::vector<std::int16_t> voxels;
    for (int v = 0; v <= 999; ++v)
        voxels.insert(voxels.end(), 100, std::int16_t(v));
    voxels.push_back(9999);
    CLUTHistogram histogram;
    histogram.setVolume(std::make_shared<const VoxelValueCounts>(*VoxelValueCounts::count(volumeOf(voxels))));

    // 5000 bins of 1.9998 over 0 .. 9999, populated up to bin 499: cut at 1.5 x 500 bins.
    EXPECT_EQ(histogram.HUmin(), 0);
    EXPECT_NEAR(histogram.HUmax(), 1.5 * 500 * (9999.0 / 5000), 0.01);
    ASSERT_EQ(histogram.histogramSize(), 750);
    const auto& bins = histogram.histogram();
    EXPECT_GT(bins[499], 9000u);
    for (std::size_t i = 500; i < 749; ++i)
        ASSERT_EQ(bins[i], 0u) << i;
    EXPECT_GT(bins[749], 0u);  // the voxel above the cut lands in the last bin
}

// Volumes whose values crowd into a few bins keep an axis that shows them all: the last bin
// holding a material is not cut away (a volume of air and one material collapsed to
// -1000 ... -999, the editor empty), while a few stray voxels there still are.
TEST(CLUTHistogramTest, AMaterialInTheLastBinKeepsTheAxis) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::int16_t, int>> levels;  // value, voxels
        float HUmax;
    };
    const Case cases[] = {
        {"air and bone", {{-1000, 5000}, {1000, 3000}}, 1000},
        {"air, water and bone", {{-1000, 5000}, {0, 4000}, {1000, 300}}, 1000},
        {"mostly air, a little metal", {{-1000, 50000}, {3000, 600}}, 3000},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> voxels;
        for (const auto& [value, count] : c.levels)
            voxels.insert(voxels.end(), std::size_t(count), value);
        CLUTHistogram histogram;
        histogram.setVolume(std::make_shared<const VoxelValueCounts>(*VoxelValueCounts::count(volumeOf(voxels))));
        EXPECT_EQ(histogram.HUmin(), -1000) << c.name;
        EXPECT_EQ(histogram.HUmax(), c.HUmax) << c.name;
        ASSERT_GT(histogram.histogramSize(), 1) << c.name;
        EXPECT_GT(histogram.histogram().front(), 0u) << c.name;
        EXPECT_GT(histogram.histogram().back(), 0u) << c.name << ": the last level is in the last bin";
    }
}

TEST(CLUTHistogramTest, ConstantVolumeRunsAllPassesAndKeepsItsAxis) {
    auto counts = std::make_shared<CountingCounts>(
        CountingCounts{*VoxelValueCounts::count(volumeOf(std::vector<std::int16_t>(5000, 42)))});
    CLUTHistogram histogram;
    histogram.setVolume(std::shared_ptr<const CountingCounts>(counts));
    EXPECT_EQ(histogram.HUmin(), 42);
    EXPECT_EQ(histogram.HUmax(), 43);
    EXPECT_EQ(counts->passes, 22);  // the first count and 21 refinement passes
    EXPECT_EQ(histogram.protectionAgainstReentry(), 22);
    ASSERT_EQ(histogram.histogramSize(), 100);
    EXPECT_EQ(histogram.histogram()[0], 9210u);
    for (std::size_t i = 1; i < 100; ++i)
        EXPECT_EQ(histogram.histogram()[i], 0u);

    histogram.callComputeHistogram();  // a new computation gets its passes again
    EXPECT_EQ(counts->passes, 44);
}

TEST(CLUTHistogramTest, OutlineOverBinEdgesWithStrictHoverMarkers) {
    CLUTHistogram histogram;
    histogram.setVolume(std::make_shared<const FixedCounts>(FixedCounts{0, 100, {{10, 50}, {11, 100}, {98, 100}}}));
    ASSERT_EQ(histogram.histogramSize(), 100);  // bins one unit wide
    const std::uint64_t top = histogram.histogram()[11];

    const CLUTHistogram::Outline outline = histogram.outline(10);
    ASSERT_EQ(outline.path.size(), 102);
    EXPECT_EQ(outline.path.first(), QPointF(0, 0));
    EXPECT_EQ(outline.path.last(), QPointF(100, 0));
    EXPECT_EQ(outline.path[1 + 11], QPointF(11, 1));
    EXPECT_FLOAT_EQ(float(outline.path[1 + 10].y()), float(1.0 / double(top)) * float(histogram.histogram()[10]));
    // Bins at 9 and 11 are exactly one unit away: no marker.
    ASSERT_EQ(outline.hoverMarkers.size(), 1);
    EXPECT_EQ(outline.hoverMarkers[0].x(), 10);
    EXPECT_EQ(histogram.outline(10.5f).hoverMarkers.size(), 2);
    EXPECT_TRUE(histogram.outline(-9999).hoverMarkers.isEmpty());

    const CLUTHistogram::Outline empty = CLUTHistogram().outline(0);
    EXPECT_EQ(empty.path, (QList<QPointF>{{-100000, 0}, {100000, 0}}));
}
