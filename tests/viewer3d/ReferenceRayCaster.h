#pragma once

// A plain CPU ray caster with the rules of the volume shader, written for the tests: rays
// from the eye through each pixel centre, samples one step apart from the jittered entry,
// trilinear values, segments averaged through the transfer function's antiderivatives,
// opacity corrected for the step, front-to-back compositing, early termination, the result
// blended over the clear colour, each segment that shows lit along its gradient where its
// values enter the visible range (else at its middle) when asked; or, for the maximum and
// minimum intensity projections, the extreme sample grey through the window. It knows nothing of blocks: it is what skipping
// must match.

#include "viewer3d/CLUTSlot.h"
#include "viewer3d/VolumeUniforms.h"

#include <QColor>
#include <QImage>

#include <array>
#include <optional>
#include <cstdint>
#include <vector>

struct ReferenceVolume {
    std::uint32_t width = 0, height = 0, depth = 0;
    std::array<float, 3> spacing{1, 1, 1};
    std::vector<std::int16_t> voxels;  // x fastest, then y, then z
};

struct ReferenceFrame {
    VolumeUniforms uniforms;
    std::array<std::int32_t, 2> wlww{0, 0};
    std::array<CLUTSlot, 3> curves{};
    // The opacity curve; none: the opacity is the largest channel.
    std::optional<CLUTSlot> opacity;
    float step = 1;             // mm
    float referenceLength = 1;  // mm
    bool jitter = true;
    float terminationOpacity = 0.99f;
    // Ambient, diffuse, specular, power of the headlight; none: unlit.
    std::optional<std::array<float, 4>> lighting;
    QSize size;
    QColor clear = Qt::black;
};

QImage referenceRender(const ReferenceVolume& volume, const ReferenceFrame& frame);
