/*
 * Builds the float copy by decoding each little-endian signed 16-bit voxel, then counts bins by
 * passing every copied value through the axis.
 */
#include "clut/FloatHistogramReference.h"

#include "clut/VoxelValueCounts.h"

#include <QtEndian>

#include <algorithm>

std::optional<FloatHistogramReference> FloatHistogramReference::convert(const QXData& data) {
    const std::span<const uchar> bytes = VoxelValueCounts::voxelBytes(data);
    if (bytes.empty())
        return std::nullopt;
    FloatHistogramReference result;
    result.values_.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < result.values_.size(); ++i)
        result.values_[i] = float(qFromLittleEndian<qint16>(bytes.data() + 2 * i));
    // Example: values 3, -7, 12 give minimum -7 and maximum 12.
    const auto [lo, hi] = std::minmax_element(result.values_.begin(), result.values_.end());
    result.minimum_ = *lo;
    result.maximum_ = *hi;
    return result;
}

std::vector<quint64> FloatHistogramReference::binCounts(const HistogramAxis& axis) const {
    // One zeroed counter per bin, indexed by binOf.
    std::vector<quint64> bins(std::size_t(axis.bins()), 0);
    for (const float value : values_)
        ++bins[std::size_t(axis.binOf(value))];
    return bins;
}
