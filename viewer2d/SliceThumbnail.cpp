/*
 * Turns one decoded slice into a small QImage for the series picker. sliceThumbnail first checks
 * that the slice has a size and that its buffer holds the voxels, at 4 bytes each for RGB and 2
 * otherwise. It then builds a full-size picture: greyImage for 16-bit grey samples, colourImage
 * for packed colour. Finally it scales that picture so its longer physical side is `side` pixels.
 */
#include "viewer2d/SliceThumbnail.h"

#include "loading/dicom/QXDicomFile.h"

#include <algorithm>
#include <cstring>

namespace {

QImage greyImage(const QXDicomFile& slice, const qint16* samples) {
    const auto w = static_cast<int>(slice.width()), h = static_cast<int>(slice.height());
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // Grey 0 stands for `low` and 255 for `high`. The first window gives them as centre minus and
    // plus half the width, so centre 40 and width 400 give -160 and 240.
    double low = 0, high = 0;
    if (const auto& windows = slice.windowSettings(); !windows.empty()) {
        low = windows.front().center - windows.front().width / 2;
        high = windows.front().center + windows.front().width / 2;
    } else {
        // Without a window the slice's own extremes are used; count is at least 1 here, since
        // sliceThumbnail returns early on a zero width or height.
        const auto [min, max] = std::minmax_element(samples, samples + count);
        low = *min;
        high = *max;
    }
    // At least 1, so a flat slice or a zero-width window never divides by zero; a flat slice then
    // comes out black, or white for MONOCHROME1.
    const double range = std::max(high - low, 1.0);
    const bool inverted = slice.photinterpret() == QLatin1String("MONOCHROME1");
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(y);
        const qint16* source = samples + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            // Linear map with rounding. With low -160 and range 400, a sample of 40 gives 0.5 ×
            // 255 + 0.5 = 128, and MONOCHROME1 stores 255 - 128 = 127.
            const double grey = std::clamp((source[x] - low) / range, 0.0, 1.0) * 255.0 + 0.5;
            row[x] = static_cast<uchar>(inverted ? 255 - static_cast<int>(grey) : static_cast<int>(grey));
        }
    }
    return image;
}

QImage colourImage(const QXDicomFile& slice, const uchar* bgra) {
    const auto w = static_cast<int>(slice.width()), h = static_cast<int>(slice.height());
    // Blue, green, red, 255 in memory: ARGB32's words on a little-endian machine.
    QImage image(w, h, QImage::Format_RGB32);
    // Copies row by row from source rows packed at w × 4 bytes into each scan line.
    for (int y = 0; y < h; ++y)
        std::memcpy(image.scanLine(y), bgra + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                    static_cast<std::size_t>(w) * 4);
    return image;
}

}  // namespace

QImage sliceThumbnail(const QXDicomFile& slice, int side) {
    const bool colour = slice.photinterpret() == QLatin1String("RGB");
    if (slice.width() == 0 || slice.height() == 0 || !holdsVoxels(slice.data(), slice.width(), slice.height(), 1, colour ? 4 : 2))
        return {};
    const char* bytes = slice.data()->constData();
    const QImage full = colour ? colourImage(slice, reinterpret_cast<const uchar*>(bytes))
                               : greyImage(slice, reinterpret_cast<const qint16*>(bytes));
    // Physical extents. For example, 512 voxels at 0.5 wide (256) and 256 at 0.5 high (128) with
    // side 64 give a 64 × 32 thumbnail, since 64 × 128 / 256 + 0.5 = 32.5 is truncated to 32.
    const double wide = static_cast<double>(slice.width()) * slice.cellSpaceX();
    const double high = static_cast<double>(slice.height()) * slice.cellSpaceY();
    QSize shape(side, side);
    // Zero or negative spacing leaves the square shape. Otherwise the shorter side is rounded and
    // is never less than 1 pixel.
    if (wide > 0 && high > 0)
        shape = wide >= high ? QSize(side, std::max(1, static_cast<int>(side * high / wide + 0.5)))
                             : QSize(std::max(1, static_cast<int>(side * wide / high + 0.5)), side);
    return full.scaled(shape, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
