#include "loading/VoxelSpacing.h"

std::optional<float> usableSpacing(double millimetres) {
    // Compared as a double first: a double beyond the float's range has no float to become.
    if (!(millimetres > 0 && millimetres <= kLargestSpacing))
        return std::nullopt;
    const auto stored = static_cast<float>(millimetres);
    if (stored < kSmallestSpacing)
        return std::nullopt;
    return stored;
}
