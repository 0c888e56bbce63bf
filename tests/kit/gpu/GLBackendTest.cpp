// The OpenGL backend, checked through pixels: the binding rule (inline bytes and buffers at an
// index reach the uniform block of that index in either stage, padded and aligned); textures
// (integer ones fetched exactly, normalized 16-bit volumes exact at texel centres and filtered
// between them, 3D uploads whose slices lie apart); culling and winding; offscreen passes drawn
// scaled into the drawable; read-backs as the screen shows them; the limits of textures.
#include "kit/gpu/GLDevice.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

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

// Vertex N of a draw is corners[N] of the vertex buffer at index 0 (x, y, z in normalized
// device coordinates).
const QByteArray kVertex = R"(#version 330 core
layout(std140) uniform VertexBuffer0 { vec4 corners[6]; };
void main() { gl_Position = vec4(corners[gl_VertexID].xyz, 1.0); }
)";

using Corners = std::array<float, 24>;

Corners rectangle(float x0, float y0, float x1, float y1, float z = 0) {
    return {x0, y0, z, 0, x1, y0, z, 0, x1, y1, z, 0, x0, y0, z, 0, x1, y1, z, 0, x0, y1, z, 0};
}

const Corners kCorners = rectangle(-1, -1, 1, 1);

// Draws a texture over the whole drawable, its bottom row at the bottom.
const QByteArray kBlit = R"(#version 330 core
uniform sampler2D FragmentTexture0;
layout(std140) uniform FragmentBuffer0 { vec2 viewSize; };
out vec4 result;
void main() { result = texture(FragmentTexture0, gl_FragCoord.xy / viewSize); }
)";

const QByteArray kColour = R"(#version 330 core
layout(std140) uniform FragmentBuffer0 { vec4 colour; };
out vec4 result;
void main() { result = colour; }
)";

// A signed 16-bit value as two exact 8-bit channels: red the high, green the low byte of
// value + 32768.
const QByteArray kEncode = R"(#version 330 core
vec4 encode(int v) {
    int u = clamp(v + 32768, 0, 65535);
    return vec4(float(u >> 8), float(u & 255), 0.0, 255.0) / 255.0;
}
)";

// The value kEncode wrote at pixel (x, y), y counted from the bottom as gl_FragCoord does.
int decode(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, image.height() - 1 - y);
    return (qRed(p) << 8 | qGreen(p)) - 32768;
}

using Encode = std::function<void(gpu::RenderCommandEncoder&)>;

std::shared_ptr<gpu::SamplerState> linearSampler(const gpu::Device& device) {
    gpu::SamplerDescriptor d;
    d.minFilter = d.magFilter = gpu::SamplerMinMagFilter::Linear;
    return device.newSamplerState(d);
}

class GLBackendTest : public ::testing::Test {
protected:
    GLBackendTest() { shaders.add("vertex", kVertex); }

    std::shared_ptr<gpu::RenderPipelineState> pipeline(
        const QString& fragment, QString* error = nullptr,
        const std::function<void(gpu::RenderPipelineDescriptor&)>& edit = {}) const {
        gpu::RenderPipelineDescriptor d;
        d.label = "Test Pipeline";
        d.vertexFunction = shaders.library().newFunctionWithName("vertex");
        d.fragmentFunction = shaders.library().newFunctionWithName(fragment);
        if (edit)
            edit(d);
        QString message;
        return device->newRenderPipelineState(d, error ? error : &message);
    }

    std::shared_ptr<gpu::Buffer> buffer(const Corners& corners) const {
        return device->newBuffer(corners.data(), sizeof corners);
    }

    std::shared_ptr<gpu::Texture> texture(gpu::PixelFormat format, std::uint32_t w, std::uint32_t h,
                                          std::uint32_t d = 0) const {
        gpu::TextureDescriptor t;
        t.textureType = d ? gpu::TextureType::Type3D : gpu::TextureType::Type2D;
        t.pixelFormat = format;
        t.width = w;
        t.height = h;
        t.depth = d ? d : 1;
        return device->newTexture(t);
    }

