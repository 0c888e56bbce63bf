/*
 * Paints the editor in one pass, started by drawRect, with the layers in a fixed order so each
 * later one covers the earlier: background, curve fills, histogram, curves and labels, then the
 * side bar. Every layer reads the model's transform, which maps curve coordinates (value, opacity)
 * onto the y-up canvas. Before any layer, drawRect sets the model's drawing rectangle and lays out
 * the side bar. The labels use that rectangle as their bounds, and the mouse code tests hot spots
 * against that side bar. Curves are visited from the last index down to 0, so curve 0 is painted
 * last and lies on top.
 */
#include "clut/editor/CLUTDrawing.h"

#include "clut/CLUTExport.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/editor/Localized.h"
#include "kit/ui/Canvas.h"

#include <QPainterPath>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace {

constexpr qreal kGradientAngle = 270;  // the start colour at the top
// Side, in view points, of the dots that the histogram outline marks near the pointer's value.
constexpr qreal kHoverMarkerDiameter = 6;
// A selected curve labels at most this many of its leading points.
constexpr qsizetype kLabelledPoints = 4;
// Stroke width of the hot-spot glyphs.
constexpr qreal kGlyphWidth = 2;

// The fill's start colour per CLUT slot; a curve that drives several takes the last.
const std::array<QColor, CLUTExport::kSlotCount> kFillColors{QColor::fromRgbF(1, 0, 0), QColor::fromRgbF(0, 1, 0),
                                                              QColor::fromRgbF(0, 0, 1)};

// Checks every slot, and a later match overwrites an earlier one: a colour that drives slots 0 and
// 2 gets blue. A colour that drives no slot gives nullopt, and its curve then gets no fill.
std::optional<QColor> fillColorFor(const QColor& firstColor) {
    std::optional<QColor> start;
    for (qint32 slot = 0; slot < CLUTExport::kSlotCount; ++slot)
        if (CLUTExport::drivesSlot(firstColor, slot))
            start = kFillColors[std::size_t(slot)];
    return start;
}

QColor withAlpha(QColor color, float alpha) {
    color.setAlphaF(std::clamp(alpha, 0.0f, 1.0f));
    return color;
}

// The square centred on a point: centre (10, 10) with side 6 gives x 7, y 7, width 6, height 6.
QRectF centredSquare(QPointF centre, qreal side) {
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

// Each hot spot's mark as polylines in the points of its 15 x 15 square, y up.
using Glyph = std::vector<std::vector<QPointF>>;
// drawHotSpot indexes this by the HotSpot value, so the order must follow the enum: Add, Remove,
// Save, Close. Points are offsets from the spot's rectangle origin and are not scaled.
const std::array<Glyph, 4> kGlyphs{
    Glyph{{{3, 7.5}, {12, 7.5}}, {{7.5, 3}, {7.5, 12}}},                                       // Add: +
    Glyph{{{3, 7.5}, {12, 7.5}}},                                                              // Remove: -
    Glyph{{{7.5, 13}, {7.5, 5}}, {{4.5, 8}, {7.5, 5}, {10.5, 8}}, {{2, 6}, {2, 2}, {13, 2}, {13, 6}}},  // Save
    Glyph{{{3.5, 3.5}, {11.5, 11.5}}, {{3.5, 11.5}, {11.5, 3.5}}},                             // Close: x
};

}  // namespace

CLUTDrawing::CLUTDrawing(CLUTOpacityModel& model, CLUTSideBar& sideBar, kit::Canvas& canvas, const QFont& font)
    : model_(model), sideBar_(sideBar), canvas_(canvas), font_(font) {}

// The margin is half a point, plus its border, plus one. With diameter 8 and border 1 it is 6, so
// a 300-wide pane keeps 300 - kWidth - 12 for the plot.
QRectF CLUTDrawing::plotRect(const QRectF& pane, const CLUTAppearance& look) {
    const qreal margin = look.pointDiameter / 2.0 + look.pointBorder + 1;
    return pane.adjusted(CLUTSideBar::kWidth + margin, margin, -margin, -margin);
}

void CLUTDrawing::drawRect(const QRectF& rect) {
    // The histogram is requested on the first pass that finds none; the histogram layer below
    // checks again and skips if there is still none.
    if (!model_.histogram().hasHistogram())
        model_.histogram().callComputeHistogram();
    canvas_.fillRect(rect, model_.appearance().backgroundColor);
    // Set before the layers, because point labels clamp themselves against model_.drawingRect().
    model_.setDrawingRect(plotRect(rect, model_.appearance()));
    sideBar_.layoutInRect(rect);
    fillCurvesInRect(rect);
    drawHistogramInRect(rect);
    drawCurvesInRect(rect);
    drawSideBar(sideBar_.sideBarRect());
}

