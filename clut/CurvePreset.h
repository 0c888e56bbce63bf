#pragma once

#include "clut/CLUTCurves.h"

#include <array>
#include <optional>

// One row of the preset table: how a new four-point curve is placed on the value axis,
// its opacities and colours, where it is inserted and which curve it selects.
struct CurvePreset {
    enum class Placement {
        Anchored,       // the x values as given, wherever the axis lies
        FixedOrRange,   // the x values as given when a volume's axis holds them
        WindowOrRange,  // fractions of the window from its left edge, when it fits the axis
    };
    struct Window {
        float level;
        float width;
    };

    Placement placement;
    std::array<double, 4> x;  // values, or fractions of the window
    std::array<double, 4> y;
    std::array<std::array<float, 3>, 4> rgb;
    qint32 insertAt;
    qint32 selectAt;
    const char* logLine;     // nullptr: none
    bool logsCurveCount;     // "curves count: %d" with the count before insertion

    static const CurvePreset newCurve;
    static const CurvePreset newCurveWithWL;
    static const CurvePreset newCurve1WithWL;
    static const CurvePreset newCurve2WithWL;
    static const CurvePreset newCurveBWWithWL;
    static const CurvePreset newCurveR;
    static const CurvePreset newCurveG;
    static const CurvePreset newCurveB;

    // Computed presets set the changed flag and refresh; anchored ones change no flag.
    bool isComputed() const { return placement != Placement::Anchored; }

    // The four points on the axis HUmin ... HUmax, moved right step by step until neither
    // end is within one step of the same end of an existing curve.
    CurvePoints points(std::optional<Window> window, float HUmin, float HUmax, bool axisFromVolume,
                       const QList<CurvePoints>& existing) const;
    CurveColors colors() const;
};
