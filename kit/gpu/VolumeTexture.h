#pragma once

#include "kit/gpu/Device.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

namespace gpu {

// "512 x 512 x 361": how refusals name a volume's size.
QString voxelCountText(const std::array<std::uint64_t, 3>& sizes);

// A 3D texture of a volume's signed 16-bit values (x fastest, then y, then slices), read as
// value / 32767 so that it can be filtered. Null, with the reason in *failure, when a side
// exceeds the device's limit or the device refuses the texture. The caller vouches that
// `voxels` holds every voxel of `sizes`.
std::shared_ptr<Texture> newVolumeTexture(Device& device, const std::int16_t* voxels,
                                          const std::array<std::uint64_t, 3>& sizes, QString* failure);

}  // namespace gpu