    // Encodes one pass (into a texture when the pass names one).
    void encodePass(const gpu::RenderPassDescriptor& pass, const Encode& encode) const {
        auto commands = device->newCommandQueue()->commandBuffer();
        auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
        encode(*encoder);
        encoder->endEncoding();
        commands->commit();
    }

    // Draws into a drawable of the size and reads back what the screen would show.
    QImage render(QSize size, const Encode& encode, QColor clear = Qt::black) const {
        gpu::RenderPassDescriptor pass;
        pass.size = size;
        pass.clearColor = clear;
        return device->renderToImage(pass, [&](const gpu::RenderPassDescriptor& p) { encodePass(p, encode); });
    }

    // A full-drawable quad with the pipeline, after bind.
    QImage quad(QSize size, const std::shared_ptr<gpu::RenderPipelineState>& state, const Encode& bind,
                QColor clear = Qt::black) const {
        auto corners = buffer(kCorners);
        return render(
            size,
            [&](gpu::RenderCommandEncoder& e) {
                e.setRenderPipelineState(state);
                e.setVertexBuffer(corners, 0, 0);
                bind(e);
                e.drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
            },
            clear);
    }

    // The texture drawn over a drawable of the size, with the sampler when there is one.
    QImage blit(const std::shared_ptr<gpu::Texture>& source, QSize size,
                const std::shared_ptr<gpu::SamplerState>& sampler = nullptr) {
        shaders.add("blit", kBlit);
        const std::array<float, 2> viewSize{float(size.width()), float(size.height())};
        return quad(size, pipeline("blit"), [&](gpu::RenderCommandEncoder& e) {
            e.setFragmentBytes(viewSize.data(), sizeof viewSize, 0);
            e.setFragmentTexture(source, 0);
            if (sampler)
                e.setFragmentSamplerState(sampler, 0);
        });
    }

    std::shared_ptr<gpu::GLDevice> device = std::dynamic_pointer_cast<gpu::GLDevice>(gpu::Device::systemDefault());
    ShaderDir shaders;
};

}  // namespace

TEST_F(GLBackendTest, BytesReachTheBlockOfTheirIndexInBothStages) {
    ASSERT_TRUE(device);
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
    auto state = pipeline("fragment");
    ASSERT_TRUE(state);
    std::array<unsigned char, 244> record{};
    const float red = 0.5f;
    std::memcpy(record.data(), &red, 4);
    record[240] = 255;
    record[241] = 7;  // padding the shader must mask off
    const std::array<std::int32_t, 2> pair{-3, 40};
    const QImage image = quad({8, 8}, state, [&](gpu::RenderCommandEncoder& e) {
        e.setFragmentBytes(record.data(), record.size(), 1);
        e.setFragmentBytes(pair.data(), 8, 3);  // shorter than the block's data size
    });
    ASSERT_FALSE(image.isNull());
    const QColor c = image.pixelColor(4, 4);
    EXPECT_NEAR(c.red(), 128, 1);
    EXPECT_NEAR(c.green(), 102, 1);
    EXPECT_EQ(c.blue(), 255);
}