// Ignores its rectangle. Each non-empty curve becomes a closed area from opacity 0 under its first
// point, along its points, and back down to 0 under its last point. That area is shaded from the
// start colour down to black.
void CLUTDrawing::fillCurvesInRect(const QRectF&) {
    const QTransform mapping = model_.transform();
    const CLUTCurves& curves = model_.curves();
    for (qint32 i = qint32(curves.count()) - 1; i >= 0; --i) {
        const CurvePoints& curve = curves.curves()[i];
        // The opacity curve is filled white, apart from the channels it does not drive.
        const auto start = curve.isEmpty()          ? std::nullopt
                           : curves.drivesOpacity(i) ? std::optional<QColor>(Qt::white)
                                                     : fillColorFor(curves.pointColors()[i].first());
        // Empty curves and curves that drive no channel get no fill; testing isEmpty first also
        // keeps first() and last() off empty curves.
        if (!start)
            continue;
        // Starts at opacity 0 under the first point, so the fill reaches the baseline.
        QPainterPath path(QPointF(curve.first().x(), 0));
        for (const QPointF& point : curve)
            path.lineTo(point);
        path.lineTo(curve.last().x(), 0);
        path.closeSubpath();
        // The path is built in curve coordinates and mapped as a whole.
        canvas_.drawLinearGradientInPath(mapping.map(path), *start, Qt::black, kGradientAngle);
    }
}

void CLUTDrawing::drawHistogramInRect(const QRectF&) {
    const CLUTHistogram& histogram = model_.histogram();
    if (!histogram.hasHistogram())
        return;
    const CLUTAppearance& look = model_.appearance();
    const QTransform mapping = model_.transform();
    // The outline depends on the pointer's value, so the hover markers follow the mouse, and on
    // the logarithmic flag from the context menu.
    const CLUTHistogram::Outline outline = histogram.outline(model_.mousePositionX(), look.logarithmicHistogram);
    // The first outline point opens the path and the rest are joined with lines.
    QPainterPath path(mapping.map(outline.path.first()));
    for (qsizetype i = 1; i < outline.path.size(); ++i)
        path.lineTo(mapping.map(outline.path[i]));
    path.closeSubpath();
    // The markers lie under the translucent fill.
    for (const QPointF& marker : outline.hoverMarkers)
        canvas_.fillEllipse(centredSquare(mapping.map(marker), kHoverMarkerDiameter),
                            withAlpha(look.histogramColor, 3 * look.histogramOpacity));
    // The fill is drawn at the set opacity, the edge at twice it and the markers at three times
    // it, so the outline reads stronger than its inside.
    canvas_.fillPath(path, withAlpha(look.histogramColor, look.histogramOpacity));
    canvas_.strokePath(path, {withAlpha(look.histogramColor, 2 * look.histogramOpacity), 1});
}

// Goes from the last index down so curve 0 is stroked last; this matches the hit test, which tries
// curve 0 first.
void CLUTDrawing::drawCurvesInRect(const QRectF&) {
    for (qint32 i = qint32(model_.curves().count()) - 1; i >= 0; --i)
        if (!model_.curves().curves()[i].isEmpty())
            drawCurveAtIndex(i);
}

