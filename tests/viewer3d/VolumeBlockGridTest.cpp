// The min/max block grid against a brute-force scan, with the one-voxel border that
// trilinear sampling reads, on volumes whose sides are not multiples of the block size.
#include "viewer3d/VolumeBlockGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

struct Volume {
    std::uint32_t w, h, d;
    std::vector<std::int16_t> v;
    std::int16_t at(std::uint32_t x, std::uint32_t y, std::uint32_t z) const { return v[(std::size_t{z} * h + y) * w + x]; }
};

Volume randomVolume(std::uint32_t w, std::uint32_t h, std::uint32_t d) {
    std::mt19937 random(w * 7919 + h * 31 + d);
    std::uniform_int_distribution<int> value(-32768, 32767);
    Volume vol{w, h, d, std::vector<std::int16_t>(std::size_t{w} * h * d)};
    for (auto& x : vol.v)
        x = static_cast<std::int16_t>(value(random));
    return vol;
}

}  // namespace

TEST(VolumeBlockGridTest, RangesIncludeTheBorderThatSamplingReads) {
    for (const auto& [w, h, d] : {std::array<std::uint32_t, 3>{16, 16, 16}, {40, 33, 17}, {1, 1, 1}, {17, 5, 48}}) {
        const Volume vol = randomVolume(w, h, d);
        const VolumeBlockGrid grid = VolumeBlockGrid::build(vol.v.data(), w, h, d);
        const auto n = grid.blockCounts();
        ASSERT_EQ(n[0], (w + 15) / 16);
        ASSERT_EQ(n[1], (h + 15) / 16);
        ASSERT_EQ(n[2], (d + 15) / 16);
        for (std::uint32_t bz = 0; bz < n[2]; ++bz)
            for (std::uint32_t by = 0; by < n[1]; ++by)
                for (std::uint32_t bx = 0; bx < n[0]; ++bx) {
                    std::int16_t lo = 32767, hi = -32768;
                    const auto range = [](std::uint32_t b, std::uint32_t size) {
                        return std::pair<std::uint32_t, std::uint32_t>{b * 16 == 0 ? 0 : b * 16 - 1,
                                                                        std::min(size, b * 16 + 17)};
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
                    const std::size_t b = bx + n[0] * (by + std::size_t{n[1]} * bz);
                    ASSERT_EQ(grid.minimum(b), lo) << w << "x" << h << "x" << d << " block " << bx << "," << by << "," << bz;
                    ASSERT_EQ(grid.maximum(b), hi) << w << "x" << h << "x" << d << " block " << bx << "," << by << "," << bz;
                }
    }
}

TEST(VolumeBlockGridTest, VisibilityFollowsTheTransferFunction) {
    // Air everywhere, one voxel of 300 at (20, 3, 3): block (1, 0, 0) holds it and block
    // (0, 0, 0) reads it across the border only when it lies on the border layer.
    for (const auto& [x, visibleBlocks] : {std::pair{20u, std::vector<int>{0, 1}}, std::pair{16u, std::vector<int>{1, 1}},
                                           std::pair{15u, std::vector<int>{1, 1}}, std::pair{10u, std::vector<int>{1, 0}}}) {
        Volume vol{32, 16, 16, std::vector<std::int16_t>(32 * 16 * 16, -1000)};
        vol.v[(3 * 16 + 3) * 32 + x] = 300;
        const VolumeBlockGrid grid = VolumeBlockGrid::build(vol.v.data(), 32, 16, 16);
        std::array<CLUTSlot, 3> slots{};
        slots[0] = {{50, 85, 395, 532}, {0.6f, 0.8f, 0.7f, 0.4f}};
        const auto map = grid.visibilityMap(VolumeTransferFunction(0, 1300, 1700, slots));
        ASSERT_EQ(map.size(), 2u);
        EXPECT_EQ(map[0], visibleBlocks[0]) << "voxel at x " << x;
        EXPECT_EQ(map[1], visibleBlocks[1]) << "voxel at x " << x;
        // Greyscale through 1300 / 1700 starts at 450: nothing of this volume shows.
        const auto grey = grid.visibilityMap(VolumeTransferFunction(1, 1300, 1700, slots));
        EXPECT_EQ(grey, (std::vector<std::int16_t>{0, 0}));
    }
    EXPECT_TRUE(VolumeBlockGrid::build(nullptr, 4, 4, 4).isEmpty());
}