TEST_F(GLBackendTest, IntegerTexturesAreFetchedExactlyWhateverTheirSampler) {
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
    auto state = pipeline("fragment3d");
    ASSERT_TRUE(state);
    auto volume = texture(gpu::PixelFormat::R16Sint, 3, 2, 2);
    ASSERT_TRUE(volume);
    const std::array<std::int16_t, 12> voxels{0, 100, 200, 300, 400, 500, -100, -200, -300, 600, 700, 800};
    volume->replaceRegion({{0, 0, 0}, {3, 2, 2}}, 0, voxels.data(), 6, 12);
    // A linear sampler would leave an integer texture incomplete, reading 0 everywhere.
    for (const auto& sampler : {std::shared_ptr<gpu::SamplerState>(), linearSampler(*device)})
        for (const std::int32_t z : {0, 1}) {
            const QImage image = quad({8, 8}, state, [&](gpu::RenderCommandEncoder& e) {
                e.setFragmentBytes(&z, 4, 0);
                e.setFragmentTexture(volume, 2);
                if (sampler)
                    e.setFragmentSamplerState(sampler, 2);
            });
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x) {
                    // Image rows run top down; the shader's rows bottom up.
                    const QColor c = image.pixelColor(x * 3 + 1, 7 - (y * 4 + 1));
                    const int v = voxels[z * 6 + y * 3 + x];
                    EXPECT_NEAR(c.red(), std::max(0, v) * 255 / 1000, 1) << x << y << z << bool(sampler);
                    EXPECT_NEAR(c.green(), std::max(0, -v) * 255 / 1000, 1) << x << y << z << bool(sampler);
                }
        }
}

TEST_F(GLBackendTest, NormalizedVolumesGiveStoredValuesAtTexelCentresAndMeansBetween) {
    // Pixel (i, j) of a draw samples the texture at texel coordinates (i / 2, j / 2, z): texel
    // centres at even pixels, halfway between two texels at odd ones.
    shaders.add("snorm", kEncode + R"(
uniform sampler3D FragmentTexture0;
layout(std140) uniform FragmentBuffer0 { vec4 size; float z; };
out vec4 result;
void main() {
    vec3 texel = vec3(floor(gl_FragCoord.xy) * 0.5, z) + 0.5;
    result = encode(int(round(texture(FragmentTexture0, texel / size.xyz).r * 32767.0)));
}
)");
    auto state = pipeline("snorm");
    ASSERT_TRUE(state);
    const std::array<std::int16_t, 7> kValues{-32767, -1024, -1, 0, 1, 3071, 32767};
    constexpr int w = 7, h = 2, d = 2;
    std::vector<std::int16_t> voxels(w * h * d);
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                voxels[x + w * (y + h * z)] = kValues[(x + 3 * y + 5 * z) % 7];
    auto volume = texture(gpu::PixelFormat::R16Snorm, w, h, d);
    ASSERT_TRUE(volume);
    volume->replaceRegion({{0, 0, 0}, {w, h, d}}, 0, voxels.data(), w * 2, 0);

    gpu::SamplerDescriptor nearest;
    struct Case {
        const char* what;
        std::shared_ptr<gpu::SamplerState> sampler;
        bool linear;
    };
    const Case cases[] = {
        {"no sampler", nullptr, false},
        {"nearest sampler", device->newSamplerState(nearest), false},
        {"linear sampler", linearSampler(*device), true},
    };
    // The texels around a half-texel coordinate: one at a centre, two halfway.
    const auto around = [](int half) { return half % 2 ? std::vector{half / 2, half / 2 + 1} : std::vector{half / 2}; };
    for (const Case& c : cases)
        for (int k = 0; k < 2 * d - 1; ++k) {
            const std::array<float, 5> block{w, h, d, 0, k * 0.5f};
            const QImage image = quad({2 * w - 1, 2 * h - 1}, state, [&](gpu::RenderCommandEncoder& e) {
                e.setFragmentBytes(block.data(), sizeof block, 0);
                e.setFragmentTexture(volume, 0);
                if (c.sampler)
                    e.setFragmentSamplerState(c.sampler, 0);
            });
            for (int j = 0; j < 2 * h - 1; ++j)
                for (int i = 0; i < 2 * w - 1; ++i) {
                    std::set<int> values;
                    double sum = 0;
                    int count = 0;
                    for (const int z : around(k))
                        for (const int y : around(j))
                            for (const int x : around(i)) {
                                const int v = voxels[x + w * (y + h * z)];
                                values.insert(v);
                                sum += v;
                                ++count;
                            }
                    const int got = decode(image, i, j);
                    const auto where = testing::Message() << c.what << " at half texels " << i << "," << j << "," << k;
                    if (count == 1)
                        EXPECT_EQ(got, *values.begin()) << where;
                    else if (c.linear)
                        EXPECT_NEAR(got, sum / count, 1) << where;
                    else
                        EXPECT_TRUE(values.count(got)) << where << ": " << got;
                }
        }
}

