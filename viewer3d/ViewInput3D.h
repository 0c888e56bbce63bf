#pragma once

#include <cstdint>

// The 3D view's movements since the last frame, in whole points: left drag (x right, y
// down), scroll notches (away from the user positive) and right drag.
struct ViewInput3D {
    std::int64_t deltaX = 0;
    std::int64_t deltaY = 0;
    std::int64_t zoom = 0;
    std::int64_t rdeltaX = 0;
    std::int64_t rdeltaY = 0;

    bool isZero() const { return deltaX == 0 && deltaY == 0 && zoom == 0 && rdeltaX == 0 && rdeltaY == 0; }
    bool operator==(const ViewInput3D&) const = default;
};
