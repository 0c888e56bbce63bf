#pragma once

#include "loading/VoxelBuffer.h"

#include <QString>

#include <cstdint>
#include <optional>

class DcmDataset;
class SliceArena;

// What the header says about the pixels of one file, as the record has read it.
struct PixelLayout {
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint16_t bitsAllocated = 0;
    std::uint16_t bitsStored = 0;
    bool isSigned = false;  // PixelRepresentation 1
    struct Rescale {
        float slope;
        float intercept;
    };
    // Present only when both RescaleSlope and RescaleIntercept are.
    std::optional<Rescale> rescale;
};

// The first frame as the record keeps it.
struct DecodedFrame {
    VoxelBuffer data;
    // The photometric interpretation of the decoded pixels: "RGB" for a JPEG 2000 stream whose
    // colour transform (YBR_RCT, YBR_ICT) the decoder undid.
    QString colorModel;
    // Without data: why, when it is more than the pixels failing to decode.
    QString problem;
};

// The record's image from the first frame of the data set's pixel data, decompressed
// through the toolkit's codec list: signed 16-bit samples for MONOCHROME2 and MONOCHROME1,
// blue-green-red-255 bytes for 8-bit RGB. No data for every other colour model and for pixel
// data that do not decode or do not hold the whole image. Colour is laid out as the data set
// says after decoding (PlanarConfiguration): a decoder that gives colour by pixel says so
// there. With an arena, 16-bit monochrome samples are decoded into the slot of that instance
// number when it has one. Uncompressed pixel data must hold the frame before any memory is
// taken for it; memory that cannot be had gives no data too. The decoders of the data set's
// syntax must be registered already (ensureDecodersRegistered).
DecodedFrame decodeFirstFrame(DcmDataset& dataset, const PixelLayout& layout, SliceArena* arena = nullptr,
                              long long instance = 0);
