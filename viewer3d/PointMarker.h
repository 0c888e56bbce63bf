#pragma once

#include <QPointF>
#include <QWidget>

#include <optional>

// A small ring over the 3D view where the point found in the planes lies in the picture.
// Transparent to the mouse; it follows its parent's size.
class PointMarker : public QWidget {
public:
    explicit PointMarker(QWidget& view);

    // Where the ring is, in the view's points (y down); none hides it.
    std::optional<QPointF> position() const { return position_; }
    void setPosition(std::optional<QPointF> position);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<QPointF> position_;
};