TEST_F(GLBackendTest, ThreeDUploadsReadTheirSlicesBytesPerImageApart) {
    // Pixel (x, y) shows texel (x, y % 2, y / 2) of a 3 x 2 x 2 volume.
    shaders.add("fetch", kEncode + R"(
uniform isampler3D FragmentTexture0;
out vec4 result;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    result = encode(texelFetch(FragmentTexture0, ivec3(p.x, p.y % 2, p.y / 2), 0).r);
}
)");
    auto state = pipeline("fetch");
    ASSERT_TRUE(state);
    constexpr std::size_t kRow = 3 * 2, kSlice = 2 * kRow;
    struct Case {
        const char* what;
        std::size_t bytesPerImage;
        bool uploaded;
    };
    const Case cases[] = {
        {"0: tightly packed", 0, true},
        {"one slice", kSlice, true},
        {"slices with two rows of padding between", kSlice + 2 * kRow, true},
        {"not whole rows: refused", kSlice + 3, false},
        {"shorter than a slice: refused", kRow, false},
    };
    for (const Case& c : cases) {
        auto volume = texture(gpu::PixelFormat::R16Sint, 3, 2, 2);
        ASSERT_TRUE(volume);
        const std::vector<std::int16_t> before(12, 5);
        volume->replaceRegion({{0, 0, 0}, {3, 2, 2}}, 0, before.data(), kRow, 0);
        // Slice z starts at z * stride; padding holds a value no texel has.
        const std::size_t stride = c.bytesPerImage ? c.bytesPerImage : kSlice;
        std::vector<std::int16_t> bytes((stride + kSlice) / 2 + 1, -7777);
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < 6; ++i)
                bytes[z * stride / 2 + i] = static_cast<std::int16_t>(100 * z + 10 * i - 30);
        volume->replaceRegion({{0, 0, 0}, {3, 2, 2}}, 0, bytes.data(), kRow, c.bytesPerImage);
        const QImage image =
            quad({3, 4}, state, [&](gpu::RenderCommandEncoder& e) { e.setFragmentTexture(volume, 0); });
        for (int z = 0; z < 2; ++z)
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(decode(image, i % 3, z * 2 + i / 3), c.uploaded ? 100 * z + 10 * i - 30 : 5)
                    << c.what << " texel " << i << " of slice " << z;
    }
}

