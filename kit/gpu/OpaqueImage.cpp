#include "kit/gpu/OpaqueImage.h"

namespace gpu {

QImage opaqueImage(const QImage& image) {
    if (image.isNull())
        return {};
    // Format_RGB32 is 0xffRRGGBB: the premultiplied channels with their alpha set to 255.
    QImage opaque = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < opaque.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(opaque.scanLine(y));
        for (int x = 0; x < opaque.width(); ++x)
            row[x] |= 0xff000000u;
    }
    opaque.reinterpretAsFormat(QImage::Format_RGB32);
    return opaque;
}

}  // namespace gpu
