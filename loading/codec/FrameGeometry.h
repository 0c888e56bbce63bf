#pragma once

#include <dcmtk/dcmdata/dctypes.h>
#include <dcmtk/ofstd/ofcond.h>

#include <cstdint>

class DcmItem;
class DcmStack;

// The layout one decoded frame must have to fill a DICOM frame.
struct FrameGeometry {
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint16_t samplesPerPixel = 0;  // 1 or 3
    std::uint16_t bitsAllocated = 0;    // 8 or 16
};

// Bytes of one frame; 0 when the geometry cannot be decoded here.
std::uint64_t frameBytes(const FrameGeometry& geometry);

// What a data set says of its encapsulated frames, before any of them is decoded.
struct EncapsulatedImage {
    FrameGeometry geometry;
    Uint32 numberOfFrames = 1;
};

// Reads Rows, Columns, SamplesPerPixel, BitsAllocated and NumberOfFrames (1 when absent or
// below 1); EC_MissingAttribute when one of the first four is missing, an error too when the
// geometry cannot be decoded here.
OFCondition readEncapsulatedImage(DcmItem& dataset, EncapsulatedImage& out);

// The data set or item that holds the pixel data on top of a codec's `objStack`; null when
// there is none.
DcmItem* pixelDataParent(const DcmStack& objStack);

