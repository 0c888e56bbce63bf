#pragma once

#include <QImage>

namespace gpu {

// What the screen shows of a picture read back from a framebuffer: its colours as they were
// blended over the cleared background (premultiplied colours are kept as they are, straight
// ones are multiplied by their alpha, as over black), with alpha 1 everywhere. An image whose
// pixels carry alpha would otherwise save and compose as translucent.
QImage opaqueImage(const QImage& image);

}  // namespace gpu
