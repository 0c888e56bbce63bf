#pragma once

#include <QPointF>

// The editor's selection: nothing (y negative), a point in curve coordinates, or a curve
// by its control point in view coordinates.
class CurveSelection {
public:
    QPointF selectedPoint() const { return selectedPoint_; }
    void setSelectedPoint(QPointF point) { selectedPoint_ = point; }

    bool isAnyPointSelected() const { return selectedPoint_.y() >= 0; }
    void unselectPoints() { selectedPoint_.setY(-1.0); }

    // Same x after truncation to an integer and same y after rounding to float32.
    bool matches(QPointF stored) const;

private:
    QPointF selectedPoint_{0, -1.0};
};
