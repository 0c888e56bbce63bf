#pragma once

#include "clut/CLUTCurves.h"

// Curves with their colour lists, index for index, as a new editor may start from them or
// a preset replaces them. `drivesOpacity` may be shorter: a curve without an entry drives
// colour channels.
struct CurveSet {
    QList<CurvePoints> curves;
    QList<CurveColors> pointColors;
    QList<bool> drivesOpacity;

    bool drivesOpacityAt(qsizetype index) const { return index < drivesOpacity.size() && drivesOpacity[index]; }
    bool operator==(const CurveSet&) const = default;

    static CurveSet of(const CLUTCurves& curves) {
        CurveSet set{curves.curves(), curves.pointColors(), {}};
        for (qint32 i = 0; i < curves.count(); ++i)
            set.drivesOpacity.append(curves.drivesOpacity(i));
        return set;
    }
};
