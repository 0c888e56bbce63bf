// The recording GPU backend: what a renderer test can read back of an encoded pass (the pass,
// and at each draw the pipeline, depth, cull, winding, viewport and sampler state, the bytes
// and textures bound), and its textures (texels copied only while small, a checksum of every
// upload, slices bytesPerImage apart).
#include "kit/gpu/RecordingDevice.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <vector>

namespace {

using Kind = gpu::RecordedCommand::Kind;

// Seed-0 XXH64, the hash a texture's checksum is compared with.
std::uint64_t xxh64(const void* bytes, std::size_t length) { return XXH64(bytes, length, 0); }

// A d of 0 makes a 2D texture of depth 1; any other d makes a 3D texture d slices deep.
gpu::TextureDescriptor descriptor(gpu::PixelFormat format, std::uint32_t w, std::uint32_t h, std::uint32_t d = 0) {
    gpu::TextureDescriptor t;
    t.textureType = d ? gpu::TextureType::Type3D : gpu::TextureType::Type2D;
    t.pixelFormat = format;
    t.width = w;
    t.height = h;
    t.depth = d ? d : 1;
    return t;
}

// Null if the device refuses the descriptor or returns a texture of another class; callers assert
// before use.
std::shared_ptr<gpu::RecordingTexture> recordingTexture(gpu::RecordingDevice& device, const gpu::TextureDescriptor& d) {
    return std::dynamic_pointer_cast<gpu::RecordingTexture>(device.newTexture(d));
}

// Pointers into encoder.commands, in encoding order, valid while that vector is unchanged; only
// draws carry the snapshot of state in effect that the tests check.
std::vector<const gpu::RecordedCommand*> draws(const gpu::RecordedEncoder& encoder) {
    std::vector<const gpu::RecordedCommand*> found;
    for (const gpu::RecordedCommand& c : encoder.commands)
        if (c.kind == Kind::Draw)
            found.push_back(&c);
    return found;
}

}  // namespace

