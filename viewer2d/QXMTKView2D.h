#pragma once

#include "kit/ui/GPUView.h"
#include "viewer2d/ViewInput2D.h"

#include <QPointF>

#include <cstdint>

// The 2D viewer's GPU view. It adds up the movements of the events that arrive between two
// frames, each as whole points (or notches): left drags, scroll notches, Ctrl+scroll notches
// (zoom) and middle drags (pan); a middle double click asks for the fitted view. The slice
// renderer takes the sums once per frame. Pointer motion without a button changes none of
// them: it only tells where the pointer is, for the value readout.
class QXMTKView2D : public kit::GPUView {
    Q_OBJECT

public:
    using Input = ViewInput2D;

    QXMTKView2D(QWidget* parent, std::shared_ptr<gpu::Device> device);

    // The sums not yet taken.
    std::int64_t deltaX() const { return input_.deltaX; }
    std::int64_t deltaY() const { return input_.deltaY; }
    std::int64_t swipeZ() const { return input_.swipeZ; }
    const Input& pendingInput() const { return input_; }
    // Returns the sums and starts new ones at 0.
    Input takeInput();

    void mouseDown(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void otherMouseDown(const kit::Event& event) override;
    void otherMouseDragged(const kit::Event& event) override;
    void scrollWheel(const kit::Event& event) override;
    bool acceptsFirstMouse(const kit::Event&) const override { return false; }

Q_SIGNALS:
    // Where the pointer is over the view, in its points (y up); and that it left the view.
    void pointerMoved(QPointF point);
    // Where the left button was pressed or dragged to (the crosshair tool places the point
    // there).
    void leftPointer(QPointF point);
    void pointerLeft();

protected:
    void leaveEvent(QEvent* event) override;

private:
    QPointF location(const kit::Event& event) const;

    Input input_;
};
