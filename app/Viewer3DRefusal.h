#pragma once

#include "loading/Refusal.h"
#include "loading/VolumeLoad.h"

#include <optional>

// Why a load cannot be shown in 3D, or none: no volume, fewer than three slices, or colour
// pixels. The 3D window and `--snapshot3d` refuse by the same rules with the same words.
std::optional<Refusal> viewer3DRefusal(const VolumeLoad& load);

// A refusal as one line of the command line: "PATH: headline. Explanation".
QString refusalLine(const Refusal& refusal);
