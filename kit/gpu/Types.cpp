/*
 * Gives the texel sizes of the formats that can be uploaded and checks the row and slice layout of
 * bytes handed to a texture upload. It also answers a render pass's target size and depth, taken
 * from its colour texture when one is set and otherwise from the pass's own fields.
 */
#include "kit/gpu/Types.h"

#include "kit/gpu/Device.h"

namespace gpu {

// Invalid gives 0, which makes uploadLayout refuse the upload.
std::size_t bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::R16Sint: return 2;
    case PixelFormat::R16Snorm: return 2;
    case PixelFormat::RG16Sint: return 4;
    case PixelFormat::R32Float: return 4;
    case PixelFormat::RGBA8Unorm: return 4;
    case PixelFormat::RGBA16Float: return 8;
    case PixelFormat::BGRA8Unorm: return 4;
    case PixelFormat::Depth32Float: return 4;
    case PixelFormat::Invalid: break;
    }
    return 0;
}

bool isIntegerFormat(PixelFormat format) { return format == PixelFormat::R16Sint || format == PixelFormat::RG16Sint; }

std::optional<UploadLayout> uploadLayout(PixelFormat format, const Region& region, std::size_t bytesPerRow,
                                         std::size_t bytesPerImage) {
    const std::size_t bpp = bytesPerPixel(format);
    const Size& s = region.size;
    // Example: R16Sint is 2 bytes, so a region 512 wide needs an even bytesPerRow of at least
    // 1024; a region with any side of 0 is refused.
    if (bpp == 0 || s.width == 0 || s.height == 0 || s.depth == 0 || bytesPerRow % bpp != 0 ||
        bytesPerRow < std::size_t{s.width} * bpp)
        return std::nullopt;
    const std::size_t slice = std::size_t{s.height} * bytesPerRow;
    // A single slice never steps to a next one, so its bytesPerImage goes unchecked; 0 means
    // slices packed height rows apart.
    if (bytesPerImage == 0 || s.depth <= 1)
        return UploadLayout{bytesPerRow, slice};
    // Example: height 512 with rows of 1024 bytes needs slices of at least 524288 bytes, in whole
    // rows.
    if (bytesPerImage % bytesPerRow != 0 || bytesPerImage < slice)
        return std::nullopt;
    return UploadLayout{bytesPerRow, bytesPerImage};
}

QSize RenderPassDescriptor::targetSize() const {
    return colorTexture ? QSize(static_cast<int>(colorTexture->width()), static_cast<int>(colorTexture->height()))
                        : size;
}

// With a colour texture, depth comes only from depthTexture and hasDepth is ignored.
bool RenderPassDescriptor::targetHasDepth() const { return colorTexture ? depthTexture != nullptr : hasDepth; }

}  // namespace gpu