TEST(RecordingDeviceTest, EncodersKeepTheirPassAndEachDrawTheStateInEffect) {
    gpu::RecordingDevice device;
    auto colour = device.newTexture(descriptor(gpu::PixelFormat::BGRA8Unorm, 64, 32));
    auto depth = device.newTexture(descriptor(gpu::PixelFormat::Depth32Float, 64, 32));
    auto volume = device.newTexture(descriptor(gpu::PixelFormat::R16Snorm, 4, 4, 4));
    auto lut = device.newTexture(descriptor(gpu::PixelFormat::RGBA8Unorm, 256, 1));
    gpu::RenderPipelineDescriptor p;
    p.label = "Volume";
    // The functions carry names but no source; the assertion below requires the recording device
    // to make the pipeline anyway.
    p.vertexFunction = std::make_shared<const gpu::Function>(gpu::Function{"vertexVolume", {}});
    p.fragmentFunction = std::make_shared<const gpu::Function>(gpu::Function{"fragmentVolume", {}});
    p.colorAttachments[0].blendingEnabled = true;
    p.colorAttachments[0].sourceRGBBlendFactor = gpu::BlendFactor::SourceAlpha;
    p.colorAttachments[0].destinationRGBBlendFactor = gpu::BlendFactor::OneMinusSourceAlpha;
    p.depthAttachmentPixelFormat = gpu::PixelFormat::Depth32Float;
    QString error;
    auto pipeline = device.newRenderPipelineState(p, &error);
    ASSERT_TRUE(pipeline) << error.toStdString();
    gpu::DepthStencilDescriptor lessEqual;
    lessEqual.depthCompareFunction = gpu::CompareFunction::LessEqual;
    lessEqual.depthWriteEnabled = true;
    gpu::SamplerDescriptor linear;
    linear.minFilter = linear.magFilter = gpu::SamplerMinMagFilter::Linear;
    // Default sampler settings; the expectations give them to any textured unit without a sampler
    // of its own.
    const gpu::SamplerDescriptor nearest;

    auto queue = device.newCommandQueue();
    auto commands = queue->commandBuffer();
    gpu::RenderPassDescriptor pass;
    pass.colorTexture = colour;
    pass.depthTexture = depth;
    pass.clearColor = QColor(10, 20, 30);
    pass.clearDepth = 0.5;
    auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
    encoder->setRenderPipelineState(pipeline);
    encoder->setDepthStencilState(device.newDepthStencilState(lessEqual));
    encoder->setCullMode(gpu::CullMode::Front);
    encoder->setFrontFacingWinding(gpu::Winding::CounterClockwise);
    encoder->setFragmentTexture(volume, 0);
    encoder->setFragmentSamplerState(device.newSamplerState(linear), 0);
    encoder->setFragmentTexture(lut, 1);
    encoder->setFragmentSamplerState(device.newSamplerState(linear), 2);  // no texture there
    encoder->drawPrimitives(gpu::PrimitiveType::TriangleStrip, 0, 4);
    // Replaces the default viewport for later draws only; draw 0 already recorded the 64 × 32
    // target size.
    encoder->setViewport({0, 0, 16, 8, 0, 1});
    encoder->setCullMode(gpu::CullMode::None);
    // These nulls clear unit 0's sampler, unit 1's texture and the depth state; each clearing is
    // still a recorded command.
    encoder->setFragmentSamplerState(nullptr, 0);
    encoder->setFragmentTexture(nullptr, 1);
    encoder->setDepthStencilState(nullptr);
    encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 6);
    encoder->endEncoding();
    commands->commit();

    ASSERT_EQ(device.committed().size(), 1u);
    ASSERT_EQ(device.committed()[0].encoders.size(), 1u);
    const gpu::RecordedEncoder& recorded = device.committed()[0].encoders[0];
    EXPECT_EQ(recorded.pass.colorTexture, colour);
    EXPECT_EQ(recorded.pass.depthTexture, depth);
    EXPECT_EQ(recorded.pass.clearColor, QColor(10, 20, 30));
    EXPECT_EQ(recorded.pass.clearDepth, 0.5);

    struct Expected {
        gpu::Viewport viewport;
        std::optional<gpu::CompareFunction> depthCompare;
        gpu::CullMode cull;
        std::map<int, gpu::SamplerDescriptor> samplers;
    };
    // Draw 0: viewport from the colour target's 64 × 32, LessEqual, front culling, the linear
    // sampler on unit 0 and default settings on unit 1, where lut has no sampler; unit 2's sampler
    // is left out because no texture is bound there. Draw 1: the set viewport, no depth state, no
    // culling, and only unit 0, back on default settings once its sampler was cleared.
    const Expected expected[] = {
        {{0, 0, 64, 32, 0, 1}, gpu::CompareFunction::LessEqual, gpu::CullMode::Front, {{0, linear}, {1, nearest}}},
        {{0, 0, 16, 8, 0, 1}, std::nullopt, gpu::CullMode::None, {{0, nearest}}},
    };
    const auto found = draws(recorded);
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        const gpu::RecordedDrawState& s = found[i]->state;
        const Expected& e = expected[i];
        EXPECT_EQ(s.viewport, e.viewport) << "draw " << i << " (the target's size unless set)";
        // Asserted so the dereference below never meets an empty optional.
        ASSERT_EQ(s.depthStencil.has_value(), e.depthCompare.has_value()) << "draw " << i;
        if (e.depthCompare) {
            EXPECT_EQ(s.depthStencil->depthCompareFunction, *e.depthCompare);
            EXPECT_TRUE(s.depthStencil->depthWriteEnabled);
        }
        EXPECT_EQ(s.cullMode, e.cull) << "draw " << i;
        // Set once before draw 0, the winding stays in effect for draw 1.
        EXPECT_EQ(s.winding, gpu::Winding::CounterClockwise) << "draw " << i;
        EXPECT_EQ(s.samplers, e.samplers) << "draw " << i;
        ASSERT_TRUE(s.pipeline) << "draw " << i;
        EXPECT_EQ(s.pipeline->vertexFunction->name, "vertexVolume");
        EXPECT_EQ(s.pipeline->fragmentFunction->name, "fragmentVolume");
        EXPECT_TRUE(s.pipeline->colorAttachments[0].blendingEnabled);
        EXPECT_EQ(s.pipeline->colorAttachments[0].sourceRGBBlendFactor, gpu::BlendFactor::SourceAlpha);
        EXPECT_EQ(s.pipeline->colorAttachments[0].destinationRGBBlendFactor, gpu::BlendFactor::OneMinusSourceAlpha);
        // p never sets this format; the expectation matches the pass's BGRA8 colour texture.
        EXPECT_EQ(s.pipeline->colorAttachments[0].pixelFormat, gpu::PixelFormat::BGRA8Unorm);
        EXPECT_EQ(s.pipeline->depthAttachmentPixelFormat, gpu::PixelFormat::Depth32Float);
    }

    // The calls themselves, in order, with their arguments.
    std::vector<Kind> kinds;
    for (const gpu::RecordedCommand& c : recorded.commands)
        kinds.push_back(c.kind);
    // Every setter call is a command, nulls included, and endEncoding closes the list; so indices
    // 2, 3 and 7 below are the first cull mode, the winding and the sampler set on unit 2.
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Pipeline, Kind::DepthStencil, Kind::CullMode, Kind::FrontFacingWinding,
                                        Kind::FragmentTexture, Kind::FragmentSamplerState, Kind::FragmentTexture,
                                        Kind::FragmentSamplerState, Kind::Draw, Kind::Viewport, Kind::CullMode,
                                        Kind::FragmentSamplerState, Kind::FragmentTexture, Kind::DepthStencil,
                                        Kind::Draw, Kind::EndEncoding}));
    EXPECT_EQ(recorded.commands[2].cullMode, gpu::CullMode::Front);
    EXPECT_EQ(recorded.commands[3].winding, gpu::Winding::CounterClockwise);
    // The command keeps index 2 even though the draw's sampler map drops that unit.
    EXPECT_EQ(recorded.commands[7].index, 2);
}

