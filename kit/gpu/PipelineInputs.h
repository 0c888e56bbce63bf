#pragma once

#include "kit/gpu/Types.h"

#include <QStringList>

#include <cstddef>
#include <map>
#include <utility>

namespace gpu {

class RenderPipelineState;

// What the shaders of a linked pipeline declare and read, as the GPU's compiler reports it.
// The compiler drops every sampler that no shader reads; a std140 block stays even then, so
// each block says whether a shader reads it.
struct PipelineInputs {
    struct Block {
        std::size_t dataSize;  // the buffer size the GPU asks for, padding included
        std::size_t span;      // up to the end of the block's last member
        bool read;             // some stage's shader reads it
    };
    struct Sampler {
        TextureType type;
        bool integer;  // isampler: reads integer textures, never filtered
        auto operator<=>(const Sampler&) const = default;
    };
    // Uniform blocks "VertexBufferN" and "FragmentBufferN", by stage and N.
    std::map<std::pair<RenderStage, int>, Block> blocks;
    // Samplers "FragmentTextureN" (texture unit N), by N.
    std::map<int, Sampler> textures;
    // Uniforms that no binding reaches: blocks and samplers named off the binding rule,
    // samplers of a kind that no texture has, and uniforms outside blocks.
    QStringList unbound;
};

// The inputs of a pipeline made by the OpenGL device; null for one of another backend.
const PipelineInputs* pipelineInputs(const RenderPipelineState& pipeline);

}  // namespace gpu
