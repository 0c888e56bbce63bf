#pragma once

#include "viewer3d/Float4x4.h"
#include "viewer3d/VolumeTransferFunction.h"

#include <array>
#include <cstdint>
#include <vector>

// The smallest and largest stored value of each block of 8 x 8 x 8 voxels, taken over
// the block and the one voxel around it that trilinear sampling inside the block also
// reads. A block whose whole range gets no opacity is empty: rays leap over it.
class VolumeBlockGrid {
public:
    static constexpr std::uint32_t kBlockSize = 8;

    VolumeBlockGrid() = default;
    // Reads width x height x depth voxels (x fastest), one slab of blocks per task on the
    // global queue; returns once all are done. The caller has checked the buffer's size.
    static VolumeBlockGrid build(const std::int16_t* voxels, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t depth);

    // Blocks along x, y and z.
    const std::array<std::uint32_t, 3>& blockCounts() const { return counts_; }
    bool isEmpty() const { return minimum_.empty(); }
    // Block (x, y, z) is at index x + nx * (y + ny * z).
    std::int16_t minimum(std::size_t block) const { return minimum_[block]; }
    std::int16_t maximum(std::size_t block) const { return maximum_[block]; }

    // 1 for a block that some of its values make visible, 0 for an empty one; x fastest.
    std::vector<std::int16_t> visibilityMap(const VolumeTransferFunction& transfer) const;
    // Per block: 0 when visible, otherwise how far (in blocks, along the largest axis
    // difference) the nearest visible block is, at most kMaxLeap. A ray in a block at
    // distance d may leap to the edge of the cube of blocks within d - 1 of it.
    static constexpr std::int16_t kMaxLeap = 8;
    std::vector<std::int16_t> distanceMap(const std::vector<std::int16_t>& visibility) const;

    // The box around the visible blocks of a map, grown by `margin` voxels on every side,
    // in texture coordinates (0 ... 1); low above high when no block is visible.
    struct Box {
        Float3 low, high;
    };
    Box visibleBox(const std::vector<std::int16_t>& map, std::uint32_t margin) const;

private:
    std::array<std::uint32_t, 3> size_{0, 0, 0};
    std::array<std::uint32_t, 3> counts_{0, 0, 0};
    std::vector<std::int16_t> minimum_, maximum_;
};
