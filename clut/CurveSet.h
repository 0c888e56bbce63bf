#pragma once

#include "clut/CLUTCurves.h"

// Curves with their colour lists, index for index, as a new editor may start from them.
struct CurveSet {
    QList<CurvePoints> curves;
    QList<CurveColors> pointColors;
};
