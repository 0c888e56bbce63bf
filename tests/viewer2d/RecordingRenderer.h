#pragma once

// A slice renderer in its 2D view on the recording GPU device, showing the sample volume,
// frames stepped by the test.

#include "kit/gpu/RecordingDevice.h"
#include "loading/SampleVolume.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <gtest/gtest.h>

#include <memory>

struct RecordingRenderer {
    std::shared_ptr<gpu::RecordingDevice> device = std::make_shared<gpu::RecordingDevice>();
    QXMTKView2D view{nullptr, device};
    QXRenderer2D renderer{view};

    RecordingRenderer() {
        view.setPaused(true);
        view.resize(800, 600);
        const VolumeLoad sample = loadSampleVolume();
        EXPECT_FALSE(sample.refused()) << "the sample volume is missing";
        if (!sample.refused())
            renderer.setVolume(*sample.volume);
        view.setDelegate(&renderer);
    }
    ~RecordingRenderer() { view.setDelegate(nullptr); }

    // One frame with a drawable, as the frame clock would give it.
    void frame() {
        gpu::RenderPassDescriptor pass;
        pass.size = QSize(800, 600);
        view.drawFrame(&pass);
    }
};
