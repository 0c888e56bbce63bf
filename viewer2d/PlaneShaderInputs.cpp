#include "viewer2d/PlaneShaderInputs.h"

#include <algorithm>

PlaneShaderInputs PlaneShaderInputs::of(const SlicePlane& plane, int slice) {
    PlaneShaderInputs in;
    const auto& sizes = plane.volumeSizes();
    // Across and down the picture, each plane axis runs its volume axis from one end to the
    // other, or back.
    const auto run = [&](const PlaneAxis& axis, std::array<float, 4>& direction) {
        const auto a = static_cast<std::size_t>(axis.volumeAxis);
        in.origin[a] = axis.reversed ? 1.0f : 0.0f;
        direction[a] = axis.reversed ? -1.0f : 1.0f;
    };
    run(plane.across(), in.across);
    run(plane.down(), in.down);

    // The slice's voxel centres along the normal.
    const PlaneAxis& normal = plane.normal();
    const auto a = static_cast<std::size_t>(normal.volumeAxis);
    const double count = static_cast<double>(std::max<std::uint64_t>(sizes[a], 1));
    const int shown = std::clamp(slice, 0, static_cast<int>(std::max<std::uint64_t>(plane.slices(), 1) - 1));
    const double stored = normal.reversed ? count - 1 - shown : shown;
    in.origin[a] = static_cast<float>((stored + 0.5) / count);
    return in;
}
