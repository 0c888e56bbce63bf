/*
 * Lays out the strip and its four hot spots from the drawn pane's rectangle and hit-tests points
 * against them. Every hit test writes its answer into the hot spot's highlight, which stays until
 * the next test or clearHighlights.
 */
#include "clut/editor/CLUTSideBar.h"

#include "clut/editor/Localized.h"

// For a pane at (0, 0) with height 200, Close goes at y 175, Add at 155 and Remove at 135, all at
// x 5. Save sits at y 10 of the view, whatever the pane's origin.
void CLUTSideBar::layoutInRect(const QRectF& rect) {
    sideBarRect_ = QRectF(rect.x(), rect.y(), kWidth, rect.height());
    const double x = rect.x() + 5;
    const double closeY = rect.y() + rect.height() - 25;
    hotSpots_[index(HotSpot::Close)].rect = QRectF(x, closeY, kHotSpotSize, kHotSpotSize);
    hotSpots_[index(HotSpot::Add)].rect = QRectF(x, closeY - 20, kHotSpotSize, kHotSpotSize);
    hotSpots_[index(HotSpot::Remove)].rect = QRectF(x, closeY - 40, kHotSpotSize, kHotSpotSize);
    hotSpots_[index(HotSpot::Save)].rect = QRectF(x, 10, kHotSpotSize, kHotSpotSize);
}

void CLUTSideBar::clearHighlights() {
    for (Spot& spot : hotSpots_)
        spot.highlighted = false;
}

std::optional<CLUTSideBar::HotSpot> CLUTSideBar::highlighted() const {
    for (HotSpot spot : {HotSpot::Remove, HotSpot::Add, HotSpot::Save, HotSpot::Close})
        if (isHighlighted(spot))
            return spot;
    return std::nullopt;
}

bool CLUTSideBar::clickInButtonAtPosition(HotSpot spot, QPointF p) {
    Spot& s = hotSpots_[index(spot)];
    s.highlighted = contains(s.rect, p);
    return s.highlighted;
}

// Hot spots before the hit are tested and lose their highlight; those after it keep theirs.
std::optional<CLUTSideBar::HotSpot> CLUTSideBar::hoverAtPosition(QPointF p) {
    for (HotSpot spot : kHotSpots)
        if (clickInButtonAtPosition(spot, p))
            return spot;
    return std::nullopt;
}

QString CLUTSideBar::label(HotSpot spot) {
    static constexpr std::array<const char*, 4> kLabels{"Add", "Remove", "Save", "Close"};
    return localized(kLabels[index(spot)]);
}

bool CLUTSideBar::contains(const QRectF& rect, QPointF p) {
    return p.x() >= rect.x() && p.x() < rect.x() + rect.width() && p.y() >= rect.y() &&
           p.y() < rect.y() + rect.height();
}
