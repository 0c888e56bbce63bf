#pragma once

#include "kit/core/Bundle.h"
#include "loading/VoxelBuffer.h"

#include <QString>

#include <cstdint>
#include <memory>

// The one in-memory description of a volume that the viewers pass between them: size in
// voxels, spacing in millimetres, a display window and the voxels (signed 16-bit
// little-endian, x fastest, then y, then slice). Setters store values unchanged; each
// writer sets the sizes and the buffer together.
class QXData {
public:
    // The sample volume from the bundle. A missing file leaves the sizes set and no data.
    static std::shared_ptr<QXData> initWithBundle(const kit::Bundle& bundle = kit::Bundle::mainBundle());

    float cellspaceX() const { return _cellspaceX; }
    float cellspaceY() const { return _cellspaceY; }
    float cellspaceZ() const { return _cellspaceZ; }
    float ww() const { return _ww; }
    float wl() const { return _wl; }
    std::uint64_t width() const { return _width; }
    std::uint64_t height() const { return _height; }
    std::uint64_t depth() const { return _depth; }
    const VoxelBuffer& data() const { return _data; }

    void setCellspaceX(float v) { _cellspaceX = v; }
    void setCellspaceY(float v) { _cellspaceY = v; }
    void setCellspaceZ(float v) { _cellspaceZ = v; }
    void setWw(float v) { _ww = v; }
    void setWl(float v) { _wl = v; }
    void setWidth(std::uint64_t v) { _width = v; }
    void setHeight(std::uint64_t v) { _height = v; }
    void setDepth(std::uint64_t v) { _depth = v; }
    void setData(VoxelBuffer v) { _data = std::move(v); }

    // The buffer exists and holds every voxel the sizes promise.
    bool hasVolume() const { return holdsVoxels(_data, _width, _height, _depth); }

private:
    float _cellspaceX = 0;
    float _cellspaceY = 0;
    float _cellspaceZ = 0;
    float _ww = 0;
    float _wl = 0;
    std::uint64_t _width = 0;
    std::uint64_t _height = 0;
    std::uint64_t _depth = 0;
    VoxelBuffer _data;
};

// Photometric code of a record as the slice shader reads it: "RGB" 0, "MONOCHROME1" 1,
// anything else 2 (compared exactly).
int photometricCode(const QString& photinterpret);

// Bytes per voxel of a photometric code: colour records carry blue, green, red, 255.
std::uint64_t bytesPerVoxel(int photometricCode);
