/*
 * Converts a slab's thickness into the number of slices it takes on each side of the centre, and
 * maps slab modes to and from their names.
 */
#include "viewer2d/PlaneSlab.h"

#include <cmath>

int slabReach(const PlaneSlab& slab, double sliceSpacing) {
    // Zero, negative, NaN or infinite thickness, and a non-positive spacing, all give a single
    // slice.
    if (!(slab.thickness > 0) || !(sliceSpacing > 0) || !std::isfinite(slab.thickness))
        return 0;
    // A hair of tolerance: a 2 mm slab at 1 mm spacing reaches the slices 1 mm away.
    const double reach = std::floor(slab.thickness / 2 / sliceSpacing + 1e-9);
    return reach > 65535 ? 65535 : static_cast<int>(reach);
}

QString slabModeName(SlabMode mode) {
    switch (mode) {
    case SlabMode::Maximum:
        return QStringLiteral("max");
    case SlabMode::Minimum:
        return QStringLiteral("min");
    case SlabMode::Mean:
        return QStringLiteral("mean");
    }
    return {};
}

// Inverts slabModeName by trying each mode; the comparison is case-sensitive, and an unknown name
// gives nullopt.
std::optional<SlabMode> slabModeNamed(const QString& name) {
    for (const SlabMode mode : {SlabMode::Maximum, SlabMode::Minimum, SlabMode::Mean})
        if (slabModeName(mode) == name)
            return mode;
    return std::nullopt;
}
