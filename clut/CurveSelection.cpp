/*
 * Tests a stored point against the selection; trunc rounds toward zero, so x -0.7 and 0.7 match.
 */
#include "clut/CurveSelection.h"

#include <cmath>

bool CurveSelection::matches(QPointF stored) const {
    return std::trunc(stored.x()) == std::trunc(selectedPoint_.x()) &&
           static_cast<float>(stored.y()) == static_cast<float>(selectedPoint_.y());
}
