#pragma once

#include "kit/ui/GPUView.h"
#include "viewer3d/ViewInput3D.h"

// The 3D viewer's GPU view. It draws nothing itself; its job is input. Each event's
// movement is truncated toward zero to whole points and added to the sums since the last
// frame, which the volume renderer takes once per frame: every movement acts once. A left
// mouse-down clears the drag and right-drag sums (not the scroll). The view does not ask
// for pointer motion, so hovering never turns the volume. A right drag is also told as it
// happens.
class QXMTKView3D : public kit::GPUView {
    Q_OBJECT

public:
    QXMTKView3D(QWidget* parent, std::shared_ptr<gpu::Device> device);

    // The sums since the last call; they start again from zero.
    ViewInput3D takeInput();
    const ViewInput3D& pendingInput() const { return input_; }

    void mouseDown(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void rightMouseDown(const kit::Event& event) override;
    void rightMouseDragged(const kit::Event& event) override;
    void rightMouseUp(const kit::Event& event) override;
    void scrollWheel(const kit::Event& event) override;
    bool acceptsFirstMouse(const kit::Event&) const override { return false; }

Q_SIGNALS:
    // A right drag as it happens, in whole points (the window follows the sums taken each
    // frame; the colour mode's curves follow these).
    void rightDragBegan();
    void rightDragged(QPointF delta);
    void rightDragEnded();

private:
    ViewInput3D input_;
};
