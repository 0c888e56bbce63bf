// Pictures read back from a framebuffer made opaque: what the screen shows over black,
// whatever the format the read-back came in.
#include "kit/gpu/OpaqueImage.h"

#include <gtest/gtest.h>

TEST(OpaqueImageTest, ColoursAreThoseOverBlackWithAlphaOne) {
    struct Case {
        const char* what;
        QImage::Format format;
        QRgb stored;
        QColor shown;
    };
    // Each shown colour is the stored one over black. Premultiplied channels already are that, so
    // 128 stays 128 whatever the alpha, 128 or 191. Straight red 255 at alpha 128 gives 255 × 128
    // / 255 ≈ 128. Alpha 0 gives black.
    const Case cases[] = {
        {"premultiplied half red", QImage::Format_ARGB32_Premultiplied, qRgba(128, 0, 0, 128), QColor(128, 0, 0)},
        {"premultiplied over opaque black", QImage::Format_RGBA8888_Premultiplied, qRgba(128, 0, 0, 191),
         QColor(128, 0, 0)},
        {"straight half red", QImage::Format_ARGB32, qRgba(255, 0, 0, 128), QColor(128, 0, 0)},
        {"transparent", QImage::Format_ARGB32_Premultiplied, qRgba(0, 0, 0, 0), QColor(0, 0, 0)},
        {"already opaque", QImage::Format_RGB32, qRgb(10, 20, 30), QColor(10, 20, 30)},
    };
    for (const Case& c : cases) {
        QImage image(3, 2, c.format);
        // Filled transparent, so pixel (0, 0), which is never set, checks that a fully transparent
        // pixel turns black.
        image.fill(Qt::transparent);
        image.setPixel(1, 1, c.stored);
        const QImage opaque = gpu::opaqueImage(image);
        EXPECT_FALSE(opaque.hasAlphaChannel()) << c.what;
        EXPECT_EQ(opaque.size(), image.size()) << c.what;
        EXPECT_EQ(opaque.pixelColor(1, 1), c.shown) << c.what;
        EXPECT_EQ(opaque.pixelColor(0, 0), QColor(Qt::black)) << c.what;
    }
    // A null picture gives a null result.
    EXPECT_TRUE(gpu::opaqueImage(QImage()).isNull());
}
