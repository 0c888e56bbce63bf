// What a linked pipeline reads, as the OpenGL backend reports it (blocks the compiler kept
// with the bytes their members span, samplers by unit and kind, uniforms that no binding
// reaches), and the check of a draw's bindings against it.
#include "kit/gpu/GLDevice.h"
#include "kit/gpu/PipelineInputs.h"
#include "tests/support/PipelineBindings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Texts in failure messages as text rather than as code units.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using gpu::RenderStage;
// Per block: the bytes its members span, and whether a shader reads it.
using Blocks = std::map<std::pair<RenderStage, int>, std::pair<std::size_t, bool>>;
using Sampler = gpu::PipelineInputs::Sampler;

// These shaders declare no blocks or samplers, and serve as the other stage when a case tests only
// one.
const QByteArray kPlainVertex = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
const QByteArray kPlainFragment = "#version 330 core\nout vec4 color;\nvoid main() { color = vec4(1.0); }\n";

// Wraps each GLSL source in a named function, labels the descriptor and links it on the given
// device; callers treat a null result as a link failure and print error.
std::shared_ptr<gpu::RenderPipelineState> link(gpu::Device& device, const QByteArray& vertex,
                                               const QByteArray& fragment, QString* error) {
    gpu::RenderPipelineDescriptor d;
    d.label = "Test Pipeline";
    d.vertexFunction = std::make_shared<const gpu::Function>(gpu::Function{"vertex", vertex});
    d.fragmentFunction = std::make_shared<const gpu::Function>(gpu::Function{"fragment", fragment});
    return device.newRenderPipelineState(d, error);
}

// Keeps only span and read for each (stage, index), so expectations need not guess dataSize; the
// driver reports dataSize, and the test checks it only as a lower bound.
Blocks blocks(const gpu::PipelineInputs& inputs) {
    Blocks found;
    for (const auto& [key, block] : inputs.blocks)
        found[key] = {block.span, block.read};
    return found;
}

}  // namespace

TEST(PipelineInputsTest, TheCompilerSaysWhichBlocksAndSamplersTheShadersRead) {
    // Per case: both stages' GLSL, the blocks expected by (stage, index) with span and read flag,
    // the samplers by texture unit with their type and whether they are integer samplers, and the
    // names expected out of reach, sorted.
    struct Case {
        const char* name;
        QByteArray vertex, fragment;
        Blocks blocks;
        std::map<int, Sampler> textures;
        QStringList unbound;
    };
    // Spans in bytes under std140: vec4 corners[6] is 6 × 16 = 96 and one vec4 is 16; vec4 a then
    // uvec2 b ends at 16 + 8 = 24, not padded to 32; mat4 m is 64 and uint mode after it ends at
    // 68; one float is 4. An isampler2D is an integer 2D sampler and a sampler3D a float one;
    // FragmentTexture3 is declared but never sampled. In the last case each name either misses the
    // VertexBufferN, FragmentBufferN or FragmentTextureN pattern, is an unsigned sampler, or is a
    // plain uniform.
    const Case cases[] = {
        {"a block that no shader reads stays (std140), marked unread",
         "#version 330 core\n"
         "layout(std140) uniform VertexBuffer0 { vec4 corners[6]; };\n"
         "layout(std140) uniform VertexBuffer1 { vec4 unused; };\n"
         "void main() { gl_Position = corners[gl_VertexID]; }\n",
         kPlainFragment,
         {{{RenderStage::Vertex, 0}, {96, true}}, {{RenderStage::Vertex, 1}, {16, false}}},
         {},
         {}},
        {"a block spans its members to the end of the last, not its padding",
         "#version 330 core\n"
         "layout(std140) uniform VertexBuffer2 { vec4 a; uvec2 b; };\n"
         "layout(std140) uniform VertexBuffer3 { mat4 m; uint mode; };\n"
         "void main() { gl_Position = a * float(b.x) + m[0] * float(mode); }\n",
         "#version 330 core\n"
         "layout(std140) uniform FragmentBuffer0 { float weight; };\n"
         "out vec4 color;\nvoid main() { color = vec4(weight); }\n",
         {{{RenderStage::Vertex, 2}, {24, true}}, {{RenderStage::Vertex, 3}, {68, true}},
          {{RenderStage::Fragment, 0}, {4, true}}},
         {},
         {}},
        {"samplers by unit and kind; one that no shader reads is dropped",
         kPlainVertex,
         "#version 330 core\n"
         "uniform isampler2D FragmentTexture0;\n"
         "uniform sampler3D FragmentTexture2;\n"
         "uniform sampler2D FragmentTexture3;\n"
         "out vec4 color;\n"
         "void main() {\n"
         "    color = vec4(texelFetch(FragmentTexture0, ivec2(0), 0)) + texture(FragmentTexture2, vec3(0.5));\n"
         "}\n",
         {},
         {{0, {gpu::TextureType::Type2D, true}}, {2, {gpu::TextureType::Type3D, false}}},
         {}},
        {"names off the binding rule, kinds no texture has and plain uniforms are out of reach",
         kPlainVertex,
         "#version 330 core\n"
         "layout(std140) uniform Parameters { vec4 tint; };\n"
         "uniform sampler2D picture;\n"
         "uniform usampler2D FragmentTexture1;\n"
         "uniform float gain;\n"
         "out vec4 color;\n"
         "void main() {\n"
         "    color = tint * gain + texture(picture, vec2(0.5)) + vec4(texelFetch(FragmentTexture1, ivec2(0), 0));\n"
         "}\n",
         {},
         {},
         {"FragmentTexture1", "Parameters", "gain", "picture"}},
    };
    // Every case links on the system default device; a backend that reports no inputs fails the
    // assertion on inputs rather than comparing empty maps.
    const std::shared_ptr<gpu::Device> device = gpu::Device::systemDefault();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const auto pipeline = link(*device, c.vertex, c.fragment, &error);
        ASSERT_TRUE(pipeline) << error.toStdString();
        const gpu::PipelineInputs* inputs = gpu::pipelineInputs(*pipeline);
        ASSERT_TRUE(inputs);
        EXPECT_EQ(blocks(*inputs), c.blocks);
        // dataSize is the GPU's size for the block and may include padding past the last member,
        // so it is only required to cover span.
        for (const auto& [key, block] : inputs->blocks)
            EXPECT_GE(block.dataSize, block.span) << "the GPU's size holds the members";
        EXPECT_EQ(inputs->textures, c.textures);
        // Sorted copy, so the comparison does not depend on the order the backend lists names in.
        QStringList unbound = inputs->unbound;
        unbound.sort();
        EXPECT_EQ(unbound, c.unbound);
    }
}

