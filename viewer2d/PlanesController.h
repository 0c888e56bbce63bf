#pragma once

#include "kit/core/NotificationCenter.h"
#include "kit/gpu/Device.h"
#include "viewer2d/PlaneOverlay.h"
#include "viewer2d/PlanePane.h"
#include "viewer2d/PlanesView.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <array>
#include <memory>

class QXMTKView2D;
class QXRenderer2D;
class VolumeDocument;

// The three-plane layouts of the 2D window: the slice view (the stored slices, as the
// single layout shows them) and the two other planes, resliced from one volume texture that
// is uploaded once per volume, when a layout first shows them. One point (the document's)
// links them: the crosshair tool moves it in any plane and the others follow; the window is
// the document's too. Its Planes menu switches the layout (kept in the user's settings),
// the crosshair, the tool, the sampling and the slab of the plane last used.
class PlanesController : public QObject {
    Q_OBJECT

public:
    PlanesController(VolumeDocument& document, std::shared_ptr<gpu::Device> device, PlanesView& planes,
                     QXMTKView2D& sliceView, QXRenderer2D& sliceRenderer);
    ~PlanesController() override;

    // Owned here; the window's menu bar shows it.
    QMenu* menu() const { return menu_; }

    PlaneLayout layout() const { return planes_.layout(); }
    // Arranges the planes and keeps the choice in the user's settings.
    void setLayout(PlaneLayout layout);
    PlaneTool tool() const { return tool_; }
    bool crosshairShown() const { return crosshairShown_; }
    void setCrosshairShown(bool shown);
    PlaneSampling sampling() const { return sampling_; }
    void setSampling(PlaneSampling sampling);
    // The slab of the plane the user acted in last (the first reslice plane at the start).
    void setActiveSlab(const PlaneSlab& slab);
    // Every plane back to its fitted view.
    void fitAll();
    void setValueUnit(const QString& unit);

    // The two resliced planes, in the order the layouts place them.
    PlanePane& pane(int i) { return *panes_[static_cast<std::size_t>(i)]; }
    PlaneOverlay* sliceOverlay() const { return sliceOverlay_; }

private:
    void buildMenu();
    void showVolume();
    void setTool(PlaneTool tool);
    // The slice view's placement at the view's current size.
    SlicePlacement slicePlacement() const;
    void placeCrosshairInSliceView(QPointF viewPoint);
    void refreshSliceOverlay();
    // The resliced planes sample the nearest voxel while the point moves, linearly again once
    // it has rested for a moment.
    void pointMoving();
    void setPanesMoving(bool moving);
    bool showsThreePlanes() const { return planes_.layout() != PlaneLayout::Single; }

    VolumeDocument& document_;
    std::shared_ptr<gpu::Device> device_;
    PlanesView& planes_;
    QPointer<QXMTKView2D> sliceView_;
    QXRenderer2D& sliceRenderer_;
    QPointer<PlaneOverlay> sliceOverlay_;
    std::array<std::unique_ptr<PlanePane>, 2> panes_;
    // The volume texture of the document's volume; made when a layout first shows the
    // resliced planes, dropped with the volume.
    std::shared_ptr<gpu::Texture> texture_;
    bool textureTried_ = false;
    PlaneTool tool_ = PlaneTool::Window;
    bool crosshairShown_ = true;
    PlaneSampling sampling_ = PlaneSampling::Linear;
    QTimer rest_;
    int activePane_ = 0;
    QPointer<QMenu> menu_;
    std::array<QPointer<QAction>, 3> layoutActions_;
    kit::NotificationCenter::Token modeObservation_;
};
