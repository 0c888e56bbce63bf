/*
 * Draws a distance measurement over the 2D slice view and keeps its sizes in step with
 * notifications: the mode notification sets the mode and the slice's extent in millimetres, a menu
 * load resets to mode 0, and frame changes of the observed GPU view set the overlay's size. In
 * mode 1 a release converts the pressed and released points to millimetres through a
 * SlicePlacement built from the followed zoom and pan plus these sizes. Drawing maps the stored
 * ends back, so the line stays on the slice.
 */
#include "viewer2d/AnnotationView.h"

#include "kit/ui/Canvas.h"
#include "kit/ui/Font.h"
#include "kit/ui/GPUView.h"
#include "kit/core/Log.h"


#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {
const QColor kLineColor = QColor::fromRgbF(0, 0.55f, 0.55f, 0.8f);
const QColor kMeasurementLabelColor = QColor::fromRgbF(0, 0.55f, 0.55f, 1.0f);
constexpr qreal kStoredLineWidth = 1.5;
constexpr qreal kDraggedLineWidth = 1.8;
}  // namespace

AnnotationView::AnnotationView(const QRect& frame, QWidget* parent) : kit::View(parent) {
    qCDebug(qxUi) << "initWithFrame@AnnotationView";
    setGeometry(frame);
    setFocusPolicy(Qt::ClickFocus);
    auto& center = kit::NotificationCenter::defaultCenter();
    // The notification's object carries the mode as text; QString::toInt yields 0 for anything not
    // a number, which switches measuring off.
    modeObservation_ = center.addObserver(QStringLiteral("mode2dviewer"), nullptr,
                                          [this](const kit::Notification& note) { getPost(note); });
    menuObservation_ = center.addObserver(QStringLiteral("menuOpenDICOM"), nullptr,
                                          [this](const kit::Notification&) { getPostFromMenu(); });
}

void AnnotationView::observeFrameOfView(kit::GPUView& view) {
    // frameSource_ is a QPointer, so once the view is destroyed it reads null and getPostWithView
    // returns early.
    frameSource_ = &view;
    frameObservation_ = kit::NotificationCenter::defaultCenter().addObserver(
        kit::GPUView::frameDidChangeNotification, &view, [this](const kit::Notification&) { getPostWithView(); });
}

void AnnotationView::getPost(const kit::Notification& note) {
    _mode2dviewer = note.object.toString().toInt();
    clearMeasurement();
    // Slice extent in millimetres, pixels times spacing: 512 x 0.5898 gives 301.9776; set only
    // here, so sizes set later take effect at the next mode notification.
    _realX = cellspaceX_ * width_;
    _realY = cellspaceY_ * height_;
    update();
}

// The overlay lies inside the view, so the view's frame in its own coordinates (origin 0, 0)
// is the one that lines the two up.
void AnnotationView::getPostWithView() {
    if (!frameSource_)
        return;
    const QSize size = frameSource_->size();
    setGeometry(QRect(QPoint(0, 0), size));
    _frameX = static_cast<float>(size.width());
    _frameY = static_cast<float>(size.height());
    repaint();
}

void AnnotationView::getPostFromMenu() {
    qCDebug(qxUi) << "getPostFromMenu";
    _mode2dviewer = 0;
    clearMeasurement();
    update();
}

void AnnotationView::clearMeasurement() {
    _curROI.reset();
    mousedownpoint_ = _originPoint;
    mousepoint_ = _originPoint;
}

bool AnnotationView::conversionsUsable() const { return placement().usable(); }

SlicePlacement AnnotationView::placement() const {
    SlicePlacement p = followed_;
    p.setView(QSizeF(_frameX, _frameY));
    p.setSlice(QSizeF(_realX, _realY));
    return p;
}

void AnnotationView::followPlacement(const SlicePlacement& placement) {
    followed_.followZoomAndPan(placement);
    update();
}

std::optional<QPointF> AnnotationView::convertPointFrameToReal(QPointF point) const {
    return placement().toMillimetres(point);
}

std::optional<QPointF> AnnotationView::convertPointRealToFrame(QPointF point) const {
    return placement().toView(point);
}

float AnnotationView::distanceFrom(QPointF from, QPointF to) {
    const auto dx = static_cast<float>(to.x() - from.x());
    const auto dy = static_cast<float>(to.y() - from.y());
    return std::sqrt(dx * dx + dy * dy);
}

QPointF AnnotationView::location(const kit::Event& event) const {
    return kit::convertPointFromWindow(this, event.locationInWindow);
}