TEST_F(GLBackendTest, CullingAndWindingSelectTheFacesOfTheTable) {
    // Red where the face is a front face, green a back face, black culled.
    shaders.add("facing", R"(#version 330 core
out vec4 result;
void main() { result = gl_FrontFacing ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 1.0, 0.0, 1.0); }
)");
    auto state = pipeline("facing");
    ASSERT_TRUE(state);
    // In pixels of a 16 x 8 picture, y down as on screen: on the left a triangle whose
    // vertices run clockwise (top left, top right, bottom left), on the right one whose
    // vertices run counter-clockwise.
    constexpr int W = 16, H = 8;
    const std::array<std::array<float, 2>, 6> pixels{{{1, 1}, {7, 1}, {1, 7}, {9, 1}, {9, 7}, {15, 1}}};
    Corners corners{};
    for (std::size_t v = 0; v < 6; ++v) {
        corners[v * 4] = pixels[v][0] / W * 2 - 1;
        corners[v * 4 + 1] = 1 - pixels[v][1] / H * 2;
    }
    auto triangles = buffer(corners);

    enum Face { Front, Back, Culled };
    struct Case {
        std::optional<gpu::CullMode> cull;
        std::optional<gpu::Winding> winding;
        Face clockwise, counterClockwise;
    };
    using C = gpu::CullMode;
    using Wind = gpu::Winding;
    const Case cases[] = {
        {std::nullopt, std::nullopt, Front, Back},  // the defaults: no culling, front faces clockwise
        {C::None, Wind::Clockwise, Front, Back},
        {C::None, Wind::CounterClockwise, Back, Front},
        {C::Back, Wind::Clockwise, Front, Culled},
        {C::Front, Wind::Clockwise, Culled, Back},
        {C::Back, Wind::CounterClockwise, Culled, Front},
        {C::Front, Wind::CounterClockwise, Back, Culled},
        {C::Back, std::nullopt, Front, Culled},
    };
    const auto draw = [&](const Case& c) {
        return [&](gpu::RenderCommandEncoder& e) {
            e.setRenderPipelineState(state);
            e.setVertexBuffer(triangles, 0, 0);
            if (c.cull)
                e.setCullMode(*c.cull);
            if (c.winding)
                e.setFrontFacingWinding(*c.winding);
            e.drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
        };
    };
    const QColor colours[] = {Qt::red, Qt::green, Qt::black};
    for (const bool offscreen : {false, true})
        for (const Case& c : cases) {
            QImage image;
            if (offscreen) {
                auto target = texture(gpu::PixelFormat::BGRA8Unorm, W, H);
                ASSERT_TRUE(target);
                gpu::RenderPassDescriptor pass;
                pass.colorTexture = target;
                encodePass(pass, draw(c));
                image = blit(target, {W, H});
            } else {
                image = render({W, H}, draw(c));
            }
            const auto where = testing::Message()
                               << (offscreen ? "through a texture" : "drawable") << ", cull "
                               << (c.cull ? int(*c.cull) : -1) << ", winding " << (c.winding ? int(*c.winding) : -1);
            EXPECT_EQ(image.pixelColor(2, 2), colours[c.clockwise]) << where << ": clockwise triangle";
            EXPECT_EQ(image.pixelColor(10, 2), colours[c.counterClockwise]) << where << ": counter-clockwise triangle";
        }
}

TEST_F(GLBackendTest, AReducedResolutionPassIsDrawnScaledIntoTheDrawable) {
    shaders.add("colour", kColour);
    auto scene = pipeline("colour", nullptr, [](gpu::RenderPipelineDescriptor& d) {
        d.depthAttachmentPixelFormat = gpu::PixelFormat::Depth32Float;
    });
    ASSERT_TRUE(scene);
    auto colour = texture(gpu::PixelFormat::BGRA8Unorm, 4, 4);
    auto depth = texture(gpu::PixelFormat::Depth32Float, 4, 4);
    ASSERT_TRUE(colour);
    ASSERT_TRUE(depth);
    gpu::DepthStencilDescriptor less;
    less.depthCompareFunction = gpu::CompareFunction::Less;
    less.depthWriteEnabled = true;
    // A near green quad over the top left quarter drawn first, then a far red one over all:
    // with a depth attachment the green one stays in front.
    gpu::RenderPassDescriptor pass;
    pass.colorTexture = colour;
    pass.depthTexture = depth;
    auto nearQuad = buffer(rectangle(-1, 0, 0, 1, -0.5f));
    auto farQuad = buffer(rectangle(-1, -1, 1, 1, 0.5f));
    const std::array<float, 4> green{0, 1, 0, 1}, red{1, 0, 0, 1};
    encodePass(pass, [&](gpu::RenderCommandEncoder& e) {
        e.setRenderPipelineState(scene);
        e.setDepthStencilState(device->newDepthStencilState(less));
        for (const auto& [corners, rgba] : {std::pair{nearQuad, green}, std::pair{farQuad, red}}) {
            e.setVertexBuffer(corners, 0, 0);
            e.setFragmentBytes(rgba.data(), sizeof rgba, 0);
            e.drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
        }
    });

    // Four drawable pixels a texel. Pixel 7's centre is 3/8 of the way from texel 1 to
    // texel 2, pixel 8's 5/8.
    struct Pixel {
        int x, y, linearRed, nearestRed;
    };
    const Pixel pixels[] = {
        {1, 2, 0, 0}, {7, 2, 96, 0}, {8, 2, 159, 255}, {14, 2, 255, 255}, {1, 14, 255, 255}, {8, 14, 255, 255},
    };
    for (const bool linear : {true, false}) {
        const QImage image = blit(colour, {16, 16}, linear ? linearSampler(*device) : nullptr);
        for (const Pixel& p : pixels) {
            const int r = linear ? p.linearRed : p.nearestRed;
            const QColor c = image.pixelColor(p.x, p.y);
            const auto where = testing::Message() << (linear ? "linear" : "nearest") << " at " << p.x << "," << p.y;
            EXPECT_NEAR(c.red(), r, 2) << where;
            EXPECT_NEAR(c.green(), 255 - r, 2) << where;
            EXPECT_EQ(c.blue(), 0) << where;
        }
    }
}

