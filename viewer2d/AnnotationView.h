#pragma once

#include "kit/core/NotificationCenter.h"
#include "kit/ui/View.h"
#include "viewer2d/ROI.h"
#include "viewer2d/SlicePlacement.h"

#include <QPointer>

#include <optional>

namespace kit {
class GPUView;
}

// The transparent overlay of the 2D view. In the measure mode the user drags a line; on
// release both ends are converted to millimetres in the slice plane and the line is shown
// with its length until the next measurement, mode change or load. Every mouse event is
// passed on to its next responder, the GPU view underneath, in both modes.
class AnnotationView : public kit::View {
    Q_OBJECT

public:
    explicit AnnotationView(const QRect& frame, QWidget* parent = nullptr);

    // Follows the frame of `view` (and of no other view) from its next change on.
    void observeFrameOfView(kit::GPUView& view);

    // Follows the zoom and pan of the view beneath, so that the stored line is drawn where
    // its ends are on the slice.
    void followPlacement(const SlicePlacement& placement);

    // View points (y up) to millimetres and back, with the slice placed as the slice
    // renderer shows it. Empty while the view size or the slice size is still unknown.
    std::optional<QPointF> convertPointFrameToReal(QPointF point) const;
    std::optional<QPointF> convertPointRealToFrame(QPointF point) const;
    static float distanceFrom(QPointF from, QPointF to);

    // The slice's size in pixels and its pixel spacing in millimetres. (The system calls
    // the first two width and height, which QWidget already uses.)
    float sliceWidth() const { return width_; }
    float sliceHeight() const { return height_; }
    float cellspaceX() const { return cellspaceX_; }
    float cellspaceY() const { return cellspaceY_; }
    void setSliceWidth(float v) { width_ = v; }
    void setSliceHeight(float v) { height_ = v; }
    void setCellspaceX(float v) { cellspaceX_ = v; }
    void setCellspaceY(float v) { cellspaceY_ = v; }

    int mode2dviewer() const { return _mode2dviewer; }
    const std::optional<ROI>& curROI() const { return _curROI; }
    const QString& distanceStr() const { return distanceStr_; }
    QPointF mousedownpoint() const { return mousedownpoint_; }
    QPointF mouseuppoint() const { return mouseuppoint_; }
    QPointF mousepoint() const { return mousepoint_; }

    void mouseDown(const kit::Event& event) override;
    void mouseUp(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void rightMouseDragged(const kit::Event& event) override;

protected:
    void drawRect(kit::Canvas& canvas) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void getPost(const kit::Notification& note);
    void getPostWithView();
    void getPostFromMenu();
    void clearMeasurement();
    void completeMeasurement();
    QPointF location(const kit::Event& event) const;
    QPointF labelOrigin(QPointF end, const kit::Canvas& canvas, const QFont& font) const;
    bool conversionsUsable() const;
    // The placement of the slice as the overlay knows its sizes.
    SlicePlacement placement() const;

    int _mode2dviewer = 0;
    float _frameX = 0, _frameY = 0;
    float _realX = 0, _realY = 0;
    SlicePlacement followed_;
    std::optional<ROI> _curROI;
    const QPointF _originPoint{0, 0};
    float width_ = 512, height_ = 512;
    float cellspaceX_ = 0.5898f, cellspaceY_ = 0.5898f;
    QString distanceStr_ = QStringLiteral("distance: ");
    QPointF mousedownpoint_, mouseuppoint_, mousepoint_;

    QPointer<kit::GPUView> frameSource_;
    kit::NotificationCenter::Token modeObservation_;
    kit::NotificationCenter::Token menuObservation_;
    kit::NotificationCenter::Token frameObservation_;
};
