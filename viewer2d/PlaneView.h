#pragma once

#include "kit/ui/GPUView.h"

#include <QPointF>

// What the left button does in a plane: change the window (drag), measure (drag a line) or
// move the crosshair (click or drag).
enum class PlaneTool { Window, Measure, Crosshair };

// The GPU view of one plane of the three-plane layouts. It turns the user's input into
// requests and leaves them to its pane: the left button as the tool says, the right drag
// the window, the wheel the slices (with Ctrl the zoom about the pointer), the middle drag
// the pan, a middle double click the plane's fitted view, a left double click every plane's;
// Up/Down and Page Up/Page Down step its slices while it has the focus. Positions are view
// points, y up; drags are points, y down.
class PlaneView : public kit::GPUView {
    Q_OBJECT

public:
    PlaneView(QWidget* parent, std::shared_ptr<gpu::Device> device);

    PlaneTool tool() const { return tool_; }
    void setTool(PlaneTool tool) { tool_ = tool; }

    void mouseDown(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void mouseUp(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    void rightMouseDragged(const kit::Event& event) override;
    void otherMouseDown(const kit::Event& event) override;
    void otherMouseDragged(const kit::Event& event) override;
    void scrollWheel(const kit::Event& event) override;

Q_SIGNALS:
    void crosshairPlaced(QPointF at);
    void windowDragged(QPointF points);
    // Slices toward the last (positive) or the first.
    void slicesStepped(int slices);
    void zoomed(double notches, QPointF at);
    void panned(QPointF points);
    void fitAsked();
    void fitAllAsked();
    // The measure tool's line while it is dragged, and when it is let go.
    void measuring(QPointF from, QPointF to);
    void measured(QPointF from, QPointF to);
    void pointerMoved(QPointF at);
    void pointerLeft();
    // The user acted in this plane (a press or the wheel): the plane's menu commands apply
    // to it from now on.
    void activated();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPointF location(const kit::Event& event) const;

    PlaneTool tool_ = PlaneTool::Window;
    QPointF pressedAt_;
};
