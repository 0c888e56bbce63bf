#pragma once

#include "clut/CLUTCurves.h"
#include "clut/CurveSet.h"

#include <QString>

#include <optional>

namespace kit {
class UserDefaults;
}

// The editor's curves kept in the user defaults under "curves" (JSON text: a list of
// curves, each with its points [x, y] and its colours [r, g, b, a]), from which a new 3D
// window's editor starts.
class SavedCurves {
public:
    static constexpr const char* kKey = "curves";

    static void save(const CLUTCurves& curves, kit::UserDefaults& defaults);
    // The saved curves, or nothing when none are saved or what is saved is unsound (a log
    // line says why): fewer than three curves, a curve of fewer than two points, points out
    // of order, closer than 10 value units or outside the opacities 0 ... 0.999, colours
    // that do not pair with the points or lie outside 0 ... 1.
    static std::optional<CurveSet> load(const kit::UserDefaults& defaults);
};
