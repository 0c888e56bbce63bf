/*
 * Counts each signed 16-bit voxel value in a 65,536-entry table, finds the extremes from the first
 * and last non-zero counters, and builds histograms by walking only that range.
 */
#include "clut/VoxelValueCounts.h"

#include "loading/QXData.h"

#include <QtEndian>

#include <algorithm>
#include <array>

std::span<const uchar> VoxelValueCounts::voxelBytes(const QXData& data) {
    if (!data.hasVolume())
        return {};
    const std::size_t bytes = data.width() * data.height() * data.depth() * 2;
    return {reinterpret_cast<const uchar*>(data.data()->constData()), bytes};
}

std::optional<VoxelValueCounts> VoxelValueCounts::count(const QXData& data) {
    const std::span<const uchar> bytes = voxelBytes(data);
    const std::size_t n = bytes.size() / 2;
    if (n == 0)
        return std::nullopt;

    VoxelValueCounts result;
    result.counts_.assign(65536, 0);
    result.voxelCount_ = n;
    // XOR with 0x8000 flips the sign bit, mapping -32768 ... 32767 to 0 ... 65535: -1 (0xFFFF)
    // lands at 32767.
    for (std::size_t i = 0; i < n; ++i)
        ++result.counts_[qFromLittleEndian<quint16>(bytes.data() + 2 * i) ^ 0x8000u];

    const auto first = std::find_if(result.counts_.begin(), result.counts_.end(), [](quint64 c) { return c != 0; });
    const auto last = std::find_if(result.counts_.rbegin(), result.counts_.rend(), [](quint64 c) { return c != 0; });
    // Example: only values -5 and 100 give first index 32763, so minimum -5, and 32667 zeros from
    // the top, so maximum 100.
    result.minimum_ = qint16(std::distance(result.counts_.begin(), first) - 32768);
    result.maximum_ = qint16(32767 - std::distance(result.counts_.rbegin(), last));
    return result;
}

std::vector<quint64> VoxelValueCounts::binCounts(const HistogramAxis& axis) const {
    std::vector<quint64> bins(std::size_t(axis.bins()), 0);
    // A 32-bit counter lets the loop reach 32767 without wrapping.
    for (qint32 value = minimum_; value <= maximum_; ++value)
        bins[std::size_t(axis.binOf(float(value)))] += counts_[std::size_t(value + 32768)];
    return bins;
}
