#include "viewer2d/SlicePlacement.h"

#include <algorithm>

bool SlicePlacement::usable() const {
    return view_.width() > 0 && view_.height() > 0 && slice_.width() > 0 && slice_.height() > 0;
}

double SlicePlacement::fitted() const {
    return std::min(view_.width(), view_.height()) / std::max(slice_.width(), slice_.height());
}

double SlicePlacement::pointsPerMillimetre() const { return usable() ? fitted() * zoom_ : 0; }

QPointF SlicePlacement::origin() const {
    const double s = pointsPerMillimetre();
    return QPointF(view_.width() - slice_.width() * s, view_.height() - slice_.height() * s) / 2 + pan_;
}

std::optional<QPointF> SlicePlacement::toMillimetres(QPointF viewPoint) const {
    if (!usable())
        return std::nullopt;
    return (viewPoint - origin()) / pointsPerMillimetre();
}

std::optional<QPointF> SlicePlacement::toView(QPointF millimetres) const {
    if (!usable())
        return std::nullopt;
    return origin() + millimetres * pointsPerMillimetre();
}

void SlicePlacement::zoomAbout(QPointF viewPoint, double factor) {
    const std::optional<QPointF> under = toMillimetres(viewPoint);
    zoom_ = std::clamp(zoom_ * factor, kMinimumZoom, kMaximumZoom);
    if (!under)
        return;
    // origin() + under * s must come back to viewPoint at the new scale.
    const double s = pointsPerMillimetre();
    const QPointF centred = QPointF(view_.width() - slice_.width() * s, view_.height() - slice_.height() * s) / 2;
    pan_ = viewPoint - *under * s - centred;
}

void SlicePlacement::panBy(QPointF points) { pan_ += points; }

void SlicePlacement::reset() {
    zoom_ = 1;
    pan_ = QPointF();
}
