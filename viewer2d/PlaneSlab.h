#pragma once

#include <QString>

#include <optional>

// How a thick slab folds the slices it spans into one picture: the brightest voxel along
// the normal (vessels, lung nodules), the darkest (airways), or their mean.
enum class SlabMode { Maximum, Minimum, Mean };

// A plane's slab: its thickness in millimetres along the plane's normal, centred on the
// slice shown; 0 is the single slice.
struct PlaneSlab {
    double thickness = 0;
    SlabMode mode = SlabMode::Maximum;
    bool operator==(const PlaneSlab&) const = default;
};

// The slices a slab takes on each side of the centre, at `sliceSpacing` millimetres apart:
// those whose centres lie within half the thickness.
int slabReach(const PlaneSlab& slab, double sliceSpacing);

// "max", "min", "mean": the command line's names.
QString slabModeName(SlabMode mode);
std::optional<SlabMode> slabModeNamed(const QString& name);
