#pragma once

#include "clut/CLUTCurves.h"

#include <QTransform>

// The arithmetic of dragging a curve, in view points through an invertible curve-to-view
// mapping. Each function returns the curve's new points, legalised, in order and at least
// the editor's spacing apart (a stretch stops where the curve would fold); opacities are
// kept to the bit where the drag does not move a point vertically.
class CLUTDrag {
public:
    // `mapping` must be invertible.
    explicit CLUTDrag(const QTransform& mapping);

    // The dragged end moves by dx, the other end stays, the points between move in
    // proportion to their distance from the fixed end.
    CurvePoints stretchFromEnd(const CurvePoints& curve, bool firstIsDragged, double dx) const;
    // The ends move by dx apart (dx > 0) or together, the points between by less the nearer
    // they lie to the middle; a point that would come within 10 points of the control
    // point's x stays.
    CurvePoints stretchSymmetrically(const CurvePoints& curve, double dx) const;
    // Every point moves by dx; all but the first also by dy (y down, as the pointer's).
    CurvePoints move(const CurvePoints& curve, double dx, double dy) const;

private:
    double viewX(QPointF point) const { return mapping_.map(point).x(); }
    double controlX(const CurvePoints& curve) const { return viewX(CLUTCurves::controlPoint(curve)); }
    // The point at view x `v`, its opacity unchanged.
    QPointF atViewX(QPointF point, double v) const;
    // The editor's point spacing in view points.
    double spacing() const;
    // The least distance in view points between a curve's ends: its points at their spacing.
    double narrowestSpan(const CurvePoints& curve) const;
    // The same when the curve is scaled about an end: until its smallest gap is the spacing.
    double narrowestScaledSpan(const CurvePoints& curve) const;
    // Legalised, then each point at least the spacing right of the one before: whatever a
    // drag did, the points stay in order and apart.
    static CurvePoints ordered(CurvePoints curve);

    QTransform mapping_;
    QTransform inverse_;
};