TEST(RecordingDeviceTest, EachDrawKnowsTheBytesAndTexturesBoundAtIt) {
    using gpu::RenderStage;
    gpu::RecordingDevice device;
    auto slice = device.newTexture(descriptor(gpu::PixelFormat::R16Sint, 8, 4));
    auto volume = device.newTexture(descriptor(gpu::PixelFormat::R16Snorm, 4, 4, 4));
    const std::vector<char> bytes(96, 0);
    auto buffer = device.newBuffer(bytes.data(), bytes.size());

    auto commands = device.newCommandQueue()->commandBuffer();
    gpu::RenderPassDescriptor pass;
    pass.size = QSize(8, 8);
    auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
    // The 96-byte buffer at offset 16 counts as 80 bytes; bytes given directly count their length,
    // 8 and 16.
    encoder->setVertexBuffer(buffer, 16, 0);
    encoder->setVertexBytes(bytes.data(), 8, 1);
    encoder->setFragmentBytes(bytes.data(), 16, 1);
    encoder->setFragmentTexture(slice, 0);
    encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 3);
    encoder->setVertexBuffer(buffer, 200, 0);  // past its end: nothing left to read
    encoder->setVertexBytes(bytes.data(), 4, 1);
    // A null buffer or texture unbinds its slot, so draw 1 has no fragment block and no texture on
    // unit 0.
    encoder->setFragmentBuffer(nullptr, 0, 1);
    encoder->setFragmentTexture(nullptr, 0);
    encoder->setFragmentTexture(volume, 1);
    encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 3);
    encoder->endEncoding();
    commands->commit();

    using Blocks = std::map<std::pair<RenderStage, int>, std::size_t>;
    struct Expected {
        Blocks blocks;
        std::map<int, gpu::PixelFormat> textures;
    };
    // Draw 0: Vertex 0 is 96 − 16 = 80, plus 8 and 16 bytes given directly, and the R16Sint slice
    // on unit 0. Draw 1: Vertex 0 stays bound with 0 bytes rather than going away, Vertex 1 drops
    // to 4, Fragment 1 is gone, and only the R16Snorm volume on unit 1 remains.
    const Expected expected[] = {
        {{{{RenderStage::Vertex, 0}, 80}, {{RenderStage::Vertex, 1}, 8}, {{RenderStage::Fragment, 1}, 16}},
         {{0, gpu::PixelFormat::R16Sint}}},
        {{{{RenderStage::Vertex, 0}, 0}, {{RenderStage::Vertex, 1}, 4}}, {{1, gpu::PixelFormat::R16Snorm}}},
    };
    const auto found = draws(device.committed()[0].encoders[0]);
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i]->state.blocks, expected[i].blocks) << "draw " << i << ": a buffer from its offset";
        std::map<int, gpu::PixelFormat> textures;
        for (const auto& [index, texture] : found[i]->state.textures)
            textures[index] = texture.pixelFormat;
        EXPECT_EQ(textures, expected[i].textures) << "draw " << i;
    }
}

