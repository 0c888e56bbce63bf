#pragma once

#include "document/SlicePlane.h"
#include "kit/gpu/Device.h"
#include "viewer2d/PlaneOverlay.h"
#include "viewer2d/PlaneRenderer.h"
#include "viewer2d/PlaneView.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class VolumeDocument;

// One reslice plane of the three-plane layouts, over the document: its view, renderer and
// overlay. Its slice follows the document's point and its picture the document's window;
// what the user does in it moves them (the crosshair, the slices, the window drag), while
// its zoom, pan, slab and measurement are its own.
class PlanePane : public QObject {
    Q_OBJECT

public:
    PlanePane(VolumeDocument& document, std::shared_ptr<gpu::Device> device, QWidget* parent);
    ~PlanePane() override;

    PlaneView* view() const { return view_; }
    PlaneRenderer& renderer() { return *renderer_; }
    const PlaneRenderer& renderer() const { return *renderer_; }
    PlaneOverlay* overlay() const { return overlay_; }

    // Shows plane `kind` of the document's volume from `texture` (the volume texture the
    // window's planes share), fitted, at the document's point and window. A null texture
    // shows nothing.
    void show(PlaneKind kind, std::shared_ptr<gpu::Texture> texture);
    std::optional<PlaneKind> kind() const;

    void setTool(PlaneTool tool);
    void setCrosshairShown(bool shown);
    // The stored values' unit in the readout ("HU" for CT, else none).
    void setValueUnit(const QString& unit);
    void fit();

Q_SIGNALS:
    void activated();
    void fitAllAsked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The renderer's placement at the view's current size.
    SlicePlacement placement() const;
    void followDocument();
    void followView();
    // The plane position (column, row) under a view point, unbounded; none while the view's
    // size is unknown.
    std::optional<QPointF> planePositionAt(QPointF viewPoint) const;
    // The view point of a plane position (column, row).
    std::optional<QPointF> viewPointOf(double column, double row) const;
    void placeCrosshair(QPointF viewPoint);
    void showReadout(std::optional<QPointF> pointer);
    void showMeasurement(QPointF from, QPointF to);
    void refreshOverlay();

    VolumeDocument& document_;
    QPointer<PlaneView> view_;
    std::unique_ptr<PlaneRenderer> renderer_;
    QPointer<PlaneOverlay> overlay_;
    bool crosshairShown_ = true;
    QString valueUnit_;
    std::optional<QPointF> pointer_;
    // The measurement's ends in plane positions (column, row), so that it stays on the
    // anatomy through zoom and pan.
    std::optional<std::array<QPointF, 2>> measurement_;
};