// A recording pipeline yields null from pipelineInputs, not an empty set, so callers must check
// before reading.
TEST(PipelineInputsTest, PipelinesOfAnotherBackendHaveNoInputs) {
    gpu::RecordingDevice recording;
    gpu::RenderPipelineDescriptor d;
    d.vertexFunction = std::make_shared<const gpu::Function>(gpu::Function{"vertex", kPlainVertex});
    d.fragmentFunction = std::make_shared<const gpu::Function>(gpu::Function{"fragment", kPlainFragment});
    QString error;
    const auto pipeline = recording.newRenderPipelineState(d, &error);
    ASSERT_TRUE(pipeline);
    EXPECT_EQ(gpu::pipelineInputs(*pipeline), nullptr);
}

TEST(PipelineInputsTest, ADrawIsCheckedAgainstWhatItsShadersRead) {
    // Block entries are {dataSize, span, read}: the fragment block is 16 bytes on the GPU but its
    // members span 4, and the faults below measure bindings against the 4.
    gpu::PipelineInputs shaders;
    shaders.blocks[{RenderStage::Vertex, 0}] = {96, 96, true};
    shaders.blocks[{RenderStage::Fragment, 0}] = {16, 4, true};
    // Unit 0 takes a float 3D sampler and unit 1 an integer one; the second field marks integer
    // samplers, as the faults' sampler3D and isampler3D names show.
    shaders.textures[0] = {gpu::TextureType::Type3D, false};
    shaders.textures[1] = {gpu::TextureType::Type3D, true};

    // volume (3D, normalized) fits sampler3D and map (3D, signed integer) fits isampler3D; slice
    // keeps the descriptor's default type, which the faults name as 2D.
    gpu::TextureDescriptor volume;
    volume.textureType = gpu::TextureType::Type3D;
    volume.pixelFormat = gpu::PixelFormat::R16Snorm;
    gpu::TextureDescriptor map = volume;
    map.pixelFormat = gpu::PixelFormat::R16Sint;
    gpu::TextureDescriptor slice;
    slice.pixelFormat = gpu::PixelFormat::R16Sint;

    // A draw that binds exactly what the shaders read, each block with its span or more and each
    // unit with the kind of texture its sampler needs; each case changes copies of both.
    gpu::RecordedDrawState agreeing;
    agreeing.blocks = {{{RenderStage::Vertex, 0}, 96}, {{RenderStage::Fragment, 0}, 16}};
    agreeing.textures = {{0, volume}, {1, map}};

    struct Case {
        const char* name;
        std::function<void(gpu::PipelineInputs&, gpu::RecordedDrawState&)> change;
        QStringList faults;
    };
    // More bytes than the span is no fault, fewer is. A binding is keyed by stage and index, so
    // FragmentBuffer0 at 0 bytes is judged by its own span of 4, not VertexBuffer0's 96. A
    // declared but unread block is reported as such even when bound, with no second fault. A
    // texture's needed sampler follows from its type and whether its format is integer. Names no
    // binding reaches are reported one by one.
    const Case cases[] = {
        {"agreeing", [](auto&, auto&) {}, {}},
        {"a block read but not bound", [](auto&, auto& d) { d.blocks.erase({RenderStage::Fragment, 0}); },
         {"FragmentBuffer0 is read but not bound"}},
        {"bytes that end before the members", [](auto&, auto& d) { d.blocks[{RenderStage::Vertex, 0}] = 80; },
         {"VertexBuffer0 is bound with 80 bytes, its members span 96"}},
        {"more bytes than the members span", [](auto&, auto& d) { d.blocks[{RenderStage::Fragment, 0}] = 64; }, {}},
        {"a block bound that no shader declares", [](auto&, auto& d) { d.blocks[{RenderStage::Vertex, 3}] = 4; },
         {"VertexBuffer3 is bound (4 bytes) but no shader reads it"}},
        {"a block declared that no shader reads",
         [](auto& s, auto&) { s.blocks[{RenderStage::Vertex, 1}] = {16, 16, false}; },
         {"VertexBuffer1 is declared but no shader reads it"}},
        {"a block declared, bound and not read",
         [](auto& s, auto&) { s.blocks[{RenderStage::Fragment, 0}].read = false; },
         {"FragmentBuffer0 is declared but no shader reads it"}},
        {"the same index in the other stage", [](auto&, auto& d) { d.blocks[{RenderStage::Fragment, 0}] = 0; },
         {"FragmentBuffer0 is bound with 0 bytes, its members span 4"}},
        {"a texture read but not bound", [](auto&, auto& d) { d.textures.erase(1); },
         {"FragmentTexture1 is read but not bound"}},
        {"a texture bound that no shader reads", [&](auto&, auto& d) { d.textures[2] = volume; },
         {"FragmentTexture2 is bound but no shader reads it"}},
        {"an integer texture on a float sampler", [&](auto&, auto& d) { d.textures[0] = map; },
         {"FragmentTexture0 is declared sampler3D, its texture needs isampler3D"}},
        {"a 2D texture on a 3D sampler", [&](auto&, auto& d) { d.textures[1] = slice; },
         {"FragmentTexture1 is declared isampler3D, its texture needs isampler2D"}},
        {"a uniform out of reach", [](auto& s, auto&) { s.unbound << "gain"; },
         {"gain is read but no binding reaches it"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies each case, so one case's change does not carry into the next; the texture
        // lambdas capture the descriptors above by reference.
        gpu::PipelineInputs s = shaders;
        gpu::RecordedDrawState d = agreeing;
        c.change(s, d);
        // Compared as a whole list, so a case passes only with exactly its listed faults.
        EXPECT_EQ(bindingFaults(s, d), c.faults);
    }
}

TEST(PipelineInputsTest, RecordedDrawsAreCheckedAgainstTheirPipelineAsOpenGLLinksIt) {
    gpu::RecordingDevice recording;
    gpu::RenderPipelineDescriptor d;
    d.label = "Blocks";
    // VertexBuffer0 holds six vec4s, a 96-byte span, and is the only block either stage declares.
    d.vertexFunction = std::make_shared<const gpu::Function>(gpu::Function{
        "vertex", "#version 330 core\nlayout(std140) uniform VertexBuffer0 { vec4 corners[6]; };\n"
                  "void main() { gl_Position = corners[gl_VertexID]; }\n"});
    d.fragmentFunction = std::make_shared<const gpu::Function>(gpu::Function{"fragment", kPlainFragment});
    // Same vertex stage, but a fragment source with no main, so it fails to link when checked; its
    // draw is still recorded under the label Broken.
    gpu::RenderPipelineDescriptor broken = d;
    broken.label = "Broken";
    broken.fragmentFunction = std::make_shared<const gpu::Function>(gpu::Function{"fragment", "#version 330 core\n"});
    QString error;
    const auto pipeline = recording.newRenderPipelineState(d, &error);
    const auto brokenPipeline = recording.newRenderPipelineState(broken, &error);
    const std::vector<float> corners(24, 0.0f);
    const std::int32_t mode = 1;

    auto commands = recording.newCommandQueue()->commandBuffer();
    gpu::RenderPassDescriptor pass;
    pass.size = QSize(4, 4);
    auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
    encoder->setRenderPipelineState(pipeline);
    // The 96-byte buffer bound at offset 16 leaves 80 bytes, short of the 96-byte span; the 4
    // bytes at vertex index 1 go to a block no shader declares.
    encoder->setVertexBuffer(recording.newBuffer(corners.data(), 96), 16, 0);
    encoder->setVertexBytes(&mode, sizeof mode, 1);
    // Two identical draws with the same bindings, whose faults the result lists once.
    encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
    encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
    encoder->setRenderPipelineState(brokenPipeline);
    encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
    encoder->endEncoding();
    commands->commit();

    // Links each recorded pipeline's shaders on the given device to learn what they read, checks
    // each draw's bindings against that, and keys the faults by pipeline label.
    const auto faults = recordedBindingFaults(recording, *gpu::Device::systemDefault());
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_EQ(faults.at("Blocks"), (QStringList{"VertexBuffer0 is bound with 80 bytes, its members span 96",
                                                "VertexBuffer1 is bound (4 bytes) but no shader reads it"}))
        << "a buffer counts from its offset; the faults of two draws alike are listed once";
    // A pipeline that fails to link yields a single fault carrying the link error after the
    // prefix, and no binding faults.
    ASSERT_EQ(faults.at("Broken").size(), 1);
    EXPECT_TRUE(faults.at("Broken")[0].startsWith("does not link: ")) << faults.at("Broken")[0].toStdString();
}