TEST(RecordingDeviceTest, AViewPassDrawsAtItsSizeUntilAViewportIsSet) {
    gpu::RecordingDevice device;
    auto commands = device.newCommandQueue()->commandBuffer();
    gpu::RenderPassDescriptor pass;
    pass.size = QSize(800, 600);
    auto encoder = commands->renderCommandEncoderWithDescriptor(pass);
    encoder->drawPrimitives(gpu::PrimitiveType::Triangle, 0, 3);
    encoder->endEncoding();
    commands->commit();
    const auto found = draws(device.committed().at(0).encoders.at(0));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->state.viewport, (gpu::Viewport{0, 0, 800, 600, 0, 1}));
    // With no set calls, a draw records no pipeline, no culling and clockwise winding.
    EXPECT_FALSE(found[0]->state.pipeline);
    EXPECT_EQ(found[0]->state.cullMode, gpu::CullMode::None);
    EXPECT_EQ(found[0]->state.winding, gpu::Winding::Clockwise);
}

TEST(RecordingDeviceTest, TexturesCopyTheirTexelsOnlyWhileSmallAndChecksumEveryUpload) {
    struct Case {
        const char* what;
        std::size_t copyLimit;
        gpu::TextureDescriptor texture;
        gpu::Region upload;
        bool copied;
    };
    using F = gpu::PixelFormat;
    // R16 formats take 2 bytes a texel. 512 × 512 × 2 = 524288 bytes is copied under the default
    // limit; 4 × 3 × 2 × 2 = 48 bytes is copied at a limit of exactly 48 but not at 47. The limit
    // is on the whole texture, not the upload: the last case sends one 512 × 512 slice at z 7,
    // which alone would fit, yet its 361-slice volume keeps nothing.
    const Case cases[] = {
        {"a slice under the default limit", gpu::RecordingDevice::kDefaultTextureCopyLimit,
         descriptor(F::R16Sint, 512, 512), {{0, 0, 0}, {512, 512, 1}}, true},
        {"a volume at the limit", 4 * 3 * 2 * 2, descriptor(F::R16Snorm, 4, 3, 2), {{0, 0, 0}, {4, 3, 2}}, true},
        {"a volume over a lowered limit", 4 * 3 * 2 * 2 - 1, descriptor(F::R16Snorm, 4, 3, 2), {{0, 0, 0}, {4, 3, 2}},
         false},
        // The sample volume's 189 MB: its descriptor only, nothing allocated.
        {"the sample volume's size", gpu::RecordingDevice::kDefaultTextureCopyLimit,
         descriptor(F::R16Snorm, 512, 512, 361), {{0, 0, 7}, {512, 512, 1}}, false},
    };
    for (const Case& c : cases) {
        // A fresh device each case, its copy limit set before the texture is made.
        gpu::RecordingDevice device;
        device.setTextureCopyLimit(c.copyLimit);
        auto texture = recordingTexture(device, c.texture);
        ASSERT_TRUE(texture) << c.what;
        EXPECT_EQ(texture->descriptor().depth, c.texture.depth) << c.what;
        EXPECT_EQ(texture->uploadCount(), 0) << c.what;
        const std::size_t bpp = gpu::bytesPerPixel(c.texture.pixelFormat);
        // The region's bytes, widened to size_t before multiplying.
        const std::size_t length = std::size_t{c.upload.size.width} * c.upload.size.height * c.upload.size.depth * bpp;
        QByteArray bytes(static_cast<qsizetype>(length), '\0');
        // Varied bytes, so a shifted or truncated copy would not match the contents or the
        // checksum.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 509);
        // Two uploads of the same bytes: the count rises by one each time, and the checksum still
        // equals one upload's hash.
        for (int upload = 1; upload <= 2; ++upload) {
            // Rows are packed tight, width × bytes per texel; a bytesPerImage of 0 means slices
            // are packed tight too.
            texture->replaceRegion(c.upload, 0, bytes.constData(), c.upload.size.width * bpp, 0);
            EXPECT_EQ(texture->uploadCount(), upload) << c.what;
        }
        EXPECT_EQ(texture->checksum(), xxh64(bytes.constData(), length)) << c.what;
        // Only the last region is kept; its z is 7 in the sample volume case and 0 elsewhere.
        EXPECT_EQ(texture->lastUploadRegion().origin.z, c.upload.origin.z) << c.what;
        if (c.copied)
            EXPECT_EQ(texture->contents(), bytes) << c.what;
        else
            EXPECT_TRUE(texture->contents().isEmpty()) << c.what;
    }
}

