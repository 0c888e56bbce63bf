#pragma once

#include <array>

// One transfer-function slot of the volume renderer: four control points, x in stored
// voxel values, y an opacity (0 ... 1). Each half travels to the GPU as 16 bytes.
struct CLUTSlot {
    std::array<float, 4> x{};
    std::array<float, 4> y{};
    bool operator==(const CLUTSlot&) const = default;
};
