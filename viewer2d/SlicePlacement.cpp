/*
 * Maps between view points and slice millimetres for a slice fitted into the view, then zoomed and
 * panned. The slice's larger side fits the view's smaller one, zoom multiplies that scale, and the
 * result is centred and shifted by the pan.
 */
#include "viewer2d/SlicePlacement.h"

#include <algorithm>

bool SlicePlacement::usable() const {
    return view_.width() > 0 && view_.height() > 0 && slice_.width() > 0 && slice_.height() > 0;
}

double SlicePlacement::fitted() const {
    // A 250 by 200 mm slice in an 800 by 600 view fits at 600 / 250 = 2.4 points per millimetre.
    return std::min(view_.width(), view_.height()) / std::max(slice_.width(), slice_.height());
}

double SlicePlacement::pointsPerMillimetre() const { return usable() ? fitted() * zoom_ : 0; }

QPointF SlicePlacement::origin() const {
    const double s = pointsPerMillimetre();
    // There, at zoom 1, the slice spans 600 by 480 points, so the origin is (100, 60) plus the
    // pan.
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
    // When the placement is not usable only the zoom changes, and the pan stays as it was.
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

std::array<float, 4> SlicePlacement::zoomPan() const {
    // The pan goes as a fraction of half the view: 100 points across an 800-wide view become 0.25.
    return {static_cast<float>(zoom_), view_.width() > 0 ? static_cast<float>(2 * pan_.x() / view_.width()) : 0.0f,
            view_.height() > 0 ? static_cast<float>(2 * pan_.y() / view_.height()) : 0.0f, 0};
}

std::array<float, 4> SlicePlacement::aspect() const {
    const double larger = std::max(slice_.width(), slice_.height());
    if (!(larger > 0))
        return {0, 0, 0, 0};
    return {static_cast<float>(slice_.width() / larger), static_cast<float>(slice_.height() / larger), 0, 0};
}