TEST_F(GLBackendTest, FramebuffersOfOffscreenPassesGoWithTheirTexturesAndContexts) {
    const std::size_t before = device->framebuffers().count();
    const auto drawInto = [&](const std::shared_ptr<gpu::Texture>& target) {
        gpu::RenderPassDescriptor pass;
        pass.colorTexture = target;
        pass.clearColor = Qt::blue;
        encodePass(pass, [](gpu::RenderCommandEncoder&) {});
    };
    auto a = texture(gpu::PixelFormat::RGBA8Unorm, 8, 8);
    drawInto(a);
    drawInto(a);
    EXPECT_EQ(device->framebuffers().count(), before + 1) << "one framebuffer a context and texture";
    EXPECT_EQ(blit(a, {8, 8}).pixelColor(3, 3), QColor(Qt::blue));

    // A second context of the group, as a view's.
    auto view = std::make_unique<QOpenGLContext>();
    view->setFormat(QSurfaceFormat::defaultFormat());
    view->setShareContext(QOpenGLContext::globalShareContext());
    ASSERT_TRUE(view->create());
    QOffscreenSurface surface;
    surface.setFormat(view->format());
    surface.create();
    ASSERT_TRUE(view->makeCurrent(&surface));
    drawInto(a);
    EXPECT_EQ(device->framebuffers().count(), before + 2);
    a.reset();
    EXPECT_EQ(device->framebuffers().count(), before + 1)
        << "the current context's framebuffer goes with the texture, the other's waits for its context";
    auto b = texture(gpu::PixelFormat::BGRA8Unorm, 8, 8);
    drawInto(b);
    view->doneCurrent();
    ASSERT_TRUE(device->makeCurrent());
    auto c = texture(gpu::PixelFormat::BGRA8Unorm, 8, 8);
    drawInto(c);
    EXPECT_EQ(device->framebuffers().count(), before + 2) << "the device's context deleted the one left behind";
    c.reset();
    EXPECT_EQ(device->framebuffers().count(), before + 1);
    ASSERT_TRUE(view->makeCurrent(&surface));
    view.reset();
    EXPECT_EQ(device->framebuffers().count(), before) << "a context takes its framebuffers with it";
    b.reset();
    ASSERT_TRUE(device->makeCurrent());

    // Textures a framebuffer cannot draw into: the pass draws nothing, and makes nothing.
    for (const auto format : {gpu::PixelFormat::R16Snorm, gpu::PixelFormat::R16Sint}) {
        auto target = texture(format, 8, 8);
        ASSERT_TRUE(target);
        drawInto(target);
    }
    auto colour = texture(gpu::PixelFormat::RGBA8Unorm, 8, 8);
    gpu::RenderPassDescriptor mismatched;
    mismatched.colorTexture = colour;
    mismatched.depthTexture = texture(gpu::PixelFormat::Depth32Float, 4, 4);
    encodePass(mismatched, [](gpu::RenderCommandEncoder&) {});
    EXPECT_EQ(device->framebuffers().count(), before);
}

