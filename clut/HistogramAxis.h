#pragma once

#include <QtGlobal>

// Equal-width bins in float32 over minimum ... maximum: values at or below the minimum fall
// in the first bin, values at or above the maximum in the last.
class HistogramAxis {
public:
    HistogramAxis(float minimum, float maximum, qint32 bins)
        : minimum_(minimum), maximum_(maximum), bins_(bins), scale_(float(bins) / (maximum - minimum)) {}

    float minimum() const { return minimum_; }
    float maximum() const { return maximum_; }
    qint32 bins() const { return bins_; }

    qint32 binOf(float value) const {
        if (!(value > minimum_))
            return 0;
        const float position = (value - minimum_) * scale_;
        return position >= float(bins_ - 1) ? bins_ - 1 : qint32(position);
    }

private:
    float minimum_;
    float maximum_;
    qint32 bins_;
    float scale_;
};
