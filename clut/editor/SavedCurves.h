#pragma once

#include "clut/CLUTCurves.h"
#include "clut/CurveSet.h"

#include <QString>

#include <optional>

namespace kit {
class UserDefaults;
}

// The editor's curves kept in the user defaults under "curves" (JSON text: the list of
// CurveListJson), from which a new 3D window's editor starts.
class SavedCurves {
public:
    static constexpr const char* kKey = "curves";

    static void save(const CLUTCurves& curves, kit::UserDefaults& defaults);
    // The saved curves, or nothing when none are saved or what is saved is unsound (a log
    // line says why): not JSON, fewer than three curves, or a curve CurveListJson refuses.
    static std::optional<CurveSet> load(const kit::UserDefaults& defaults);
};
