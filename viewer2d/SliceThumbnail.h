#pragma once

#include <QImage>

class QXDicomFile;

// A small picture of one decoded slice, as the series picker shows it: grey values through the
// file's first window (without one, the slice's own range), low values white for MONOCHROME1;
// colour as it is. Scaled to fit `side` x `side`, its pixels as wide and high as the pixel
// spacing says. Null for a record whose voxels are fewer than its size.
QImage sliceThumbnail(const QXDicomFile& slice, int side);
