#pragma once

#include "viewer3d/Float4x4.h"

#include <cstddef>
#include <cstdint>

// What the vertex stage receives every frame, byte for byte (std140 on the GPU side).
struct alignas(16) VolumeUniforms {
    Float4x4 modelMatrix = Float4x4::identity();
    Float4x4 viewMatrix = Float4x4::identity();
    Float4x4 projectionMatrix = Float4x4::identity();
    Float4 cameraPosition{0, 0, 0, 1};  // eye in world space
    Float4 intercept{0, 0, 0, 0};       // upper clipping bounds in texture space
    Float4 interceptBtm{0, 0, 0, 0};    // lower clipping bounds
    std::uint8_t clutmode = 0;
    std::uint8_t blendMode = 0;     // 0 compositing, 1 maximum, 2 minimum intensity
    std::uint8_t opacityCurve = 0;  // 1: the opacity from the opacity slot, else the largest channel
    std::uint8_t padding[13] = {};
};

static_assert(sizeof(VolumeUniforms) == 256);
static_assert(offsetof(VolumeUniforms, viewMatrix) == 64);
static_assert(offsetof(VolumeUniforms, projectionMatrix) == 128);
static_assert(offsetof(VolumeUniforms, cameraPosition) == 192);
static_assert(offsetof(VolumeUniforms, intercept) == 208);
static_assert(offsetof(VolumeUniforms, interceptBtm) == 224);
static_assert(offsetof(VolumeUniforms, clutmode) == 240);
static_assert(offsetof(VolumeUniforms, blendMode) == 241);     // the second byte of the shader's word
static_assert(offsetof(VolumeUniforms, opacityCurve) == 242);  // the third
