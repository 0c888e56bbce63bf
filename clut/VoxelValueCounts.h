#pragma once

#include "clut/HistogramAxis.h"

#include <QtGlobal>

#include <optional>
#include <span>
#include <vector>

class QXData;

// How many voxels of a volume hold each signed 16-bit value, counted in 64 bits in one pass.
// Every histogram of the volume, on any axis, is derived from these 65,536 counters, so
// the editor keeps no copy of the voxels.
class VoxelValueCounts {
public:
    // The voxel bytes of a record; empty when it has no buffer, the buffer is shorter than
    // its sizes, or it has no voxel.
    static std::span<const uchar> voxelBytes(const QXData& data);

    static std::optional<VoxelValueCounts> count(const QXData& data);

    quint64 voxelCount() const { return voxelCount_; }
    qint16 minimum() const { return minimum_; }
    qint16 maximum() const { return maximum_; }
    quint64 countOf(qint16 value) const { return counts_[std::size_t(value + 32768)]; }

    std::vector<quint64> binCounts(const HistogramAxis& axis) const;

private:
    std::vector<quint64> counts_;
    quint64 voxelCount_ = 0;
    qint16 minimum_ = 0;
    qint16 maximum_ = 0;
};
