#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

// The 30-point strip along the editor's left edge with its four hot spots, laid out by each
// drawing pass and hit-tested by the mouse until the next. Hit tests include the left and
// bottom edges of a rectangle (y up) and exclude the right and top ones.
class CLUTSideBar {
public:
    enum class HotSpot { Add, Remove, Save, Close };
    // In the order that hover tests them.
    static constexpr std::array<HotSpot, 4> kHotSpots{HotSpot::Add, HotSpot::Remove, HotSpot::Save, HotSpot::Close};
    static constexpr double kWidth = 30;
    static constexpr double kHotSpotSize = 15;

    // The strip over the left edge of `rect`, the pane that a pass draws: Close near its
    // top, Add and Remove 20 and 40 points below, Save 10 points above the view's bottom.
    void layoutInRect(const QRectF& rect);

    QRectF sideBarRect() const { return sideBarRect_; }
    QRectF rectOf(HotSpot spot) const { return hotSpots_[index(spot)].rect; }
    bool isHighlighted(HotSpot spot) const { return hotSpots_[index(spot)].highlighted; }
    void setHighlighted(HotSpot spot, bool highlighted) { hotSpots_[index(spot)].highlighted = highlighted; }
    void clearHighlights();
    // The first highlighted hot spot in the order Remove, Add, Save, Close.
    std::optional<HotSpot> highlighted() const;

    bool clickInSideBarAtPosition(QPointF p) const { return contains(sideBarRect_, p); }
    // Whether p lies in the hot spot; the answer becomes its highlight.
    bool clickInButtonAtPosition(HotSpot spot, QPointF p);
    // Tests the hot spots in hover order and stops at the first hit; those not tested keep
    // their highlight. Returns the hit one.
    std::optional<HotSpot> hoverAtPosition(QPointF p);

    // "Add", "Remove", "Save" or "Close", localised.
    static QString label(HotSpot spot);
    static bool contains(const QRectF& rect, QPointF p);

private:
    struct Spot {
        QRectF rect;
        bool highlighted = false;
    };
    static std::size_t index(HotSpot spot) { return std::size_t(spot); }

    QRectF sideBarRect_;
    std::array<Spot, 4> hotSpots_{};
};
