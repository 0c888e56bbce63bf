/*
 * Resamples one slice of a 16-bit volume onto a plane on the CPU, or folds a slab of slices into
 * one picture, without interpolating between voxels. planeWalk turns the plane's across, down and
 * normal axes into a start offset and signed strides in the volume's buffer. resliceImage checks
 * the request, picks the slices within the slab's reach, folds each output pixel in 64 bits
 * (maximum, minimum or sum), and finally narrows the result to int16.
 */
#include "viewer2d/PlaneReslice.h"

#include <algorithm>
#include <cmath>

namespace {

// Steps through the volume's buffer along each plane axis: the offset of plane position
// (0, 0, 0) and the signed stride of each plane axis.
struct PlaneWalk {
    std::int64_t start = 0;
    std::array<std::int64_t, 3> stride{0, 0, 0};
};

// A reversed axis starts at the far end of its volume axis and steps back. Example: a 4x3x2 volume
// has strides {1, 4, 12}; a reversed x across adds 3 to start and gets stride -1.
PlaneWalk planeWalk(const QXData& volume, const SlicePlane& plane) {
    const std::array<std::int64_t, 3> sizes{static_cast<std::int64_t>(volume.width()),
                                            static_cast<std::int64_t>(volume.height()),
                                            static_cast<std::int64_t>(volume.depth())};
    // The buffer is laid out x fastest, then y, then z.
    const std::array<std::int64_t, 3> volumeStride{1, sizes[0], sizes[0] * sizes[1]};
    PlaneWalk walk;
    const std::array<PlaneAxis, 3> axes{plane.across(), plane.down(), plane.normal()};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto axis = static_cast<std::size_t>(axes[i].volumeAxis);
        if (axes[i].reversed) {
            walk.start += (sizes[axis] - 1) * volumeStride[axis];
            walk.stride[i] = -volumeStride[axis];
        } else {
            walk.stride[i] = volumeStride[axis];
        }
    }
    return walk;
}

}  // namespace

std::vector<std::int16_t> resliceImage(const QXData& volume, const SlicePlane& plane, int slice, const PlaneSlab& slab) {
    const std::uint64_t columns = plane.columns(), rows = plane.rows(), slices = plane.slices();
    const std::array<std::uint64_t, 3> sizes{volume.width(), volume.height(), volume.depth()};
    // The strides come from the volume, but the loop bounds come from the plane, so their sizes
    // must match for every read to stay inside the buffer.
    if (!volume.hasVolume() || sizes != plane.volumeSizes() || slice < 0 || static_cast<std::uint64_t>(slice) >= slices)
        return {};
    const auto* voxels = reinterpret_cast<const std::int16_t*>(volume.data()->constData());
    const PlaneWalk walk = planeWalk(volume, plane);
    // The slab is clipped at the volume's ends: slice 2, reach 3 and 10 slices give first 0, last
    // 5, so 6 slices are taken.
    const int reach = slabReach(slab, plane.sliceSpacing());
    const int first = std::max(slice - reach, 0);
    const int last = static_cast<int>(std::min<std::int64_t>(slice + reach, static_cast<std::int64_t>(slices) - 1));
    const int taken = last - first + 1;

    std::vector<std::int16_t> image(columns * rows);
    // Slice by slice over the whole picture, so that each slice's voxels are read in order
    // of the buffer as far as the plane allows.
    std::vector<std::int64_t> fold(image.size(), slab.mode == SlabMode::Minimum ? INT16_MAX : INT16_MIN);
    if (slab.mode == SlabMode::Mean && taken > 1)
        std::fill(fold.begin(), fold.end(), 0);
    for (int s = first; s <= last; ++s) {
        // Steps along the normal; rows and columns then step from here by the down and across
        // strides.
        const std::int64_t sliceStart = walk.start + s * walk.stride[2];
        std::size_t out = 0;
        for (std::uint64_t r = 0; r < rows; ++r) {
            const std::int64_t rowStart = sliceStart + static_cast<std::int64_t>(r) * walk.stride[1];
            for (std::uint64_t c = 0; c < columns; ++c, ++out) {
                const std::int64_t v = voxels[rowStart + static_cast<std::int64_t>(c) * walk.stride[0]];
                if (taken == 1)
                    fold[out] = v;
                else if (slab.mode == SlabMode::Maximum)
                    fold[out] = std::max(fold[out], v);
                else if (slab.mode == SlabMode::Minimum)
                    fold[out] = std::min(fold[out], v);
                else
                    fold[out] += v;
            }
        }
    }
    for (std::size_t i = 0; i < image.size(); ++i) {
        // A mean of int16 values stays within int16, so narrowing is exact. llround rounds halves
        // away from zero: a sum of 7 over 2 slices gives 4, and -7 over 2 gives -4.
        const std::int64_t v = slab.mode == SlabMode::Mean && taken > 1
                                   ? std::llround(static_cast<double>(fold[i]) / taken)
                                   : fold[i];
        image[i] = static_cast<std::int16_t>(v);
    }
    return image;
}
