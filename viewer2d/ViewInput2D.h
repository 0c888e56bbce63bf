#pragma once

#include <QPointF>

#include <cstdint>

// The 2D view's movements since the slice renderer last took them: drag in points (y down),
// scroll in notches (away from the user positive), zoom in notches about `zoomAt` (view
// points, y up), pan in points (y down), and whether the fitted view was asked for.
struct ViewInput2D {
    std::int64_t deltaX = 0;
    std::int64_t deltaY = 0;
    std::int64_t swipeZ = 0;
    std::int64_t zoomNotches = 0;
    QPointF zoomAt{};
    std::int64_t panX = 0;
    std::int64_t panY = 0;
    bool resetPlacement = false;
    bool operator==(const ViewInput2D&) const = default;
};
