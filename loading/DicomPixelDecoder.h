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
    bool planar = false;    // PlanarConfiguration 1
    struct Rescale {
        float slope;
        float intercept;
    };
    // Present only when both RescaleSlope and RescaleIntercept are.
    std::optional<Rescale> rescale;
};

// The record's image from the first frame of the data set's pixel data, decompressed
// through the toolkit's codec list: signed 16-bit samples for MONOCHROME2 and MONOCHROME1,
// blue-green-red-255 bytes for 8-bit RGB. Null for every other colour model and for pixel
// data that do not decode or do not hold the whole image. With an arena, 16-bit
// monochrome samples are decoded into the slot of that instance number when it has one.
// Uncompressed pixel data must hold the frame before any memory is taken for it; memory that
// cannot be had gives null too. When null, *problem says why if it is more than the pixels
// failing to decode.
VoxelBuffer decodeFirstFrame(DcmDataset& dataset, const PixelLayout& layout, SliceArena* arena = nullptr,
                             long long instance = 0, QString* problem = nullptr);
