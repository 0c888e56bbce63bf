#include "kit/gpu/Types.h"

namespace gpu {

std::size_t bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::R16Sint: return 2;
    case PixelFormat::RG16Sint: return 4;
    case PixelFormat::R32Float: return 4;
    case PixelFormat::RGBA8Unorm: return 4;
    case PixelFormat::BGRA8Unorm: return 4;
    case PixelFormat::Depth32Float: return 4;
    case PixelFormat::Invalid: break;
    }
    return 0;
}

}  // namespace gpu
