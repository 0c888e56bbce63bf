#pragma once

#include <QPointF>

// One distance measurement: both ends in millimetres in the slice plane.
struct ROI {
    QPointF start;
    QPointF end;
};
