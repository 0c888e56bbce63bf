#pragma once

#include <QPointF>
#include <QSizeF>

#include <array>
#include <optional>

// Where the slice lies in the 2D view. Fitted, its larger side in millimetres spans the
// view's smaller side, centred, undistorted; then magnified by the zoom about the view's
// centre and moved by the pan. View points have y up; millimetres run from the slice's
// bottom-left corner, y up. The slice renderer draws by it and the measurement overlay
// converts by it, so lengths in millimetres stay right at every zoom.
class SlicePlacement {
public:
    static constexpr double kMinimumZoom = 1;
    static constexpr double kMaximumZoom = 16;

    QSizeF view() const { return view_; }
    QSizeF slice() const { return slice_; }
    void setView(QSizeF points) { view_ = points; }
    void setSlice(QSizeF millimetres) { slice_ = millimetres; }
    double zoom() const { return zoom_; }
    QPointF pan() const { return pan_; }
    // Takes the zoom and pan of another placement of the same slice (the view's, for its
    // overlay).
    void followZoomAndPan(const SlicePlacement& other) {
        zoom_ = other.zoom_;
        pan_ = other.pan_;
    }

    // Both sizes known and positive: only then do the conversions give anything.
    bool usable() const;
    double pointsPerMillimetre() const;
    // The view point of the slice's bottom-left corner.
    QPointF origin() const;
    std::optional<QPointF> toMillimetres(QPointF viewPoint) const;
    std::optional<QPointF> toView(QPointF millimetres) const;

    // Multiplies the zoom by `factor`, kept within 1x ... 16x, so that what lies under
    // `viewPoint` stays there.
    void zoomAbout(QPointF viewPoint, double factor);
    // Moves the slice by `points` (y up).
    void panBy(QPointF points);
    // Back to the fitted view.
    void reset();

    // What the slice shader takes of the placement: the zoom, then the pan as a fraction of
    // the view's half size (x, y up), 0.
    std::array<float, 4> zoomPan() const;
    // The slice's width and height over the larger of the two, 0, 0: its undistorted shape.
    std::array<float, 4> aspect() const;

    bool operator==(const SlicePlacement&) const = default;

private:
    double fitted() const;

    QSizeF view_;
    QSizeF slice_;
    double zoom_ = 1;
    QPointF pan_;
};
