#pragma once

#include "clut/HistogramAxis.h"

#include <QList>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

// The histogram behind the editor's curves: the value axis HUmin ... HUmax, about two value
// units per bin, counts compressed logarithmically, and an empty upper tail of the axis
// trimmed in up to 21 refinement passes.
class CLUTHistogram {
public:
    // Raw counts of the current volume on an axis.
    using BinCounter = std::function<std::vector<quint64>(const HistogramAxis&)>;

    // What the drawing strokes and fills, in curve coordinates: the outline from (HUmin, 0)
    // over the lower edge of every bin to (HUmax, 0), the tallest bin at 1, its counts
    // compressed logarithmically or as counted; and the bin tops within one value unit of
    // the hover position, which get a marker.
    struct Outline {
        QList<QPointF> path;
        QList<QPointF> hoverMarkers;
    };

    // The volume hand-over: replaces the counted volume, sets the axis to its range and
    // computes. Counts is anything with minimum(), maximum() and binCounts(axis).
    template <class Counts>
    void setVolume(std::shared_ptr<const Counts> counts) {
        counter_ = [counts](const HistogramAxis& axis) { return counts->binCounts(axis); };
        setHUmin(float(counts->minimum()), float(counts->maximum()));
        callComputeHistogram();
    }

    bool hasVolume() const { return bool(counter_); }
    float HUmin() const { return HUmin_; }
    float HUmax() const { return HUmax_; }
    // The axis is kept at least one value unit wide.
    void setHUmin(float minimum, float maximum);

    void callComputeHistogram();
    void computeHistogram();
    void simplifyHistogram();

    bool hasHistogram() const { return !histogram_.empty(); }
    const std::vector<quint64>& histogram() const { return histogram_; }
    qint32 histogramSize() const { return qint32(histogram_.size()); }
    qint32 protectionAgainstReentry() const { return protectionAgainstReentry_; }

    Outline outline(float mousePositionX, bool logarithmic = true) const;

private:
    void compress(const std::vector<quint64>& counts);

    BinCounter counter_;
    std::vector<quint64> histogram_;
    // The same bins as counted, for the linear outline.
    std::vector<quint64> counts_;
    float HUmin_ = -100000.0f;
    float HUmax_ = 100000.0f;
    qint32 protectionAgainstReentry_ = 0;
};
