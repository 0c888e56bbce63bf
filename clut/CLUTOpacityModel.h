#pragma once

#include "clut/CLUTAppearance.h"
#include "clut/CLUTCurves.h"
#include "clut/CLUTExport.h"
#include "clut/CLUTHistogram.h"
#include "clut/CurvePreset.h"
#include "clut/CurveSelection.h"
#include "clut/CurveSet.h"
#include "kit/core/DelayedCall.h"
#include "kit/core/UndoHistory.h"

#include <QObject>
#include <QRectF>
#include <QTransform>

#include <optional>

class QXData;

// The transfer-function editor without its widget: curves, selection, histogram and export,
// with every edit undoable. The editor view owns one, draws it, feeds it the mouse and
// repaints on displayNeeded(); it is also the history that the Edit menu replays.
class CLUTOpacityModel : public QObject, public kit::UndoHistory {
    Q_OBJECT

public:
    explicit CLUTOpacityModel(kit::DelayedCall& delayedCalls = kit::DelayedCall::mainThread());

    CLUTAppearance& appearance() { return appearance_; }
    const CLUTAppearance& appearance() const { return appearance_; }
    CLUTCurves& curves() { return curves_; }
    const CLUTCurves& curves() const { return curves_; }
    // The live list, as the 3D viewer's controller reads it.
    const QList<CurvePoints>& curves2() const { return curves_.curves(); }
    const CLUTHistogram& histogram() const { return histogram_; }
    CLUTHistogram& histogram() { return histogram_; }
    CurveSelection& selection() { return selection_; }
    const CurveSelection& selection() const { return selection_; }

    ClutOpacityViewDelegate* delegate() const { return export_.delegate(); }
    void setDelegate(ClutOpacityViewDelegate* delegate) { export_.setDelegate(delegate); }

    // Curve-to-view mapping, built afresh from the last drawing rectangle, the axis and the pan:
    // the axis spans the rectangle's width, the opacities 0 ... 1 its height from its bottom.
    QRectF drawingRect() const { return drawingRect_; }
    void setDrawingRect(const QRectF& rect) { drawingRect_ = rect; }
    float zoomFactor() const { return zoomFactor_; }
    float zoomFixedPoint() const { return zoomFixedPoint_; }
    void setZoomFixedPoint(float point) { zoomFixedPoint_ = point; }
    QTransform transform() const;
    // A view point in curve coordinates; empty while the mapping has no inverse (nothing
    // drawn yet, or an empty pane).
    std::optional<QPointF> curvePointForViewPoint(QPointF view) const;

    // The value under the pointer, whose histogram bins get a marker; kNoMousePosition while
    // the pointer is elsewhere (no bin lies there).
    static constexpr float kNoMousePosition = -9999;
    float mousePositionX() const { return mousePositionX_; }
    void setMousePositionX(float x) { mousePositionX_ = x; }
    bool vrViewLowResolution() const { return vrViewLowResolution_; }
    void setVrViewLowResolution(bool low) { vrViewLowResolution_ = low; }

    // Redisplay, then the export of the selected curve when the transfer function changed.
    void updateView();
    // Redisplay only.
    void setNeedsDisplay() { Q_EMIT displayNeeded(); }

    QPointF controlPointForCurveAtIndex(qint32 index) const;
    void selectCurveAtIndex(qint32 index);
    qint32 selectedCurveIndex() const { return curves_.selectedCurveIndex(); }
    void unselectPoints();
    // Curves of three points or fewer go whole; the ends of longer curves stay.
    void removePointAtIndex(qint32 pointIndex, qint32 curveIndex);

    // A point of a curve by its indexes.
    struct PointIndex {
        qint32 curve = 0;
        qint32 point = 0;
        bool operator==(const PointIndex&) const = default;
    };
    // The point that the selection holds, looked for in the selected curve first; none when
    // a whole curve (its control point) or nothing is selected.
    std::optional<PointIndex> selectedPointIndex() const;
    // Selects a point and its curve; the renderer gets that curve.
    void selectPointAtIndex(PointIndex index);
    // Moves a point to `to` (curve coordinates), kept between its neighbours and within the
    // opacities; one undo step, every curve to the renderer, the selection following the
    // point. Returns where it went.
    QPointF movePointAtIndex(PointIndex index, QPointF to);
    // Takes the selected point out of its curve when the curve keeps its two ends and three
    // points: one undo step, every curve to the renderer. False when nothing was taken.
    bool removeSelectedPoint();
    void addCurveIfNeeded();
    // Removes the selected curve (one undo step) when something is selected and the curves
    // left, at least three, still drive all three CLUT slots; the renderer then gets every
    // remaining curve. Returns whether it removed one.
    bool removeSelectedCurve();

