#include "clut/CLUTHistogram.h"

#include "kit/core/Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint32 kFewestBins = 100;
constexpr qint32 kLastRefinementPass = 20;
constexpr quint64 kEmptyBin = 10;    // compressed counts up to this look empty
constexpr quint64 kSparseTotal = 101;  // a histogram summing below this is left alone
// A last bin at least this high (compressed: a hundredth of the tallest bin's voxels) holds
// a material, not a few stray voxels: the axis keeps it.
constexpr quint64 kSubstantialBin = 4605;

}  // namespace

void CLUTHistogram::setHUmin(float minimum, float maximum) {
    HUmin_ = minimum;
    HUmax_ = maximum - minimum < 1 ? minimum + 1 : maximum;
    qCDebug(qxClut, "max: %f min: %f", double(HUmax_), double(HUmin_));
}

void CLUTHistogram::callComputeHistogram() {
    protectionAgainstReentry_ = 0;
    computeHistogram();
}

void CLUTHistogram::computeHistogram() {
    const qint32 e = qint32((HUmax_ - HUmin_) * 0.5f);
    const qint32 n = e < kFewestBins - 1 ? kFewestBins : e + 1;
    histogram_.assign(std::size_t(n), 0);
    counts_.assign(std::size_t(n), 0);
    if (counter_) {
        std::vector<quint64> counts = counter_(HistogramAxis(HUmin_, HUmax_, n));
        compress(counts);
        if (counts.size() == counts_.size())
            counts_ = std::move(counts);
    }
    if (protectionAgainstReentry_++ <= kLastRefinementPass)
        simplifyHistogram();
}

void CLUTHistogram::compress(const std::vector<quint64>& counts) {
    const auto [lo, hi] = std::minmax_element(counts.begin(), counts.end());
    if (*hi == 0)
        return;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const float v = float(counts[i] - *lo) / float(*hi) * 10000.0f;
        histogram_[i] = v >= 1 ? quint64(1000.0 * std::log(double(v))) : quint64(v);
    }
}

void CLUTHistogram::simplifyHistogram() {
    const qint32 n = histogramSize();
    if (n < 2)
        return;
    quint64 sum = 0;
    for (const quint64 value : histogram_)
        sum += value;
    // The last bin is looked at too: a volume of two levels (air and one material) has its
    // second level there, and cutting the axis below it left the editor empty.
    if (sum < kSparseTotal || histogram_[std::size_t(n - 2)] > kEmptyBin ||
        histogram_[std::size_t(n - 1)] >= kSubstantialBin)
        return;
    qint32 k = n - 2;
    while (k >= 1 && histogram_[std::size_t(k - 1)] <= kEmptyBin)
        --k;
    if (k >= n - 2)
        return;
    const float width = (HUmax_ - HUmin_) / float(n);
    const float maximum = float(double(HUmin_) + 1.5 * double(float(k) * width));
    if (maximum >= HUmax_)
        return;
    setHUmin(HUmin_, maximum);
    computeHistogram();
}

CLUTHistogram::Outline CLUTHistogram::outline(float mousePositionX, bool logarithmic) const {
    Outline result;
    const std::vector<quint64>& bins = logarithmic ? histogram_ : counts_;
    const auto peak = std::max_element(bins.begin(), bins.end());
    const double scale = peak == bins.end() || *peak == 0 ? 1.0 : 1.0 / double(*peak);
    const float n = float(bins.size());
    result.path.append(QPointF(HUmin_, 0));
    for (std::size_t i = 0; i < bins.size(); ++i) {
        const float x = HUmin_ + float(i) * (HUmax_ - HUmin_) / n;
        const QPointF top(x, float(scale * double(bins[i])));
        result.path.append(top);
        if (x - 1 < mousePositionX && mousePositionX < x + 1)
            result.hoverMarkers.append(top);
    }
    result.path.append(QPointF(HUmax_, 0));
    return result;
}
