#pragma once

#include "clut/CLUTCurves.h"

#include <QTransform>

#include <optional>

// Which part of the curves lies under a view point, through the curve-to-view mapping.
// Curves are visited in index order (curve 0 is drawn on top) and the first hit wins.
class CLUTHitTest {
public:
    struct PointHit {
        qint32 curve;
        qint32 point;
    };

    // `tolerance` is half the side of the square around a point or control point that
    // counts as a hit, edges included.
    CLUTHitTest(const QList<CurvePoints>& curves, const QTransform& mapping, double tolerance);

    std::optional<PointHit> pointAt(QPointF p) const;
    // The curve whose control point is hit.
    std::optional<qint32> controlPointAt(QPointF p) const;
    // Whether p lies within 10 view points above or below a segment of some curve, strictly
    // between its ends' x and between their heights (a flat segment: within 10 of it).
    bool segmentAt(QPointF p) const;

private:
    bool near(QPointF p, QPointF c) const;

    const QList<CurvePoints>& curves_;
    QTransform mapping_;
    double tolerance_;
};
