/*
 * Summarises a 16-bit volume as a grid of blocks of kBlockSize voxels per axis. Each block keeps
 * the minimum and maximum of its voxels, taken one layer beyond each face. build fills the grid
 * with one parallel task per slab of blocks along z. visibilityMap marks the blocks whose range
 * the transfer function shows. distanceMap turns those marks into each block's distance to the
 * nearest marked block, and visibleBox bounds the marked blocks as fractions of the volume. Both
 * of those take a map from visibilityMap. Blocks are indexed x + nx·(y + ny·z) throughout.
 */
#include "viewer3d/VolumeBlockGrid.h"

#include "kit/core/Dispatch.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint32_t B = VolumeBlockGrid::kBlockSize;

// Rounds up, so B + 1 voxels need two blocks.
std::uint32_t blocksFor(std::uint32_t voxels) { return (voxels + B - 1) / B; }

// The blocks whose range takes voxel i of an axis: its own, and a neighbour when i lies
// on the block's first or last layer.
std::pair<std::uint32_t, std::uint32_t> blocksReading(std::uint32_t i, std::uint32_t blockCount) {
    const std::uint32_t own = i / B;
    // Voxel B, the first of block 1, is read by blocks 0 and 1. Voxel 2B − 1 is read by blocks 1
    // and 2 when block 2 exists. Voxel 0 is read only by block 0.
    const std::uint32_t first = (i % B == 0 && own > 0) ? own - 1 : own;
    const std::uint32_t last = (i % B == B - 1 && own + 1 < blockCount) ? own + 1 : own;
    return {first, last};
}

}  // namespace

VolumeBlockGrid VolumeBlockGrid::build(const std::int16_t* voxels, std::uint32_t width, std::uint32_t height,
                                       std::uint32_t depth) {
    VolumeBlockGrid grid;
    // Empty or missing input gives a grid with no blocks.
    if (!voxels || width == 0 || height == 0 || depth == 0)
        return grid;
    const std::uint32_t nx = blocksFor(width), ny = blocksFor(height), nz = blocksFor(depth);
    grid.size_ = {width, height, depth};
    grid.counts_ = {nx, ny, nz};
    const std::size_t slab = std::size_t{nx} * ny;
    // Each minimum starts at the highest value and each maximum at the lowest, so the first voxel
    // read replaces both.
    grid.minimum_.assign(slab * nz, std::numeric_limits<std::int16_t>::max());
    grid.maximum_.assign(slab * nz, std::numeric_limits<std::int16_t>::min());

    // A task writes only its own z slab of minimum_ and maximum_. The z layers it reads overlap
    // its neighbours', but no two tasks write the same entry.
    dispatch::Group group;
    for (std::uint32_t bz = 0; bz < nz; ++bz)
        group.async(dispatch::globalQueue(), [&grid, voxels, width, height, depth, nx, ny, bz, slab] {
            std::int16_t* minimum = grid.minimum_.data() + slab * bz;
            std::int16_t* maximum = grid.maximum_.data() + slab * bz;
            std::vector<std::int16_t> rowMin(nx), rowMax(nx);
            // The block's z layers plus one on each side, cut off at the ends of the volume.
            const std::uint32_t z0 = bz * B == 0 ? 0 : bz * B - 1;
            const std::uint32_t z1 = std::min(depth, (bz + 1) * B + 1);
            for (std::uint32_t z = z0; z < z1; ++z)
                for (std::uint32_t y = 0; y < height; ++y) {
                    const std::int16_t* row = voxels + (std::size_t{z} * height + y) * width;
                    for (std::uint32_t bx = 0; bx < nx; ++bx) {
                        // The same one-voxel border along x. x0 is always inside the row, so the
                        // first voxel can seed lo and hi.
                        const std::uint32_t x0 = bx * B == 0 ? 0 : bx * B - 1;
                        const std::uint32_t x1 = std::min(width, (bx + 1) * B + 1);
                        std::int16_t lo = row[x0], hi = row[x0];
                        for (std::uint32_t x = x0 + 1; x < x1; ++x) {
                            lo = std::min(lo, row[x]);
                            hi = std::max(hi, row[x]);
                        }
                        rowMin[bx] = lo;
                        rowMax[bx] = hi;
                    }
                    // Row y feeds every row of blocks whose range takes it: one row, or two on a
                    // block's first or last layer.
                    const auto [firstY, lastY] = blocksReading(y, ny);
                    for (std::uint32_t by = firstY; by <= lastY; ++by)
                        for (std::uint32_t bx = 0; bx < nx; ++bx) {
                            const std::size_t b = std::size_t{by} * nx + bx;
                            minimum[b] = std::min(minimum[b], rowMin[bx]);
                            maximum[b] = std::max(maximum[b], rowMax[bx]);
                        }
                }
        });
    // The tasks hold grid by reference, so they must finish before it is returned.
    group.wait();
    return grid;
}

