#pragma once

#include "kit/GPUView.h"

#include <cstdint>

// The 2D viewer's GPU view. It records the last drag and scroll movements as whole
// numbers; the slice renderer reads them on every frame.
class QXMTKView2D : public kit::GPUView {
    Q_OBJECT

public:
    QXMTKView2D(QWidget* parent, std::shared_ptr<gpu::Device> device);

    std::int64_t deltaX() const { return deltaX_; }
    std::int64_t deltaY() const { return deltaY_; }
    std::int64_t swipeZ() const { return swipeZ_; }
    void setDeltaX(std::int64_t v) { deltaX_ = v; }
    void setDeltaY(std::int64_t v) { deltaY_ = v; }

    void mouseDown(const kit::Event& event) override;
    void mouseUp(const kit::Event& event) override;
    void mouseMoved(const kit::Event& event) override;
    void mouseDragged(const kit::Event& event) override;
    void scrollWheel(const kit::Event& event) override;
    bool acceptsFirstMouse(const kit::Event&) const override { return false; }

private:
    std::int64_t deltaX_ = 0;
    std::int64_t deltaY_ = 0;
    std::int64_t swipeZ_ = 0;
};
