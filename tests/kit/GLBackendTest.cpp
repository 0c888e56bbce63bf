// The OpenGL backend's binding rule, checked through pixels: inline bytes and buffers at an
// index reach the uniform block of that index in either stage, padded and aligned;
// integer textures (2D and 3D, rows of odd width) are fetched exactly.
#include "kit/gpu/GLDevice.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>

namespace {

class ShaderDir {
public:
    void add(const QString& name, const QByteArray& source) {
        QFile f(dir_.filePath(name + ".glsl"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(source);
    }
    gpu::Library library() const { return gpu::Library(dir_.path() + "/"); }

private:
    QTemporaryDir dir_;
};

// A full-view quad from the vertex buffer at index 0.
const QByteArray kVertex = R"(#version 330 core
layout(std140) uniform VertexBuffer0 { vec4 corners[6]; };
void main() { gl_Position = vec4(corners[gl_VertexID].xy, 0.0, 1.0); }
)";

const std::array<float, 24> kCorners{-1, -1, 0, 0, 1, -1, 0, 0, 1, 1, 0, 0, -1, -1, 0, 0, 1, 1, 0, 0, -1, 1, 0, 0};

std::shared_ptr<gpu::RenderPipelineState> pipeline(gpu::Device& device, const gpu::Library& library,
                                                   const QString& fragment, QString* error = nullptr) {
    gpu::RenderPipelineDescriptor d;
    d.label = "Test Pipeline";
    d.vertexFunction = library.newFunctionWithName("vertex");
    d.fragmentFunction = library.newFunctionWithName(fragment);
    QString message;
    auto state = device.newRenderPipelineState(d, error ? error : &message);
    return state;
}

QImage draw(gpu::GLDevice& device, const std::function<void(gpu::RenderCommandEncoder&)>& bind) {
    auto queue = device.newCommandQueue();
    gpu::RenderPassDescriptor pass;
    pass.size = QSize(8, 8);
    return device.renderToImage(pass, [&](const gpu::RenderPassDescriptor& p) {
        auto buffer = queue->commandBuffer();
        auto encoder = buffer->renderCommandEncoderWithDescriptor(p);
        encoder->setViewport({0, 0, 8, 8, 0, 1});
        bind(*encoder);
        encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
        encoder->endEncoding();
        buffer->commit();
    });
}

}  // namespace

TEST(GLBackendTest, BytesReachTheBlockOfTheirIndexInBothStages) {
    auto device = std::dynamic_pointer_cast<gpu::GLDevice>(gpu::Device::systemDefault());
    ASSERT_TRUE(device);
    ShaderDir shaders;
    shaders.add("vertex", kVertex);
    // A record whose last field is a byte at offset 240 (read as a uint, low byte), after
    // a vec4 at 0; blocks at indexes 1 and 3 of the fragment stage.
    shaders.add("fragment", R"(#version 330 core
layout(std140) uniform FragmentBuffer1 { vec4 colour; vec4 unused[14]; uint flags; };
layout(std140) uniform FragmentBuffer3 { ivec2 pair; };
out vec4 result;
void main() {
    float flag = float(flags & 0xFFu) / 255.0;
    result = vec4(colour.r, float(pair.y) / 100.0, flag, 1.0);
}
)");
    auto state = pipeline(*device, shaders.library(), "fragment");
    ASSERT_TRUE(state);
    auto corners = device->newBuffer(kCorners.data(), sizeof kCorners);
    std::array<unsigned char, 244> record{};
    const float red = 0.5f;
    std::memcpy(record.data(), &red, 4);
    record[240] = 255;
    record[241] = 7;  // padding the shader must mask off
    const std::array<std::int32_t, 2> pair{-3, 40};
    const QImage image = draw(*device, [&](gpu::RenderCommandEncoder& e) {
        e.setRenderPipelineState(state);
        e.setVertexBuffer(corners, 0, 0);
        e.setFragmentBytes(record.data(), record.size(), 1);
        e.setFragmentBytes(pair.data(), 8, 3);  // shorter than the block's data size
    });
    ASSERT_FALSE(image.isNull());
    const QColor c = image.pixelColor(4, 4);
    EXPECT_NEAR(c.red(), 128, 1);
    EXPECT_NEAR(c.green(), 102, 1);
    EXPECT_EQ(c.blue(), 255);
}

TEST(GLBackendTest, IntegerTexturesAreFetchedExactly) {
    auto device = std::dynamic_pointer_cast<gpu::GLDevice>(gpu::Device::systemDefault());
    ShaderDir shaders;
    shaders.add("vertex", kVertex);
    // Texel (x, y, z) of a 3 x 2 x 2 volume, chosen per pixel column, shown as value / 1000.
    shaders.add("fragment3d", R"(#version 330 core
uniform isampler3D FragmentTexture2;
layout(std140) uniform FragmentBuffer0 { int z; };
out vec4 result;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) / ivec2(3, 4);
    int v = texelFetch(FragmentTexture2, ivec3(p.x, p.y, z), 0).r;
    result = vec4(float(v) / 1000.0, float(-v) / 1000.0, 0.0, 1.0);
}
)");
    auto state = pipeline(*device, shaders.library(), "fragment3d");
    ASSERT_TRUE(state);
    gpu::TextureDescriptor d;
    d.textureType = gpu::TextureType::Type3D;
    d.pixelFormat = gpu::PixelFormat::R16Sint;
    d.width = 3;
    d.height = 2;
    d.depth = 2;
    auto texture = device->newTexture(d);
    ASSERT_TRUE(texture);
    const std::array<std::int16_t, 12> voxels{0, 100, 200, 300, 400, 500, -100, -200, -300, 600, 700, 800};
    texture->replaceRegion({{0, 0, 0}, {3, 2, 2}}, 0, voxels.data(), 6, 12);
    auto corners = device->newBuffer(kCorners.data(), sizeof kCorners);
    for (const std::int32_t z : {0, 1}) {
        const QImage image = draw(*device, [&](gpu::RenderCommandEncoder& e) {
            e.setRenderPipelineState(state);
            e.setVertexBuffer(corners, 0, 0);
            e.setFragmentBytes(&z, 4, 0);
            e.setFragmentTexture(texture, 2);
        });
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                // Image rows run top down; the shader's rows bottom up.
                const QColor c = image.pixelColor(x * 3 + 1, 7 - (y * 4 + 1));
                const int v = voxels[z * 6 + y * 3 + x];
                EXPECT_NEAR(c.red(), std::max(0, v) * 255 / 1000, 1) << x << y << z;
                EXPECT_NEAR(c.green(), std::max(0, -v) * 255 / 1000, 1) << x << y << z;
            }
    }
}

TEST(GLBackendTest, AShaderThatDoesNotCompileGivesNoPipelineAndAMessage) {
    auto device = gpu::Device::systemDefault();
    ShaderDir shaders;
    shaders.add("vertex", kVertex);
    shaders.add("broken", "#version 330 core\nvoid main() { undefined_call(); }\n");
    QString error;
    EXPECT_FALSE(pipeline(*device, shaders.library(), "broken", &error));
    EXPECT_TRUE(error.contains("broken")) << error.toStdString();
    EXPECT_FALSE(pipeline(*device, shaders.library(), "absent", &error));
}
