#pragma once

#include "clut/CLUTCurves.h"

namespace kit {
class DelayedCall;
}
class ClutOpacityViewDelegate;

// Sends curves to the renderer's CLUT slots. A curve goes to slot 0 when its first colour
// has red 1.0, to slot 1 for green 1.0 and to slot 2 for blue 1.0, tested in that order, so
// a white curve drives all three and a black or grey one none; a curve that drives the
// opacity goes to the opacity slot alone, and exporting every curve without one clears it. Exports are sent
// only while there are at least three curves. A provisional export schedules a final one
// half a second later; every export cancels the pending final one, so only the last runs.
class CLUTExport {
public:
    CLUTExport(const CLUTCurves& curves, kit::DelayedCall& delayedCalls);
    ~CLUTExport();
    CLUTExport(const CLUTExport&) = delete;
    CLUTExport& operator=(const CLUTExport&) = delete;

    ClutOpacityViewDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(ClutOpacityViewDelegate* delegate) {
        delegate_ = delegate;
        opacitySent_ = false;
    }

    // Exports the selected curve.
    void setCLUTtoVRView(bool provisional);
    void setCLUTtoVRViewHighRes();
    // Exports every curve from the last to the first, so that the lower index wins a slot.
    void setInitialCLUTtoVRView();

    static constexpr qint32 kSlotCount = 3;
    static constexpr qint32 kOpacitySlot = 3;
    // Whether a curve whose first colour is `firstColor` goes to `slot`.
    static bool drivesSlot(const QColor& firstColor, qint32 slot);

private:
    void sendCurveAtIndex(qint32 index);

    const CLUTCurves& curves_;
    kit::DelayedCall& delayedCalls_;
    ClutOpacityViewDelegate* delegate_ = nullptr;
    bool exporting_ = false;
    bool opacitySent_ = false;
};
