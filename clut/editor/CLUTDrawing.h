#pragma once

#include "clut/CLUTAppearance.h"
#include "clut/editor/CLUTSideBar.h"

#include <QFont>
#include <QPointF>
#include <QRectF>

class CLUTOpacityModel;
namespace kit {
class Canvas;
}

// One drawing pass of the editor on a y-up canvas: the black pane, the curve fills shaded
// from their channel colour down to black, the histogram over them, the curves with their
// point markers, control-point squares and value labels, and last the side bar, which
// hides what lies under it. The pass lays out the mapping's rectangle and the side bar.
class CLUTDrawing {
public:
    CLUTDrawing(CLUTOpacityModel& model, CLUTSideBar& sideBar, kit::Canvas& canvas, const QFont& font);

    // Where the axis and the opacities are drawn in a pane: right of the side bar, and far
    // enough inside every edge that a point at either end of the axis, or at opacity 0 or
    // 0.999, is drawn whole and can be grabbed.
    static QRectF plotRect(const QRectF& pane, const CLUTAppearance& look);

    void drawRect(const QRectF& rect);
    void fillCurvesInRect(const QRectF& rect);
    void drawHistogramInRect(const QRectF& rect);
    void drawCurvesInRect(const QRectF& rect);
    void drawSideBar(const QRectF& rect);
    // The dark box with the value and opacity of a point (curve coordinates) beside it,
    // pulled back inside the pane at its right and top edges.
    void drawPointLabelAtPosition(QPointF point);

private:
    void drawCurveAtIndex(qint32 index);
    void drawHotSpot(CLUTSideBar::HotSpot spot);

    CLUTOpacityModel& model_;
    CLUTSideBar& sideBar_;
    kit::Canvas& canvas_;
    QFont font_;
};