TEST(RecordingDeviceTest, ThreeDUploadsReadTheirSlicesBytesPerImageApart) {
    // For the R16Sint 3 × 2 × 2 volume, a row is 3 texels × 2 bytes = 6 and a slice is two rows,
    // 12 bytes.
    constexpr std::size_t kRow = 3 * 2, kSlice = 2 * kRow;
    struct Case {
        const char* what;
        std::size_t bytesPerImage;
        bool uploaded;
    };
    // Strides 0 and 12 read slice 1 right after slice 0, and 24 skips two 6-byte rows of padding.
    // A stride of 15 is not a whole number of rows and 6 is shorter than a slice, so both of those
    // uploads are refused.
    const Case cases[] = {
        {"0: tightly packed", 0, true},
        {"one slice", kSlice, true},
        {"slices with two rows of padding between", kSlice + 2 * kRow, true},
        {"not whole rows: refused", kSlice + 3, false},
        {"shorter than a slice: refused", kRow, false},
    };
    // Twelve distinct texel values, six per slice, so a slice read at the wrong offset changes the
    // contents.
    std::vector<std::int16_t> packed(12);
    for (int i = 0; i < 12; ++i)
        packed[i] = static_cast<std::int16_t>(100 * (i / 6) + 10 * (i % 6) - 30);
    for (const Case& c : cases) {
        gpu::RecordingDevice device;
        auto volume = recordingTexture(device, descriptor(gpu::PixelFormat::R16Sint, 3, 2, 2));
        ASSERT_TRUE(volume);
        const std::size_t stride = c.bytesPerImage ? c.bytesPerImage : kSlice;
        // The source holds slice 0 at the start and slice 1 at stride bytes, with −7777 filling
        // the gaps; at stride 24 that is (24 + 12) / 2 + 1 = 19 values, with slice 1 at 12 to 17.
        // The padding must not reach the texture.
        std::vector<std::int16_t> bytes((stride + kSlice) / 2 + 1, -7777);
        for (int z = 0; z < 2; ++z)
            std::copy_n(packed.begin() + z * 6, 6, bytes.begin() + z * stride / 2);
        // The row pitch of 6 is exact, so only bytesPerImage varies between cases.
        volume->replaceRegion({{0, 0, 0}, {3, 2, 2}}, 0, bytes.data(), kRow, c.bytesPerImage);
        EXPECT_EQ(volume->uploadCount(), c.uploaded ? 1 : 0) << c.what;
        // A refused upload leaves the 24 bytes of the 3 × 2 × 2 texels at zero.
        const QByteArray expected = c.uploaded ? QByteArray(reinterpret_cast<const char*>(packed.data()), 24)
                                               : QByteArray(24, '\0');
        EXPECT_EQ(volume->contents(), expected) << c.what;
        if (c.uploaded) {
            EXPECT_EQ(volume->checksum(), xxh64(packed.data(), 24)) << c.what << ": of the texels, not the padding";
        }
    }
}

TEST(RecordingDeviceTest, TexturesBeyondItsLimitsAreRefused) {
    gpu::RecordingDevice device;
    // Each dimension of a volume may reach 2048 but not 2049.
    EXPECT_EQ(device.maxTexture3DSize(), 2048u);
    using F = gpu::PixelFormat;
    struct Case {
        const char* what;
        gpu::TextureDescriptor texture;
        bool made;
    };
    // 2048³ texels of 2 bytes is 16 GiB and is still made; a 2D texture must have depth 1, and
    // every texture needs a format.
    const Case cases[] = {
        {"the largest volume", descriptor(F::R16Snorm, 2048, 2048, 2048), true},
        {"a volume too deep", descriptor(F::R16Snorm, 4, 4, 2049), false},
        {"a volume too wide", descriptor(F::R16Snorm, 2049, 4, 4), false},
        {"a 2D texture of two slices", [] {
             auto d = descriptor(F::BGRA8Unorm, 4, 4);
             d.depth = 2;
             return d;
         }(), false},
        {"no format", descriptor(F::Invalid, 4, 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(device.newTexture(c.texture)), c.made) << c.what;

    auto slice = recordingTexture(device, descriptor(F::R16Sint, 4, 4));
    const std::vector<std::int16_t> texels(25, 1);
    // Each 4 × 4 region misses the texture. At x 1 it runs one column past width 4; x 0xFFFFFFFF
    // plus width 4 wraps to 3 in 32 bits, yet it is still refused; z 1 is past the only slice.
    for (const gpu::Origin origin : {gpu::Origin{1, 0, 0}, gpu::Origin{0xFFFFFFFFu, 0, 0}, gpu::Origin{0, 0, 1}}) {
        // The row pitch of 8 is 4 texels × 2 bytes.
        slice->replaceRegion({origin, {4, 4, 1}}, 0, texels.data(), 8, 0);
        EXPECT_EQ(slice->uploadCount(), 0) << "a region outside the texture is refused: " << origin.x << "," << origin.z;
    }
}
