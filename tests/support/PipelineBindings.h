#pragma once

// Checks that the draws a renderer encodes and the shaders of their pipelines agree: what
// the shaders read (as the GPU's compiler reports it) against what each draw binds (as the
// recording backend kept it).

#include "kit/gpu/PipelineInputs.h"
#include "kit/gpu/RecordingDevice.h"

#include <QStringList>

#include <map>

// Where a draw and the shaders of its pipeline disagree, one line each: a block or texture
// that a shader reads and the draw does not bind, or binds but no shader reads; a block
// declared but read by no shader; bound bytes that end before the block's members do; a
// texture of another kind than its sampler reads; a uniform that no binding reaches. Empty
// when they agree.
QStringList bindingFaults(const gpu::PipelineInputs& shaders, const gpu::RecordedDrawState& draw);

// Every draw that the recording device kept, checked against its pipeline as `gl` links it:
// per pipeline label, the faults of its draws (each once; an empty list when they agree).
std::map<QString, QStringList> recordedBindingFaults(const gpu::RecordingDevice& recording, gpu::Device& gl);
