#pragma once

#include "loading/VoxelBuffer.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class DcmDataset;
class DcmFileCache;
class DcmPixelData;
class DcmPixelSequence;
class OFCondition;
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
    // The name of the High-Throughput JPEG 2000 syntax the pixel data are in, which the toolkit
    // reads as explicit little endian; empty for every syntax it knows.
    QString htj2kName = {};
};

// The frames of a data set's pixel data, decompressed through the toolkit's codec list: signed
// 16-bit samples for MONOCHROME2 and MONOCHROME1, blue-green-red-255 bytes for 8-bit RGB. No
// frame for every other colour model and for pixel data that do not decode or do not hold the
// frames. Colour is laid out as the data set says after decoding (PlanarConfiguration): a
// decoder that gives colour by pixel says so there. The decoders of the data set's syntax must
// be registered already (ensureDecodersRegistered), and the data set must outlive this object.
class PixelFrames {
public:
    // Checks the header against what the pixel data hold before any memory is taken for a
    // frame: uncompressed pixel data must hold `count` frames of the image, compressed ones a
    // fragment for each frame. A NumberOfFrames that the data cannot back is never trusted.
    PixelFrames(DcmDataset& dataset, const PixelLayout& layout, std::uint32_t count);
    PixelFrames(const PixelFrames&) = delete;
    PixelFrames& operator=(const PixelFrames&) = delete;
    ~PixelFrames();

    // Whether the frames can be decoded at all.
    bool usable() const { return _pixels != nullptr; }
    // Why not, or why a frame did not decode, when it is more than the pixels failing to decode
    // (pixel data too short for the frames or whose compressed stream is damaged; memory that
    // could not be had).
    const QString& problem() const { return _problem; }
    // The photometric interpretation of the decoded pixels: "RGB" for a JPEG 2000 stream whose
    // colour transform (YBR_RCT, YBR_ICT) the decoder undid.
    const QString& colorModel() const { return _colorModel; }

    // Frame `index` (from 0), its grey samples rescaled by `rescale`. Frames are read fastest in
    // increasing order. With an arena, 16-bit monochrome samples are decoded into the slot of
    // that instance number when it has one. Null when the frame does not decode.
    VoxelBuffer decode(std::uint32_t index, const std::optional<PixelLayout::Rescale>& rescale,
                       SliceArena* arena = nullptr, long long instance = 0);

private:
    bool decodes(const OFCondition& status);
    QString rleDamage(std::uint32_t index, std::size_t segmentBytes) const;

    DcmDataset& _dataset;
    PixelLayout _layout;
    DcmPixelData* _pixels = nullptr;
    QString _problem;
    QString _colorModel;
    bool _rgb = false;
    bool _monochrome1 = false;
    std::uint32_t _bufferSize = 0;
    std::uint32_t _nextFragment = 0;
    // High-Throughput JPEG 2000 data, whose frames go to the JPEG 2000 decoder directly.
    DcmPixelSequence* _htj2kFragments = nullptr;
    // RLE Lossless data, whose frames are checked before the toolkit decodes them.
    DcmPixelSequence* _rleFragments = nullptr;
    std::uint32_t _rleSegments = 0;
    std::uint32_t _frameCount = 0;
    // Keeps the file open between the frames of uncompressed pixel data left in it.
    std::unique_ptr<DcmFileCache> _cache;
};