std::vector<std::int16_t> VolumeBlockGrid::visibilityMap(const VolumeTransferFunction& transfer) const {
    // One entry per block: 1 where the transfer function shows part of the block's range, 0
    // otherwise.
    std::vector<std::int16_t> map(minimum_.size());
    for (std::size_t b = 0; b < map.size(); ++b)
        map[b] = transfer.isVisibleInRange(minimum_[b], maximum_[b]) ? 1 : 0;
    return map;
}

// The distance along the largest axis difference splits into three passes, one per axis,
// each taking d(i) = min over j of max(|i - j|, previous(j)) along its lines.
std::vector<std::int16_t> VolumeBlockGrid::distanceMap(const std::vector<std::int16_t>& visibility) const {
    const std::size_t count = minimum_.size();
    std::vector<std::int16_t> distance(count, kMaxLeap);
    // Visible blocks start at 0 and all others at kMaxLeap. If visibility has fewer entries than
    // the grid, the remaining blocks stay at kMaxLeap.
    for (std::size_t b = 0; b < count && b < visibility.size(); ++b)
        if (visibility[b])
            distance[b] = 0;
    const std::size_t strides[3] = {1, counts_[0], std::size_t{counts_[0]} * counts_[1]};
    std::vector<std::int16_t> line;
    for (int axis = 0; axis < 3; ++axis) {
        const std::uint32_t n = counts_[axis];
        const std::size_t stride = strides[axis];
        line.resize(n);
        for (std::size_t start = 0; start < count; ++start) {
            // Visit each line once, from its first block.
            if ((start / stride) % n != 0)
                continue;
            // The line is copied first, so every block of the pass reads the values from before
            // the pass.
            for (std::uint32_t i = 0; i < n; ++i)
                line[i] = distance[start + i * stride];
            for (std::uint32_t i = 0; i < n; ++i) {
                std::int16_t best = line[i];
                // Once k reaches best, max(k, ·) can't beat it, so the search stops. For the line
                // [M, M, 0, M] with M = kMaxLeap, block 0 gets max(2, 0) = 2 at k = 2.
                for (std::int16_t k = 1; k < best; ++k) {
                    const auto reach = static_cast<std::uint32_t>(k);
                    if (i >= reach)
                        best = std::min(best, std::max(k, line[i - reach]));
                    if (i + reach < n)
                        best = std::min(best, std::max(k, line[i + reach]));
                }
                distance[start + i * stride] = best;
            }
        }
    }
    return distance;
}

VolumeBlockGrid::Box VolumeBlockGrid::visibleBox(const std::vector<std::int16_t>& map, std::uint32_t margin) const {
    std::array<std::uint32_t, 3> first{~0u, ~0u, ~0u}, last{0, 0, 0};
    bool any = false;
    for (std::uint32_t z = 0; z < counts_[2]; ++z)
        for (std::uint32_t y = 0; y < counts_[1]; ++y)
            for (std::uint32_t x = 0; x < counts_[0]; ++x) {
                // The same x + nx·(y + ny·z) index that build used.
                const std::size_t b = x + counts_[0] * (y + std::size_t{counts_[1]} * z);
                if (b >= map.size() || !map[b])
                    continue;
                any = true;
                const std::uint32_t at[3] = {x, y, z};
                for (int a = 0; a < 3; ++a) {
                    first[a] = std::min(first[a], at[a]);
                    last[a] = std::max(last[a], at[a]);
                }
            }
    if (!any)
        return {{1, 1, 1}, {0, 0, 0}};
    float low[3], high[3];
    for (int a = 0; a < 3; ++a) {
        const double n = size_[a];
        // Block bounds in voxels, widened by margin voxels, as fractions clamped to 0…1. With a
        // block size of 16 and an axis of 100 voxels, blocks 1 to 2 with a margin of 2 give (16 −
        // 2)/100 = 0.14 and (48 + 2)/100 = 0.5.
        low[a] = static_cast<float>(std::max(0.0, (double(first[a]) * B - margin) / n));
        high[a] = static_cast<float>(std::min(1.0, (double(last[a] + 1) * B + margin) / n));
    }
    return {{low[0], low[1], low[2]}, {high[0], high[1], high[2]}};
}
