#pragma once

#include "loading/VoxelBuffer.h"
#include "loading/dicom/DicomPixelDecoder.h"
#include "loading/dicom/WindowSetting.h"

#include <QByteArrayView>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class DcmFileFormat;
class DcmItem;
class SliceArena;

// The record of one DICOM image, a file or one frame of a multi-frame file: its header fields
// as text and numbers with fixed defaults, and its decoded pixels. Signed 16-bit samples for monochrome, blue-green-red-255
// bytes for RGB, nothing for any other photometric interpretation or for pixel data that
// cannot be decoded. Built completely by initWithDCMFile3; afterwards only the window
// changes, and every getter is safe from any thread.
class QXDicomFile {
public:
    // Reads and decodes every frame of the file, a record for each in file order: a frame
    // has the file's fields, and its own position, orientation, pixel spacing, slice spacing and
    // rescale, from its functional groups in an enhanced multi-frame file (per-frame, else
    // shared); a classic multi-frame file's frames lie one slice spacing apart along the normal
    // from the file's position (readingNotice says when that spacing was guessed). Pixels that
    // cannot all be decoded, or a NumberOfFrames that the pixel data cannot hold, give one
    // record without data whose pixelProblem says why. None when the toolkit cannot read the
    // file or when it lacks Rows, Columns, BitsAllocated, BitsStored or PhotometricInterpretation.
    // With an arena, a single-frame file's 16-bit grey slice is decoded into the arena's slot for
    // its instance number when it has one.
    // A file that cannot even be opened leaves the system's reason in *unopened when given
    // ("Permission denied").
    static std::vector<std::shared_ptr<QXDicomFile>> readFrames(const QString& path, SliceArena* arena = nullptr,
                                                                QString* unopened = nullptr);
    // The same from a file's bytes in memory (through the toolkit's memory stream).
    static std::vector<std::shared_ptr<QXDicomFile>> framesWithBytes(QByteArrayView bytes);

    // The first record of readFrames; null when it gives none. The toolkit's objects are gone
    // when this returns; the record holds copies only.
    static std::shared_ptr<QXDicomFile> initWithDCMFile3(const QString& path, SliceArena* arena = nullptr,
                                                         QString* unopened = nullptr);
    // The first record of framesWithBytes: values are read at once rather than left in a file.
    static std::shared_ptr<QXDicomFile> initWithBytes(QByteArrayView bytes);

    std::uint64_t width() const { return _width; }
    std::uint64_t height() const { return _height; }
    float wl() const { return _wl.load(std::memory_order_relaxed); }
    float ww() const { return _ww.load(std::memory_order_relaxed); }
    const VoxelBuffer& data() const { return _data; }
    // Without data: why, when it is more than the pixels failing to decode (a transfer syntax
    // the reader does not decode, named; pixel data too short for the image or whose
    // compressed stream is damaged; memory that could not be had).
    const QString& pixelProblem() const { return _pixelProblem; }
    const QString& patientName() const { return _patientName; }
    const QString& patientID() const { return _patientID; }
    const QString& patientAge() const { return _patientAge; }
    const QString& patientBirthDate() const { return _patientBirthDate; }
    const QString& patientSex() const { return _patientSex; }
    const QString& modality() const { return _modality; }
    std::uint16_t bitsallocated() const { return _bitsallocated; }
    // PhotometricInterpretation; for a decoded image the model of its pixels ("RGB" for a
    // JPEG 2000 stream whose YBR_RCT or YBR_ICT colour transform the decoder undid).
    const QString& photinterpret() const { return _photinterpret; }
    float cellSpaceX() const { return _cellSpaceX; }
    float cellSpaceY() const { return _cellSpaceY; }
    float cellSpaceZ() const { return _cellSpaceZ; }
    const QString& xfer() const { return _xfer; }
    const QString& xfer2() const { return _xfer2; }
    const QString& xferName() const { return _xferName; }
    const QString& xferKeyword() const { return _xferKeyword; }
    const QString& instanceNumber() const { return _instanceNumber; }
    // The instance number as the integer it is; text that is not one counts as 1, like an
    // absent InstanceNumber.
    long long instanceNumberValue() const;

    // For the series loader; empty or absent when the file does not carry them.
    const QString& seriesInstanceUID() const { return _seriesInstanceUID; }
    const QString& seriesDescription() const { return _seriesDescription; }
    const QString& seriesNumber() const { return _seriesNumber; }
    const QString& studyDate() const { return _studyDate; }
    // Whether cellSpaceZ came from SpacingBetweenSlices rather than its default.
    bool hasSpacingBetweenSlices() const { return _hasSpacingBetweenSlices; }
    // SliceThickness when it is a usable spacing: what a series without positions is
    // stacked at when SpacingBetweenSlices is absent too.
    const std::optional<float>& sliceThickness() const { return _sliceThickness; }
    const std::optional<std::array<double, 3>>& imagePositionPatient() const { return _imagePositionPatient; }
    const std::optional<std::array<double, 6>>& imageOrientationPatient() const { return _imageOrientationPatient; }
    // What reading guessed that the user should know ("its 12 frames are stacked 1 mm apart,
    // ..."); empty mostly.
    const QString& readingNotice() const { return _readingNotice; }
    // Every window the file suggests, in its order; pairs with a value that is not a
    // finite number, or a width below 1, are left out.
    const std::vector<WindowSetting>& windowSettings() const { return _windowSettings; }

    void setWl(float v) { _wl.store(v, std::memory_order_relaxed); }
    void setWw(float v) { _ww.store(v, std::memory_order_relaxed); }

private:
    static std::vector<std::shared_ptr<QXDicomFile>> fromFile(DcmFileFormat& file, SliceArena* arena);
    // The fields every frame of the file shares, the window from `voi`, and how its pixels are
    // laid out; null without the attributes that describe the pixels.
    static std::shared_ptr<QXDicomFile> readHeader(DcmFileFormat& file, DcmItem& voi, PixelLayout& layout);
    void readPlacement(DcmItem& measures, DcmItem& position, DcmItem& orientation);
    // The rescale of a frame: none unless the item gives both RescaleSlope and
    // RescaleIntercept; a problem when either is not a finite number, or the slope is 0
    // (every voxel would read the same): such a frame is not shown as if it were right.
    struct RescaleReading {
        std::optional<PixelLayout::Rescale> rescale;
        QString problem;
    };
    static RescaleReading readRescale(DcmItem& transformation);
    void placeClassicFrame(std::uint32_t k, std::uint32_t count);

    std::uint64_t _width = 0;
    std::uint64_t _height = 0;
    std::atomic<float> _wl{1024};
    std::atomic<float> _ww{1024};
    VoxelBuffer _data;
    QString _pixelProblem;
    QString _patientName;
    QString _patientID;
    QString _patientAge;
    QString _patientBirthDate;
    QString _patientSex;
    QString _modality;
    std::uint16_t _bitsallocated = 0;
    QString _photinterpret;
    float _cellSpaceX = 1;
    float _cellSpaceY = 1;
    float _cellSpaceZ = 1;
    bool _hasSpacingBetweenSlices = false;
    std::optional<float> _sliceThickness;
    QString _xfer;
    QString _xfer2;
    QString _xferName;
    QString _xferKeyword;
    QString _instanceNumber;
    QString _seriesInstanceUID;
    QString _seriesDescription;
    QString _seriesNumber;
    QString _studyDate;
    std::optional<std::array<double, 3>> _imagePositionPatient;
    std::optional<std::array<double, 6>> _imageOrientationPatient;
    std::vector<WindowSetting> _windowSettings;
    QString _readingNotice;
};
