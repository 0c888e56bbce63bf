#pragma once

// The points of the preset's three channel curves, as the editor starts with them.

#include "clut/CLUTCurves.h"

inline const CurvePoints kRedPreset{{50, 0.618}, {85, 0.868}, {395, 0.766}, {532, 0.443}};
inline const CurvePoints kGreenPreset{{50, 0.41}, {214, 0.748}, {390, 0.58}, {532, 0.571}};
inline const CurvePoints kBluePreset{{50, 0.157}, {130, 0.371}, {232, 0.5}, {532, 0.713}};
