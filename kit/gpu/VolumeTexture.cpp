/*
 * Builds a filterable 3D texture from a volume of signed 16-bit voxels. It checks each side
 * against the device's limit, asks the device for an R16Snorm texture of that size and uploads
 * every voxel in one call, reporting either refusal with the volume's size in words.
 */
#include "kit/gpu/VolumeTexture.h"

namespace gpu {

QString voxelCountText(const std::array<std::uint64_t, 3>& sizes) {
    return QStringLiteral("%1 x %2 x %3").arg(sizes[0]).arg(sizes[1]).arg(sizes[2]);
}

std::shared_ptr<Texture> newVolumeTexture(Device& device, const std::int16_t* voxels,
                                          const std::array<std::uint64_t, 3>& sizes, QString* failure) {
    const std::uint32_t limit = device.maxTexture3DSize();
    // Checked before the narrowing casts below; a side within the 32-bit limit keeps its value.
    if (sizes[0] > limit || sizes[1] > limit || sizes[2] > limit) {
        *failure = QStringLiteral("the volume of %1 voxels is larger than the graphics card's limit of %2 voxels a side")
                       .arg(voxelCountText(sizes))
                       .arg(limit);
        return nullptr;
    }
    TextureDescriptor descriptor;
    descriptor.textureType = TextureType::Type3D;
    descriptor.pixelFormat = PixelFormat::R16Snorm;
    descriptor.width = static_cast<std::uint32_t>(sizes[0]);
    descriptor.height = static_cast<std::uint32_t>(sizes[1]);
    descriptor.depth = static_cast<std::uint32_t>(sizes[2]);
    std::shared_ptr<Texture> texture = device.newTexture(descriptor);
    if (!texture) {
        *failure = QStringLiteral("the graphics card refused a 3D texture of %1 voxels (%2 MB)")
                       .arg(voxelCountText(sizes))
                       .arg(static_cast<double>(sizes[0] * sizes[1] * sizes[2] * 2) / (1024.0 * 1024.0), 0, 'f', 0);
        return nullptr;
    }
    // Rows are 2 x width bytes apart and slices 2 x width x height bytes, so the voxels are read
    // tightly packed; width 512 and height 512 give rows of 1024 and slices of 524288 bytes.
    texture->replaceRegion(Region{{0, 0, 0}, {descriptor.width, descriptor.height, descriptor.depth}}, 0, voxels,
                           2 * sizes[0], 2 * sizes[0] * sizes[1]);
    return texture;
}

}  // namespace gpu
