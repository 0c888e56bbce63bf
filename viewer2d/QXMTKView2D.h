#pragma once

#include "kit/GPUView.h"

#include <cstdint>

// The 2D viewer's GPU view. It adds up the drag and scroll movements of the events that
// arrive between two frames, each as whole points (or notches); the slice renderer takes
// the sums once per frame.
class QXMTKView2D : public kit::GPUView {
    Q_OBJECT

public:
    // Movements since the last take: drag in points (y down), scroll in notches (away from
    // the user positive).
    struct Input {
        std::int64_t deltaX = 0;
        std::int64_t deltaY = 0;
        std::int64_t swipeZ = 0;
        bool operator==(const Input&) const = default;
    };

    QXMTKView2D(QWidget* parent, std::shared_ptr<gpu::Device> device);

    // The sums not yet taken.
    std::int64_t deltaX() const { return input_.deltaX; }
    std::int64_t deltaY() const { return input_.deltaY; }
    std::int64_t swipeZ() const { return input_.swipeZ; }
    // Returns the sums and starts new ones at 0.
    Input takeInput();

    void mouseDown(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void scrollWheel(const kit::Event& event) override;
    bool acceptsFirstMouse(const kit::Event&) const override { return false; }

private:
    Input input_;
};
