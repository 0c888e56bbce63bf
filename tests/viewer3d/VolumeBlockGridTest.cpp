// The min/max block grid against a brute-force scan, with the one-voxel border that
// trilinear sampling reads, on volumes whose sides are not multiples of the block size.
#include "viewer3d/VolumeBlockGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Block edge in voxels. Every size below is built from it, so the tests follow any change to it.
constexpr std::uint32_t B = VolumeBlockGrid::kBlockSize;

// Voxels are stored x fastest, then y, then z, so the index is (z × h + y) × w + x.
struct Volume {
    std::uint32_t w, h, d;
    std::vector<std::int16_t> v;
    std::int16_t at(std::uint32_t x, std::uint32_t y, std::uint32_t z) const { return v[(std::size_t{z} * h + y) * w + x]; }
};

Volume randomVolume(std::uint32_t w, std::uint32_t h, std::uint32_t d) {
    // The seed comes from the sizes, so each volume is random but the same on every run.
    std::mt19937 random(w * 7919 + h * 31 + d);
    std::uniform_int_distribution<int> value(-32768, 32767);
    Volume vol{w, h, d, std::vector<std::int16_t>(std::size_t{w} * h * d)};
    for (auto& x : vol.v)
        x = static_cast<std::int16_t>(value(random));
    return vol;
}

}  // namespace

TEST(VolumeBlockGridTest, RangesIncludeTheBorderThatSamplingReads) {
    for (const auto& [w, h, d] : {std::array<std::uint32_t, 3>{B, B, B}, {5 * B, 4 * B + 1, 2 * B + 1}, {1, 1, 1},
                                  {2 * B + 1, 5, 6 * B}}) {
        const Volume vol = randomVolume(w, h, d);
        const VolumeBlockGrid grid = VolumeBlockGrid::build(vol.v.data(), w, h, d);
        const auto n = grid.blockCounts();
        // Counts round up, so 4B + 1 voxels need 5 blocks, the last holding one voxel.
        ASSERT_EQ(n[0], (w + B - 1) / B);
        ASSERT_EQ(n[1], (h + B - 1) / B);
        ASSERT_EQ(n[2], (d + B - 1) / B);
        for (std::uint32_t bz = 0; bz < n[2]; ++bz)
            for (std::uint32_t by = 0; by < n[1]; ++by)
                for (std::uint32_t bx = 0; bx < n[0]; ++bx) {
                    // Both start at the opposite int16 extreme, so the first voxel read replaces
                    // them.
                    std::int16_t lo = 32767, hi = -32768;
                    // Block b covers voxels bB - 1 to bB + B inclusive, clipped to the volume: one
                    // voxel of border on each side. Block 0 starts at 0, and the last block stops
                    // at size.
                    const auto range = [](std::uint32_t b, std::uint32_t size) {
                        return std::pair<std::uint32_t, std::uint32_t>{b * B == 0 ? 0 : b * B - 1,
                                                                        std::min(size, b * B + B + 1)};
                    };
                    const auto [x0, x1] = range(bx, w);
                    const auto [y0, y1] = range(by, h);
                    const auto [z0, z1] = range(bz, d);
                    for (std::uint32_t z = z0; z < z1; ++z)
                        for (std::uint32_t y = y0; y < y1; ++y)
                            for (std::uint32_t x = x0; x < x1; ++x) {
                                lo = std::min(lo, vol.at(x, y, z));
                                hi = std::max(hi, vol.at(x, y, z));
                            }
                    // Blocks are indexed x fastest, the same order the grid's minimum and maximum
                    // take.
                    const std::size_t b = bx + n[0] * (by + std::size_t{n[1]} * bz);
                    ASSERT_EQ(grid.minimum(b), lo) << w << "x" << h << "x" << d << " block " << bx << "," << by << "," << bz;
                    ASSERT_EQ(grid.maximum(b), hi) << w << "x" << h << "x" << d << " block " << bx << "," << by << "," << bz;
                }
    }
}