TEST_F(GLBackendTest, ReadBacksAreOpaqueAsTheScreenShowsThem) {
    shaders.add("colour", kColour);
    auto blended = pipeline("colour", nullptr, [](gpu::RenderPipelineDescriptor& d) {
        gpu::ColorAttachmentDescriptor& c = d.colorAttachments[0];
        c.blendingEnabled = true;
        c.sourceRGBBlendFactor = c.sourceAlphaBlendFactor = gpu::BlendFactor::SourceAlpha;
        c.destinationRGBBlendFactor = c.destinationAlphaBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
    });
    ASSERT_TRUE(blended);
    QTemporaryDir dir;
    const std::array<float, 4> halfRed{1, 0, 0, 0.5f};
    // Over an opaque and a transparent black: the framebuffer's alpha differs, the picture not.
    for (const QColor& clear : {QColor(0, 0, 0, 255), QColor(0, 0, 0, 0)}) {
        const auto bind = [&](gpu::RenderCommandEncoder& e) { e.setFragmentBytes(halfRed.data(), 16, 0); };
        const QImage image = quad({8, 8}, blended, bind, clear);
        EXPECT_FALSE(image.hasAlphaChannel());
        EXPECT_EQ(image.pixelColor(4, 4), QColor(128, 0, 0, 255)) << "clear alpha " << clear.alpha();
        const QString path = dir.filePath(QString("read-back-%1.png").arg(clear.alpha()));
        ASSERT_TRUE(image.save(path));
        EXPECT_EQ(QImage(path).pixelColor(4, 4), QColor(128, 0, 0, 255)) << "clear alpha " << clear.alpha();
    }
}

TEST_F(GLBackendTest, TexturesBeyondTheGPUsLimitsOrFormatsAreRefused) {
    const std::uint32_t max3D = device->maxTexture3DSize();
    const std::uint32_t max2D = device->maxTexture2DSize();
    ASSERT_GE(max3D, 256u);
    ASSERT_GE(max2D, 1024u);
    using F = gpu::PixelFormat;
    struct Case {
        const char* what;
        F format;
        std::uint32_t w, h, d;  // d 0: a 2D texture
        bool made;
    };
    const Case cases[] = {
        {"a normalized 16-bit volume", F::R16Snorm, 5, 3, 2, true},
        {"a colour target", F::BGRA8Unorm, 64, 48, 0, true},
        {"an RGBA colour target", F::RGBA8Unorm, 64, 48, 0, true},
        {"a half-float colour target", F::RGBA16Float, 64, 48, 0, true},
        {"a depth target", F::Depth32Float, 64, 48, 0, true},
        {"a volume too wide", F::R16Snorm, max3D + 1, 1, 1, false},
        {"a volume too high", F::R16Snorm, 1, max3D + 1, 1, false},
        {"a volume too deep", F::R16Snorm, 1, 1, max3D + 1, false},
        {"a picture too wide", F::BGRA8Unorm, max2D + 1, 1, 0, false},
        {"a volume larger than memory", F::R32Float, max3D, max3D, max3D, false},
        {"depth in 3D", F::Depth32Float, 4, 4, 4, false},
        {"no format", F::Invalid, 4, 4, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(texture(c.format, c.w, c.h, c.d)), c.made) << c.what;
    // What was refused left no error behind for the next texture.
    EXPECT_TRUE(texture(F::R16Snorm, 4, 4, 4));
}

TEST_F(GLBackendTest, AShaderThatDoesNotCompileGivesNoPipelineAndAMessage) {
    shaders.add("broken", "#version 330 core\nvoid main() { undefined_call(); }\n");
    QString error;
    EXPECT_FALSE(pipeline("broken", &error));
    EXPECT_TRUE(error.contains("broken")) << error.toStdString();
    EXPECT_FALSE(pipeline("absent", &error));
}
