/*
 * Answers which curve part lies under a view point. The curves are kept by reference and must
 * outlive the tester; the mapping is a copy. Each query maps the stored curve points to view
 * coordinates first. Points and control points are tested against a square of half-side tolerance.
 * Segments are tested by segmentCounts between each pair of neighbouring points, with a fixed band
 * of 10.
 */
#include "clut/editor/CLUTHitTest.h"

#include <cmath>

namespace {

constexpr double kSegmentTolerance = 10;

// When p lies strictly between the ends' x, it must also lie within the ends' heights, or within
// 10 of a flat segment. It must then lie within 10 vertically of the line through both ends.
bool segmentCounts(QPointF p, QPointF a, QPointF b) {
    if (!(a.x() < p.x() && p.x() < b.x()))
        return p.x() == a.x() && p.x() == b.x();
    const bool between = (a.y() <= p.y() && p.y() <= b.y()) || (b.y() <= p.y() && p.y() <= a.y()) ||
                         (a.y() == b.y() && std::abs(p.y() - a.y()) <= kSegmentTolerance);
    if (!between)
        return false;
    const float slope = float((b.y() - a.y()) / (b.x() - a.x()));
    const float intercept = float(a.y() - slope * a.x());
    const double line = slope * p.x() + intercept;
    return line - kSegmentTolerance <= p.y() && p.y() <= line + kSegmentTolerance;
}

}  // namespace

CLUTHitTest::CLUTHitTest(const QList<CurvePoints>& curves, const QTransform& mapping, double tolerance)
    : curves_(curves), mapping_(mapping), tolerance_(tolerance) {}

// Both axes are compared separately and edges are included. With tolerance 8, p (10, 10) hits c
// (18, 2).
bool CLUTHitTest::near(QPointF p, QPointF c) const {
    return std::abs(p.x() - c.x()) <= tolerance_ && std::abs(p.y() - c.y()) <= tolerance_;
}

std::optional<CLUTHitTest::PointHit> CLUTHitTest::pointAt(QPointF p) const {
    for (qint32 i = 0; i < curves_.size(); ++i)
        for (qint32 j = 0; j < curves_[i].size(); ++j)
            if (near(p, mapping_.map(curves_[i][j])))
                return PointHit{i, j};
    return std::nullopt;
}

std::optional<qint32> CLUTHitTest::controlPointAt(QPointF p) const {
    for (qint32 i = 0; i < curves_.size(); ++i)
        if (!curves_[i].isEmpty() && near(p, mapping_.map(CLUTCurves::controlPoint(curves_[i]))))
            return i;
    return std::nullopt;
}

bool CLUTHitTest::segmentAt(QPointF p) const {
    for (const CurvePoints& curve : curves_)
        for (qint32 j = 0; j + 1 < curve.size(); ++j)
            if (segmentCounts(p, mapping_.map(curve[j]), mapping_.map(curve[j + 1])))
                return true;
    return false;
}