TEST(VolumeBlockGridTest, VisibilityFollowsTheTransferFunction) {
    // Air everywhere, one voxel of 300 in row 3 of slice 3 at x: block 1 holds the voxels
    // B ... 2B - 1, and a block reads one voxel across its border.
    struct Case {
        std::uint32_t x;
        std::vector<std::int16_t> visible;
    };
    // Block 0 reads up to voxel B, and block 1 reads from B - 1. So x = B + 4 shows only in block
    // 1, x = B and x = B - 1 show in both, and x = B - 5 shows only in block 0.
    for (const Case& c : {Case{B + 4, {0, 1}}, Case{B, {1, 1}}, Case{B - 1, {1, 1}}, Case{B - 5, {1, 0}}}) {
        Volume vol{2 * B, B, B, std::vector<std::int16_t>(2 * B * B * B, -1000)};
        // Index (z × h + y) × w + x with z = y = 3, h = B and w = 2B.
        vol.v[(3 * B + 3) * 2 * B + c.x] = 300;
        const VolumeBlockGrid grid = VolumeBlockGrid::build(vol.v.data(), 2 * B, B, B);
        std::array<CLUTSlot, 3> clutSlots{};
        // One curve spans 50 to 532, a range that 300 falls in and -1000 does not.
        clutSlots[0] = {{50, 85, 395, 532}, {0.6f, 0.8f, 0.7f, 0.4f}};
        EXPECT_EQ(grid.visibilityMap(VolumeTransferFunction(0, 1300, 1700, clutSlots)), c.visible) << "voxel at x " << c.x;
        // Greyscale through 1300 / 1700 starts at 450: nothing of this volume shows.
        EXPECT_EQ(grid.visibilityMap(VolumeTransferFunction(1, 1300, 1700, clutSlots)), (std::vector<std::int16_t>{0, 0}));
    }
    // A null voxel pointer gives an empty grid, not a scan.
    EXPECT_TRUE(VolumeBlockGrid::build(nullptr, 4, 4, 4).isEmpty());
}

TEST(VolumeBlockGridTest, TheBoxAroundTheVisibleBlocks) {
    // 4 x 3 x 2 blocks of a volume of 4B x 3B x 2B voxels.
    const std::vector<std::int16_t> voxels(std::size_t{24} * B * B * B, 0);
    const VolumeBlockGrid grid = VolumeBlockGrid::build(voxels.data(), 4 * B, 3 * B, 2 * B);
    std::vector<std::int16_t> map(24, 0);
    // With margin 2 the box spans from block 1's first voxel, B, less 2, to block 2's end, 3B,
    // plus 2. Each is divided by the side, 4B, to give 0 to 1 coordinates. On z the box is clamped
    // to 0 and 1.
    const VolumeBlockGrid::Box none = grid.visibleBox(map, 2);
    // An empty box is marked by low lying above high.
    EXPECT_GT(none.low.x, none.high.x) << "nothing visible: an empty box";

    map[1 + 4 * (1 + 3 * 0)] = 1;  // block (1, 1, 0)
    map[2 + 4 * (1 + 3 * 1)] = 1;  // block (2, 1, 1)
    const VolumeBlockGrid::Box box = grid.visibleBox(map, 2);
    EXPECT_FLOAT_EQ(box.low.x, (B - 2.0f) / (4 * B));
    EXPECT_FLOAT_EQ(box.high.x, (3 * B + 2.0f) / (4 * B));
    EXPECT_FLOAT_EQ(box.low.y, (B - 2.0f) / (3 * B));
    EXPECT_FLOAT_EQ(box.high.y, (2 * B + 2.0f) / (3 * B));
    EXPECT_FLOAT_EQ(box.low.z, 0) << "the margin stops at the volume";
    EXPECT_FLOAT_EQ(box.high.z, 1);
}

TEST(VolumeBlockGridTest, DistanceToTheNearestVisibleBlock) {
    // 20 x 12 x 9 blocks, a few visible ones; the map against a brute-force search.
    const std::uint32_t nx = 20, ny = 12, nz = 9;
    const std::vector<std::int16_t> voxels(std::size_t{nx} * ny * nz * B * B * B, 0);
    const VolumeBlockGrid grid = VolumeBlockGrid::build(voxels.data(), nx * B, ny * B, nz * B);
    for (const std::vector<std::array<int, 3>>& visible :
         {std::vector<std::array<int, 3>>{}, {{3, 4, 5}}, {{0, 0, 0}, {19, 11, 8}, {10, 2, 7}}, {{15, 6, 1}, {16, 6, 1}}}) {
        std::vector<std::int16_t> map(std::size_t{nx} * ny * nz, 0);
        for (const auto& v : visible)
            map[v[0] + nx * (v[1] + std::size_t{ny} * v[2])] = 1;
        // Each block's expected value is its Chebyshev distance, in blocks, to the nearest visible
        // one, capped at kMaxLeap. With nothing visible, every block expects kMaxLeap.
        const std::vector<std::int16_t> distance = grid.distanceMap(map);
        ASSERT_EQ(distance.size(), map.size());
        for (int z = 0; z < int(nz); ++z)
            for (int y = 0; y < int(ny); ++y)
                for (int x = 0; x < int(nx); ++x) {
                    int expected = VolumeBlockGrid::kMaxLeap;
                    for (const auto& v : visible)
                        expected = std::min(expected, std::max({std::abs(x - v[0]), std::abs(y - v[1]), std::abs(z - v[2])}));
                    ASSERT_EQ(distance[x + nx * (y + std::size_t{ny} * z)], expected)
                        << "block " << x << "," << y << "," << z << " with " << visible.size() << " visible";
                }
    }
}