// Strokes the polyline in the first point's colour, or in the selection colour when the curve's
// control point is the selection. Then it draws the control square and each point. Labels go on
// the last selected point, and on the first four points of a selected curve.
void CLUTDrawing::drawCurveAtIndex(qint32 index) {
    const CLUTAppearance& look = model_.appearance();
    const CurveSelection& selection = model_.selection();
    const QTransform mapping = model_.transform();
    const CurvePoints& curve = model_.curves().curves()[index];
    const CurveColors& colors = model_.curves().pointColors()[index];
    const QColor& first = colors.first();
    const bool anySelected = selection.isAnyPointSelected();
    const QPointF control = model_.controlPointForCurveAtIndex(index);
    // A curve counts as selected when the single selected point equals its control point.
    const bool curveSelected = anySelected && selection.matches(control);

    std::vector<QPointF> mapped;
    for (const QPointF& point : curve)
        mapped.push_back(mapping.map(point));
    canvas_.strokePolyline(mapped, {curveSelected ? look.selectedPointColor : first, qreal(look.lineWidth)});

    // The control point is used as returned by the model, without the curve-to-view mapping
    // applied to the points.
    const QRectF square = centredSquare(control, look.pointDiameter);
    canvas_.fillRect(square, first);
    canvas_.strokeRect(square, {curveSelected ? look.selectedPointColor : look.curveColor, qreal(look.pointBorder)});

    std::optional<qint32> lastSelectedPoint;
    for (qint32 j = 0; j < curve.size(); ++j) {
        const bool pointSelected = anySelected && selection.matches(curve[j]);
        if (pointSelected)
            lastSelectedPoint = j;
        // The ring is wider than the disc by the border on each side, so the disc leaves a band of
        // width pointBorder. With diameter 8 and border 2 the ring is 12 and the disc 8.
        const QRectF ring = centredSquare(mapped[std::size_t(j)], look.pointDiameter + 2 * look.pointBorder);
        canvas_.strokeEllipse(ring, {look.pointsColor, 1});
        canvas_.fillEllipse(ring, curveSelected || pointSelected ? look.selectedPointColor : look.curveColor);
        const QRectF disc = centredSquare(mapped[std::size_t(j)], look.pointDiameter);
        canvas_.strokeEllipse(disc, {look.pointsColor, 1});
        canvas_.fillEllipse(disc, colors[j]);
    }
    // Only the last matching point is labelled, so equal points on one curve give one label.
    if (lastSelectedPoint)
        drawPointLabelAtPosition(curve[*lastSelectedPoint]);
    if (curveSelected)
        for (qint32 j = 0; j < std::min(curve.size(), kLabelledPoints); ++j)
            drawPointLabelAtPosition(curve[j]);
}

// The box is as wide as the wider line plus 4, and starts 2 left of the text, so 2 points of
// padding lie on each side. Its corner sits one point diameter right of and above the mapped
// point. At the edges it is pulled back: with pane right 300, width 80 and anchor x 250, 330
// passes the edge, so x becomes 220.
void CLUTDrawing::drawPointLabelAtPosition(QPointF point) {
    const CLUTAppearance& look = model_.appearance();
    const QRectF pane = model_.drawingRect();
    // The value is shown as a whole number and the opacity with three decimals.
    const QString text = localizedFormat("value : %.0f\nalpha : %1.3f", point.x(), point.y());
    const qreal valueWidth = canvas_.widthOfText(localizedFormat("value : %.0f", point.x()), font_);
    const qreal alphaWidth = canvas_.widthOfText(localizedFormat("alpha : %1.3f", point.y()), font_);
    const qreal width = std::max(valueWidth, alphaWidth) + 4;
    const qreal height = 3 * canvas_.heightOfText(text, font_) + 1;
    const QPointF anchor = model_.transform().map(point) + QPointF(look.pointDiameter, look.pointDiameter);
    const qreal x = anchor.x() + width < pane.right() ? anchor.x() : pane.right() - width;
    const qreal y = anchor.y() + height < pane.bottom() ? anchor.y() : pane.bottom() - height;
    canvas_.fillRect(QRectF(x - 2, y, width, height), QColor::fromRgbF(0, 0, 0, 0.5f));
    canvas_.drawText(text, QPointF(x, y), font_, look.textLabelColor);
}

void CLUTDrawing::drawSideBar(const QRectF& rect) {
    // The background is painted again over the side bar's area, which hides the fills and curves
    // that reach under it.
    canvas_.fillRect(rect, model_.appearance().backgroundColor);
    for (CLUTSideBar::HotSpot spot : CLUTSideBar::kHotSpots)
        drawHotSpot(spot);
}

// A highlighted spot gets a quarter-opaque backdrop and a glyph in the selection colour; otherwise
// the glyph is in the curve colour. The glyph's offsets are added to the rectangle's origin.
void CLUTDrawing::drawHotSpot(CLUTSideBar::HotSpot spot) {
    const CLUTAppearance& look = model_.appearance();
    const QRectF rect = sideBar_.rectOf(spot);
    const bool highlighted = sideBar_.isHighlighted(spot);
    if (highlighted)
        canvas_.fillRect(rect, withAlpha(look.selectedPointColor, 0.25f));
    const kit::Canvas::Stroke stroke{highlighted ? look.selectedPointColor : look.curveColor, kGlyphWidth,
                                     Qt::RoundJoin};
    for (const std::vector<QPointF>& line : kGlyphs[std::size_t(spot)]) {
        std::vector<QPointF> placed;
        for (const QPointF& p : line)
            placed.push_back(QPointF(rect.x() + p.x(), rect.y() + p.y()));
        canvas_.strokePolyline(placed, stroke);
    }
}
