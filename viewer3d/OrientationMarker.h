#pragma once

#include "viewer3d/Float4x4.h"

#include <QChar>
#include <QPointF>
#include <QWidget>

#include <optional>
#include <vector>

// Axes in the lower right corner of the 3D view with the letters of the patient's directions
// (R/L, A/P, S/I), turned as the camera sees the patient: S/I red, A/P green and R/L blue, as
// the planes that cut across them are drawn. The letters that point at the eye are drawn
// last. Transparent to the mouse; hidden while the patient's directions are unknown.
class OrientationMarker : public QWidget {
public:
    explicit OrientationMarker(QWidget& view);

    // The camera's view matrix (the patient's space to the eye's); none hides the marker.
    void setView(const std::optional<Float4x4>& view);
    // Each letter and where it stands in the marker, in points (y down); empty when hidden.
    struct Letter {
        QChar letter;
        QPointF at;
        float towardsEye;  // the direction's component along the view, towards the eye
    };
    std::vector<Letter> letters() const;

    static constexpr int kSide = 84;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    std::optional<Float4x4> view_;
};