void AnnotationView::mouseDown(const kit::Event& event) {
    // Only the measuring mode drops the stored line on a press; in other modes it is kept.
    if (_mode2dviewer == 1) {
        _curROI.reset();
        // Otherwise the next redraw would show a line from this press to the last drag's end.
        mousepoint_ = _originPoint;
    }
    mousedownpoint_ = location(event);
    qCDebug(qxUi, "down.x: %f, down.y: %f", mousedownpoint_.x(), mousedownpoint_.y());
    qCDebug(qxUi, "self.width: %f, self.height: %f", double(width()), double(height()));
    kit::View::mouseDown(event);
}

void AnnotationView::mouseUp(const kit::Event& event) {
    mouseuppoint_ = location(event);
    if (_mode2dviewer == 1)
        completeMeasurement();
    kit::View::mouseUp(event);
}

void AnnotationView::completeMeasurement() {
    const auto start = convertPointFrameToReal(mousedownpoint_);
    const auto end = convertPointFrameToReal(mouseuppoint_);
    // If either end cannot be converted yet, no line is stored and the label keeps its previous
    // text.
    if (!start || !end)
        return;
    _curROI = ROI{*start, *end};
    const float d = distanceFrom(_curROI->start, _curROI->end);
    // Two decimals in a field of at least five: 42.5 mm reads distance: 42.50 mm and 3.1 reads
    // distance:  3.10 mm.
    distanceStr_ = QString::asprintf("distance: %5.2f %s", double(d), "mm");
    setNeedsDisplay();
}

void AnnotationView::mouseDragged(const kit::Event& event) {
    mousepoint_ = location(event);
    setNeedsDisplay();
    kit::View::mouseDragged(event);
}

void AnnotationView::rightMouseDragged(const kit::Event& event) {
    mousepoint_ = location(event);
    kit::View::rightMouseDragged(event);
}

void AnnotationView::enterEvent(QEnterEvent*) { setCursor(_mode2dviewer != 0 ? Qt::CrossCursor : Qt::ArrowCursor); }

void AnnotationView::leaveEvent(QEvent*) { setCursor(Qt::ArrowCursor); }

// The label starts at the line's end, on its baseline; where it would run past an edge it is
// moved inside the view, whole.
QPointF AnnotationView::labelOrigin(QPointF end, const kit::Canvas& canvas, const QFont& font) const {
    const QFontMetricsF metrics(font);
    // Example: a 400-point-wide view and 120-point-wide text give right 280, so a line ending at x
    // 350 puts the label at x 280; the max keeps the range from going below 0 when the text is
    // wider than the view.
    const qreal right = std::max(0.0, bounds().width() - canvas.widthOfText(distanceStr_, font));
    // With y up, the baseline is kept at least one descent above the bottom and one ascent below
    // the top, so descenders and the tallest glyphs stay inside.
    const qreal top = std::max(metrics.descent(), bounds().height() - metrics.ascent());
    return {std::clamp(end.x(), 0.0, right), std::clamp(end.y(), metrics.descent(), top)};
}

void AnnotationView::drawRect(kit::Canvas& canvas) {
    // Only the measuring mode draws: the crosshair tool's drags leave no line.
    if (_mode2dviewer != 1 || !conversionsUsable())
        return;
    QPainterPath line;
    if (_curROI) {
        // The stored ends are in millimetres and are mapped back through the current placement, so
        // zoom and pan since the release move the line with the slice.
        const QPointF start = *convertPointRealToFrame(_curROI->start);
        const QPointF end = *convertPointRealToFrame(_curROI->end);
        line.moveTo(start);
        line.lineTo(end);
        canvas.strokePath(line, {kLineColor, kStoredLineWidth, Qt::BevelJoin});
        const QFont font = kit::systemFontOfSize(14);
        canvas.drawText(distanceStr_, labelOrigin(end, canvas, font), font, kMeasurementLabelColor);
        return;
    }
    // A zero in any coordinate counts as unset, so a press or drag exactly on x 0 or y 0 also
    // draws no live line.
    const bool unset = mousedownpoint_.x() == _originPoint.x() || mousedownpoint_.y() == _originPoint.y() ||
                       mousepoint_.x() == _originPoint.x() || mousepoint_.y() == _originPoint.y();
    if (unset)
        return;
    line.moveTo(mousedownpoint_);
    line.lineTo(mousepoint_);
    canvas.strokePath(line, {kLineColor, kDraggedLineWidth, Qt::BevelJoin});
}