    // The colour panel's colour for the selected point, or for every point of the selected curve.
    void changePointColor(const QColor& color);
    void changeColorToBW();
    // Colours the selected curve (curve 0 without a selection) all red, green or blue
    // (channel 0, 1 or 2), so that it drives that channel, or makes it drive the opacity
    // (kOpacityChannel): one undo step, and the renderer gets every curve. A new curve ("+")
    // drives none until it is given one.
    static constexpr int kOpacityChannel = 3;
    void setSelectedCurveChannel(int channel);
    // Replaces every curve by the set (a preset, or curves from a file): one undo step, the
    // renderer gets every curve. An empty set changes nothing.
    void replaceCurves(const CurveSet& set);
    void changeColorToDefault();

    void newCurve();
    void newCurveWithWL(float wl, float ww);
    void newCurve1WithWL(float wl, float ww);
    void newCurve2WithWL(float wl, float ww);
    void newCurveBWWithWL(float wl, float ww);
    void newCurveR();
    void newCurveG();
    void newCurveB();

    // Scales the selected curve about its centre to span ww and centres it on wl.
    void setWL(float wl, float ww);

    // Where the curves lie together, in stored values: the middle of their lowest and highest
    // points and the distance between them; none without a point.
    struct CurvesWindow {
        double level = 0;
        double width = 0;
    };
    std::optional<CurvesWindow> curvesWindow() const;
    // Moves every curve by levelDelta and widens them together about their common middle by
    // widthDelta (stored values; they keep at least the spacing their points need), each
    // curve kept legal; the renderer gets every curve. Undoable; a gesture groups its steps.
    void moveAndWidenCurves(double levelDelta, double widthDelta);

    // Takes the volume's axis and histogram and adds the red, green and blue curves, or the
    // starting curves when given, in front of the existing ones; all are exported at once. A
    // record without a complete voxel buffer changes nothing (false).
    bool updateVolumeDataWithQXData(const QXData& data,
                                    const std::optional<CurveSet>& startingCurves = std::nullopt);

    void setCLUTtoVRView() { export_.setCLUTtoVRView(vrViewLowResolution_); }
    void setCLUTtoVRView(bool provisional) { export_.setCLUTtoVRView(provisional); }
    void setCLUTtoVRViewHighRes() { export_.setCLUTtoVRViewHighRes(); }
    void setInitialCLUTtoVRView() { export_.setInitialCLUTtoVRView(); }

    // A mouse gesture is one undo step.
    void beginUndoGrouping() { curves_.undoManager().beginUndoGrouping(); }
    void endUndoGrouping() { curves_.undoManager().endUndoGrouping(); }
    bool canUndo() const override { return curves_.undoManager().canUndo(); }
    bool canRedo() const override { return curves_.undoManager().canRedo(); }
    // Both send every curve to the renderer, as a step may have changed any of them, not
    // only the selected one, and redisplay.
    void undo() override;
    void redo() override;

Q_SIGNALS:
    void displayNeeded();

private:
    void insertPreset(const CurvePreset& preset, std::optional<CurvePreset::Window> window = std::nullopt);
    // The set's curves in front of the existing ones, the first selected.
    void insertCurveSet(const CurveSet& set);
    // Every curve to the renderer (an edit may have changed any of them), then a redisplay.
    void exportEveryCurve();

    CLUTAppearance appearance_;
    CLUTCurves curves_;
    CLUTHistogram histogram_;
    CurveSelection selection_;
    CLUTExport export_;
    QRectF drawingRect_;
    float zoomFactor_ = 1.0f;
    float zoomFixedPoint_ = 0;
    float mousePositionX_ = kNoMousePosition;
    bool vrViewLowResolution_ = false;
};
