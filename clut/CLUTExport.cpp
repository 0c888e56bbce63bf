/*
 * Sends the editor's curves to the delegate as four-point CLUT slots. A curve that drives opacity
 * goes to the opacity slot only; any other curve goes to each colour slot whose channel in its
 * first colour is exactly 1. Nothing is sent with fewer than three curves or with no delegate. A
 * provisional export is followed 500 ms later by a final one, and the destructor cancels that
 * pending call because its closure holds this.
 */
#include "clut/CLUTExport.h"

#include "clut/ClutOpacityViewDelegate.h"
#include "kit/core/DelayedCall.h"
#include "kit/core/Log.h"

#include <algorithm>
#include <array>

namespace {

constexpr qsizetype kFewestExportedCurves = 3;
constexpr qsizetype kPointsPerSlot = 4;
constexpr auto kFinalExportDelay = std::chrono::milliseconds(500);
constexpr const char* kHighResSelector = "setCLUTtoVRViewHighRes";

// Slot 0 reads red, 1 green and 2 blue.
constexpr std::array<float (QColor::*)() const, CLUTExport::kSlotCount> kSlotComponents{&QColor::redF, &QColor::greenF,
                                                                                     &QColor::blueF};

// The renderer reads four points; a curve that lost a middle point is padded with its last.
QList<QPointF> slotPoints(const CurvePoints& curve) {
    // Two points a, b become a, b, b, b; six points keep only their first four.
    QList<QPointF> points = curve.first(std::min(curve.size(), kPointsPerSlot));
    while (points.size() < kPointsPerSlot)
        points.append(curve.last());
    return points;
}

}  // namespace

CLUTExport::CLUTExport(const CLUTCurves& curves, kit::DelayedCall& delayedCalls)
    : curves_(curves), delayedCalls_(delayedCalls) {}

CLUTExport::~CLUTExport() {
    delayedCalls_.cancelPreviousPerformRequests(this, kHighResSelector);
}

void CLUTExport::setCLUTtoVRView(bool provisional) {
    qCDebug(qxClut, "setCLUTtoVRView");
    const qint32 k = curves_.selectedCurveIndex();
    // Blocks a nested export started while the delegate is handling one.
    if (exporting_)
        return;
    exporting_ = true;
    if (curves_.count() >= kFewestExportedCurves) {
        qCDebug(qxClut, "curves count: %d curves pointColors: %d", int(curves_.count()),
                int(curves_.pointColors().size()));
        sendCurveAtIndex(std::clamp<qint32>(k, 0, qint32(curves_.count() - 1)));
    }
    exporting_ = false;
    // Each call cancels the pending final export before it schedules a new one, so a run of
    // provisional calls ends in one final export 500 ms after the last of them.
    delayedCalls_.cancelPreviousPerformRequests(this, kHighResSelector);
    if (provisional)
        delayedCalls_.perform(this, kHighResSelector, kFinalExportDelay, [this] { setCLUTtoVRViewHighRes(); });
}

void CLUTExport::setCLUTtoVRViewHighRes() {
    setCLUTtoVRView(false);
}

void CLUTExport::setInitialCLUTtoVRView() {
    if (curves_.count() < kFewestExportedCurves)
        return;
    bool anyOpacityCurve = false;
    for (qint32 i = 0; i < curves_.count(); ++i)
        anyOpacityCurve = anyOpacityCurve || curves_.drivesOpacity(i);
    // Only a renderer that was given an opacity curve has one to lose.
    if (!anyOpacityCurve && opacitySent_ && delegate_) {
        delegate_->updateCLUT({}, kOpacitySlot);
        opacitySent_ = false;
    }
    // Runs from the last index to the first, so curve 0 is sent last.
    for (qint32 i = qint32(curves_.count()) - 1; i >= 0; --i)
        sendCurveAtIndex(i);
}

bool CLUTExport::drivesSlot(const QColor& firstColor, qint32 slot) {
    // The check compares for exact equality, so a first colour of (1, 0.5, 1) drives slots 0 and
    // 2, and a colour with no channel at 1 drives none.
    return slot >= 0 && slot < kSlotCount && (firstColor.*kSlotComponents[std::size_t(slot)])() == 1.0f;
}

void CLUTExport::sendCurveAtIndex(qint32 index) {
    if (!delegate_)
        return;
    const QColor first = curves_.pointColors()[index].first();
    const QList<QPointF> points = slotPoints(curves_.curves()[index]);
    // An opacity curve goes to the opacity slot whatever its colour, and the early return keeps it
    // out of the colour slots.
    if (curves_.drivesOpacity(index)) {
        delegate_->updateCLUT(points, kOpacitySlot);
        opacitySent_ = true;
        return;
    }
    for (qint32 slot = 0; slot < kSlotCount; ++slot)
        if (drivesSlot(first, slot))
            delegate_->updateCLUT(points, slot);
}
