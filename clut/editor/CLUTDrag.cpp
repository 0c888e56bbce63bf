/*
 * Computes dragged curves in view coordinates: each operation maps x values through the mapping,
 * moves them, maps them back through the stored inverse, and passes the result through ordered.
 * The stretches first cap dx so the points still fit at the editor's spacing.
 */
#include "clut/editor/CLUTDrag.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kControlPointClearance = 10;

}  // namespace

CLUTDrag::CLUTDrag(const QTransform& mapping) : mapping_(mapping), inverse_(mapping.inverted()) {}

QPointF CLUTDrag::atViewX(QPointF point, double v) const {
    // Only x goes through the inverse; the point's y is kept as stored.
    return {inverse_.map(QPointF(v, 0)).x(), point.y()};
}

double CLUTDrag::spacing() const {
    return std::abs(viewX(QPointF(CLUTCurves::kPointSpacing, 0)) - viewX(QPointF(0, 0)));
}

double CLUTDrag::narrowestSpan(const CurvePoints& curve) const {
    return spacing() * double(std::max<qsizetype>(curve.size() - 1, 0));
}

double CLUTDrag::narrowestScaledSpan(const CurvePoints& curve) const {
    const double spacing = this->spacing();
    const double span = viewX(curve.last()) - viewX(curve.first());
    // Example: span 300 with gaps 50, 100, 150 and spacing 10 gives 300 × 10 / 50 = 60; with a gap
    // already at or below the spacing, the span is returned and no shrinking is allowed.
    double smallest = span;
    for (qsizetype i = 1; i < curve.size(); ++i)
        smallest = std::min(smallest, viewX(curve[i]) - viewX(curve[i - 1]));
    // Scaled about one end, every gap shrinks alike: the smallest one reaches the spacing first.
    return smallest > spacing ? span * spacing / smallest : span;
}

CurvePoints CLUTDrag::ordered(CurvePoints curve) {
    return CLUTCurves::spreadApart(CLUTCurves::legalized(std::move(curve)));
}

CurvePoints CLUTDrag::stretchFromEnd(const CurvePoints& curve, bool firstIsDragged, double dx) const {
    if (curve.isEmpty())
        return curve;
    const double first = viewX(curve.first());
    const double last = viewX(curve.last());
    const float span = float(last - first);
    if (span == 0)
        return curve;
    // The dragged end stops where the points still fit between the ends at their spacing:
    // past it the curve would fold over.
    const double room = std::max(double(span) - narrowestScaledSpan(curve), 0.0);
    // Dragging the first end right or the last end left shrinks the span, so only that direction
    // is capped.
    dx = firstIsDragged ? std::min(dx, room) : std::max(dx, -room);
    const double anchor = firstIsDragged ? last : first;
    CurvePoints result = curve;
    for (QPointF& point : result) {
        const double v = viewX(point);
        // The anchor gets factor 0, the dragged end 1: first 100, last 400, first dragged +30
        // moves a point at 250 by 15.
        const float factor = float(std::abs(v - anchor) / span);
        point = atViewX(point, v + float(dx * factor));
    }
    return ordered(std::move(result));
}

CurvePoints CLUTDrag::stretchSymmetrically(const CurvePoints& curve, double dx) const {
    if (curve.isEmpty())
        return curve;
    const double first = viewX(curve.first());
    const float span = float(viewX(curve.last()) - first);
    // Below, span 100 with narrowest span 30 caps dx at -35, leaving the ends 30 apart.
    if (span == 0)
        return curve;
    // Together, the ends stop where the points still fit between them.
    dx = std::max(dx, (narrowestSpan(curve) - double(span)) / 2);
    const float mid = float(first + span / 2);
    CurvePoints result = curve;
    double c = controlX(result);
    const qsizetype n = result.size();
    for (qsizetype j = 0; j < n; ++j) {
        const double v = viewX(result[j]);
        const float g = j == 0 || j == n - 1 ? 1.0f : float(std::abs(mid - v) * 2 / span);
        // Points right of the control x move with dx, those left of it against it.
        const double moved = v > c ? v + g * dx : v - g * dx;
        if (moved > c + kControlPointClearance || moved < c - kControlPointClearance || v == c) {
            result[j] = atViewX(result[j], moved);
            // The control point is derived from the points, so it is recomputed after each move.
            c = controlX(result);
        }
    }
    return ordered(std::move(result));
}

CurvePoints CLUTDrag::move(const CurvePoints& curve, double dx, double dy) const {
    CurvePoints result = curve;
    for (qsizetype j = 0; j < result.size(); ++j) {
        const QPointF view = mapping_.map(result[j]);
        // The first point moves only in x, keeping its opacity.
        result[j] = j == 0 ? atViewX(result[j], view.x() + dx) : inverse_.map(view + QPointF(dx, -dy));
    }
    return ordered(std::move(result));
}
