#pragma once

#include "clut/HistogramAxis.h"

#include <QtGlobal>

#include <optional>
#include <vector>

class QXData;

// The straightforward method, kept as the reference that the value counters must match
// count for count: a float32 copy of every voxel (four bytes each), its smallest and
// largest value found in one pass, and every histogram counted over the whole copy.
class FloatHistogramReference {
public:
    // Empty when the record holds no volume.
    static std::optional<FloatHistogramReference> convert(const QXData& data);

    const std::vector<float>& values() const { return values_; }
    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }

    std::vector<quint64> binCounts(const HistogramAxis& axis) const;

private:
    std::vector<float> values_;
    float minimum_ = 0;
    float maximum_ = 0;
};
