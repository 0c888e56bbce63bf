// The volume renderer on the recording GPU device: what it uploads, what one draw binds
// and with which pipeline, depth and sampler settings, frames without a drawable, volume
// hand-overs (taken and refused), and the quality of each frame.
#include "viewer3d/QXRenderer3D.h"

#include "kit/gpu/RecordingDevice.h"
#include "loading/SampleVolume.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/VolumeCube.h"

#include <QSignalSpy>

#include <gtest/gtest.h>
#include <xxhash.h>

#include <cmath>
#include <cstring>
#include <set>
#include <utility>

namespace {

using Kind = gpu::RecordedCommand::Kind;

// A renderer in its view on the recording device, the sample volume handed over unless
// the test wants a renderer without a volume.
struct QXRenderer3DFixture {
    // Shared between the view and the test, which reads back every command buffer the renderer
    // committed.
    std::shared_ptr<gpu::RecordingDevice> device;
    // Seconds returned by the renderer's clock lambda; tests set it by hand to place frames
    // before, during and after movement.
    double now = 0;
    // Declared before renderer so it is built first, because the renderer's constructor takes the
    // view.
    QXMTKView3D view;
    // Its clock lambda captures this and reads now on each call, so changing now takes effect on
    // the next update.
    QXRenderer3D renderer;
    // Declared last and so loaded after the renderer exists; the constructor body hands it over.
    VolumeLoad sample = loadSampleVolume();

    // Tests pass their own device, such as one whose pipelines fail, or false to get a renderer
    // with no volume.
    explicit QXRenderer3DFixture(std::shared_ptr<gpu::RecordingDevice> d = std::make_shared<gpu::RecordingDevice>(),
                     bool withSample = true)
        : device(std::move(d)), view(nullptr, device), renderer(view, [this] { return now; }) {
        view.setPaused(true);
        // 800 by 600 matches the pass that frame() hands over.
        view.resize(800, 600);
        view.setDelegate(&renderer);
        // Checked even when withSample is false, so a missing sample fails every test that builds
        // a fixture.
        EXPECT_FALSE(sample.refused()) << "the sample volume is missing";
        // A refused sample is never handed over, and the renderer is left without a volume.
        if (withSample && !sample.refused())
            renderer.updateVolumeDataWithQXData(*sample.volume);
    }
    // Members are destroyed in reverse order, so the renderer goes before the view; clearing the
    // delegate first stops the view from holding a pointer to a destroyed renderer.
    ~QXRenderer3DFixture() { view.setDelegate(nullptr); }

    // One tick with a drawable, as the frame clock would give it.
    void frame() {
        // Same size as the view, with a depth attachment.
        gpu::RenderPassDescriptor pass;
        pass.size = QSize(800, 600);
        pass.hasDepth = true;
        view.drawFrame(&pass);
    }
    // The newest committed buffer; calling this before anything is committed is undefined, as
    // back() on an empty vector is.
    const gpu::RecordedCommandBuffer& last() const { return device->committed().back(); }
};

// Returns the first matching command in recording order; index -1 matches any index, and null
// means there is none.
const gpu::RecordedCommand* find(const gpu::RecordedEncoder& encoder, Kind kind, int index = -1) {
    for (const gpu::RecordedCommand& c : encoder.commands)
        if (c.kind == kind && (index < 0 || c.index == index))
            return &c;
    return nullptr;
}

// The encoder that drew the volume (interactive frames draw it offscreen, then scale it up).
const gpu::RecordedEncoder& volumeEncoder(const gpu::RecordedCommandBuffer& buffer) {
    // The encoder that sets vertex bytes at index 1, where the draw puts the uniforms, is taken as
    // the volume pass.
    for (const gpu::RecordedEncoder& e : buffer.encoders)
        if (find(e, Kind::VertexBytes, 1))
            return e;
    // With no such encoder, as in a frame that only shows the mean or draws nothing, the last
    // encoder is returned.
    return buffer.encoders.back();
}

// Null for a missing command or for an object that is not a recording texture, so callers can
// assert on the result directly.
const gpu::RecordingTexture* texture(const gpu::RecordedCommand* c) {
    return c ? dynamic_cast<const gpu::RecordingTexture*>(static_cast<const gpu::Texture*>(c->object)) : nullptr;
}

std::shared_ptr<const QByteArray> voxels(const std::vector<std::int16_t>& v) {
    // Two bytes per signed 16-bit voxel, in host byte order.
    return std::make_shared<const QByteArray>(reinterpret_cast<const char*>(v.data()), qsizetype(v.size() * 2));
}

// Sizes and buffer length are set separately, so a case can give a buffer that does not match w ×
// h × d, such as 999 voxels for 10 × 10 × 10.
QXData smallVolume(std::uint64_t w, std::uint64_t h, std::uint64_t d, std::size_t bufferVoxels) {
    QXData record;
    record.setWidth(w);
    record.setHeight(h);
    record.setDepth(d);
    record.setCellspaceX(1);
    record.setCellspaceY(1);
    // With spacing 1, 1, 2, a 20 × 10 × 5 volume measures 20 × 10 × 10.
    record.setCellspaceZ(2);
    std::vector<std::int16_t> v(bufferVoxels);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::int16_t>(i % 700);
    record.setData(voxels(v));
    return record;
}

// Four points 10 apart starting at first, rising from 0.5 to 0.8; for example, curve(200) has x
// 200, 210, 220, 230.
QList<QPointF> curve(double first) { return {{first, 0.5}, {first + 10, 0.6}, {first + 20, 0.7}, {first + 30, 0.8}}; }

}  // namespace

TEST(QXRenderer3DTest, AHandOverUploadsTheVolumeOnceAsFilterableSignedWords) {
    QXRenderer3DFixture f;
    EXPECT_TRUE(f.renderer.hasVolume());
    EXPECT_EQ(f.renderer.state().wl(), 1300);
    EXPECT_EQ(f.renderer.state().ww(), 1700);
    // Depth32Float on the view matches the depth attachment format of the pipeline checked in the
    // draw test.
    EXPECT_EQ(f.view.depthStencilPixelFormat(), gpu::PixelFormat::Depth32Float);
    f.frame();
    const gpu::RecordingTexture* volume = texture(find(volumeEncoder(f.last()), Kind::FragmentTexture, 0));
    ASSERT_NE(volume, nullptr);
    const gpu::TextureDescriptor& d = volume->descriptor();
    EXPECT_EQ(d.textureType, gpu::TextureType::Type3D);
    // Signed 16-bit normalised, which the sampler can filter linearly.
    EXPECT_EQ(d.pixelFormat, gpu::PixelFormat::R16Snorm);
    EXPECT_EQ(d.width, 512u);
    EXPECT_EQ(d.height, 512u);
    EXPECT_EQ(d.depth, 361u);
    EXPECT_EQ(volume->uploadCount(), 1);
    const QByteArray& sample = *f.sample.volume->data();
    // The texture's checksum equals the XXH64 of the sample's bytes, so the voxels went up
    // unconverted.
    EXPECT_EQ(volume->checksum(), XXH64(sample.constData(), static_cast<std::size_t>(sample.size()), 0));
    f.frame();
    EXPECT_EQ(volume->uploadCount(), 1) << "uploaded once, not per frame";
}

// A renderer maps no sample of its own: it draws nothing until a volume is handed over, and
// then only that volume.
TEST(QXRenderer3DTest, ANewRendererDrawsNothingUntilAVolumeIsHandedOver) {
    // false: no sample is handed over.
    QXRenderer3DFixture f(std::make_shared<gpu::RecordingDevice>(), false);
    EXPECT_FALSE(f.renderer.hasVolume());
    EXPECT_EQ(f.device->texturesMade(), 0) << "nothing uploaded at creation";
    f.frame();
    // No encoder of the first frame draws, whatever passes it holds.
    for (const gpu::RecordedEncoder& e : f.last().encoders)
        EXPECT_EQ(find(e, Kind::Draw), nullptr);
    // 1000 voxels fill 20 × 10 × 5 exactly, so the handover is taken.
    ASSERT_TRUE(f.renderer.updateVolumeDataWithQXData(smallVolume(20, 10, 5, 1000)));
    // Two frames, to show the upload happens once across frames.
    f.frame();
    f.frame();
    const gpu::RecordingTexture* volume = texture(find(volumeEncoder(f.last()), Kind::FragmentTexture, 0));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->descriptor().width, 20u);
    EXPECT_EQ(volume->uploadCount(), 1);
    // Every committed buffer, including those before the handover, is searched for a 512-wide
    // volume binding.
    for (const gpu::RecordedCommandBuffer& b : f.device->committed())
        for (const gpu::RecordedEncoder& e : b.encoders)
            if (const gpu::RecordingTexture* t = texture(find(e, Kind::FragmentTexture, 0))) {
                EXPECT_NE(t->descriptor().width, 512u) << "the sample was drawn";
            }
}

TEST(QXRenderer3DTest, OneDrawBindsTheTableWithTheFixedPipelineAndDepth) {
    QXRenderer3DFixture f;
    f.renderer.updateCLUT(curve(50), 0);
    f.renderer.updateCLUT(curve(200), 1);
    f.renderer.updateCLUT(curve(400), 2);
    // Forcing Full gives a refinement frame: cast, add to the mean, then show the mean.
    f.renderer.setQualityOverride(QXRenderer3D::Quality::Full);
    f.frame();
    const gpu::RecordedCommandBuffer& buffer = f.last();
    EXPECT_EQ(buffer.label, "MyCommand");
    EXPECT_TRUE(buffer.presented);
    ASSERT_EQ(buffer.encoders.size(), 3u) << "the first pass of the picture, its mean, the mean shown";
    const gpu::RecordedEncoder& e = buffer.encoders[0];
    EXPECT_EQ(e.label, "PassEncoder");
    ASSERT_TRUE(e.pass.colorTexture);
    EXPECT_EQ(e.pass.colorTexture->pixelFormat(), f.view.colorPixelFormat());
    EXPECT_EQ(e.pass.colorTexture->width(), 800u);
    EXPECT_EQ(e.pass.colorTexture->height(), 600u);

    // The cube's vertices go in at buffer index 0; 1152 bytes over the 36 vertices drawn is 32
    // bytes per vertex.
    const gpu::RecordedCommand* cube = find(e, Kind::VertexBuffer, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->offset, 0u);
    ASSERT_EQ(cube->bytes.size(), 1152);
    EXPECT_EQ(std::memcmp(cube->bytes.constData(), kVolumeCube.data(), 1152), 0);

    // Each vertex-bytes binding must equal the renderer's own state byte for byte.
    const VolumeViewingState& s = f.renderer.state();
    struct Bytes {
        int index;
        const void* expected;
        int length;
    };
    // Index 1 holds the 256-byte uniforms, index 2 the window as two 32-bit integers, and indices
    // 3 to 8 the x and y of three curve slots as four floats each.
    const Bytes table[] = {
        {1, &s.uniforms(), 256},
        {2, s.wlww().data(), 8},
        {3, s.clutSlots()[0].x.data(), 16},
        {4, s.clutSlots()[0].y.data(), 16},
        {5, s.clutSlots()[1].x.data(), 16},
        {6, s.clutSlots()[1].y.data(), 16},
        {7, s.clutSlots()[2].x.data(), 16},
        {8, s.clutSlots()[2].y.data(), 16},
    };
    for (const Bytes& b : table) {
        const gpu::RecordedCommand* c = find(e, Kind::VertexBytes, b.index);
        ASSERT_NE(c, nullptr) << "index " << b.index;
        ASSERT_EQ(c->bytes.size(), b.length) << "index " << b.index;
        EXPECT_EQ(std::memcmp(c->bytes.constData(), b.expected, b.length), 0) << "index " << b.index;
    }
    // curve(200) in slot 1 gives x 200 at its first point and 230 at its last.
    float slot1x[4];
    std::memcpy(slot1x, find(e, Kind::VertexBytes, 5)->bytes.constData(), 16);
    EXPECT_EQ(slot1x[0], 200);
    EXPECT_EQ(slot1x[3], 230);
    std::int32_t wlww[2];
    std::memcpy(wlww, find(e, Kind::VertexBytes, 2)->bytes.constData(), 8);
    EXPECT_EQ(wlww[0], 1300);
    EXPECT_EQ(wlww[1], 1700);

    // The ray march: extents in mm, a step of the finest spacing, 1 mm reference length.
    const gpu::RecordedCommand* march = find(e, Kind::VertexBytes, 9);
    ASSERT_NE(march, nullptr);
    ASSERT_EQ(march->bytes.size(), int(sizeof(VolumeRayParameters)));
    VolumeRayParameters p;
    std::memcpy(&p, march->bytes.constData(), sizeof p);
    EXPECT_NEAR(p.extentsAndStep.x, 301.98f, 0.01f);
    // 180.5 is 361 slices × 0.5, the same value as the step in w.
    EXPECT_NEAR(p.extentsAndStep.z, 180.5f, 0.01f);
    EXPECT_FLOAT_EQ(p.extentsAndStep.w, 0.5f);
    EXPECT_EQ(p.referenceLength, 1);
    EXPECT_EQ(p.skipEmptySpace, 1);
    EXPECT_EQ(p.refinementPass, 0);
    EXPECT_EQ(p.sampleOffset[0], 0) << "the first pass casts through the pixels' centres";
    EXPECT_EQ(p.sampleOffset[1], 0);

    const gpu::RecordedCommand* draw = find(e, Kind::Draw);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->primitive, gpu::PrimitiveType::Triangle);
    EXPECT_EQ(draw->vertexStart, 0);
    // 36 vertices are twelve triangles, two for each of the cube's six faces.
    EXPECT_EQ(draw->vertexCount, 36);
    const gpu::RecordedDrawState& state = draw->state;
    ASSERT_TRUE(state.pipeline);
    EXPECT_EQ(state.pipeline->label, "Simple Pipeline");
    EXPECT_EQ(state.pipeline->vertexFunction->name, "vertexShader3D");
    EXPECT_EQ(state.pipeline->fragmentFunction->name, "fragmentShader3D");
    const gpu::ColorAttachmentDescriptor& color = state.pipeline->colorAttachments[0];
    EXPECT_EQ(color.pixelFormat, f.view.colorPixelFormat());
    // Source alpha over one minus source alpha, for colour and alpha alike.
    EXPECT_TRUE(color.blendingEnabled);
    EXPECT_EQ(color.sourceRGBBlendFactor, gpu::BlendFactor::SourceAlpha);
    EXPECT_EQ(color.sourceAlphaBlendFactor, gpu::BlendFactor::SourceAlpha);
    EXPECT_EQ(color.destinationRGBBlendFactor, gpu::BlendFactor::OneMinusSourceAlpha);
    EXPECT_EQ(color.destinationAlphaBlendFactor, gpu::BlendFactor::OneMinusSourceAlpha);
    EXPECT_EQ(state.pipeline->depthAttachmentPixelFormat, gpu::PixelFormat::Depth32Float);
    ASSERT_TRUE(state.depthStencil);
    EXPECT_EQ(state.depthStencil->depthCompareFunction, gpu::CompareFunction::Less);
    EXPECT_TRUE(state.depthStencil->depthWriteEnabled);
    EXPECT_EQ(state.cullMode, gpu::CullMode::None) << "both faces of every triangle are rasterised";
    EXPECT_EQ(state.viewport, (gpu::Viewport{0, 0, 800, 600, 0, 1})) << "the whole drawable";
    // The volume is filtered linearly; the block map is read exactly.
    ASSERT_EQ(state.samplers.count(0), 1u);
    EXPECT_EQ(state.samplers.at(0).minFilter, gpu::SamplerMinMagFilter::Linear);
    EXPECT_EQ(state.samplers.at(0).magFilter, gpu::SamplerMinMagFilter::Linear);
    ASSERT_EQ(state.samplers.count(1), 1u);
    EXPECT_EQ(state.samplers.at(1).magFilter, gpu::SamplerMinMagFilter::Nearest);
    const gpu::RecordingTexture* map = texture(find(e, Kind::FragmentTexture, 1));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->descriptor().pixelFormat, gpu::PixelFormat::R16Sint);
    // One texel per block, rounded up so that a partial block at the edge still gets its own
    // texel.
    EXPECT_EQ(map->descriptor().width, (512 + VolumeBlockGrid::kBlockSize - 1) / VolumeBlockGrid::kBlockSize);
    EXPECT_EQ(map->descriptor().depth, (361 + VolumeBlockGrid::kBlockSize - 1) / VolumeBlockGrid::kBlockSize);
    // The shader gets the same block size the map was built with.
    EXPECT_EQ(p.blockSize, int(VolumeBlockGrid::kBlockSize));
}

TEST(QXRenderer3DTest, AFrameWithoutADrawableStillAppliesTheInput) {
    QXRenderer3DFixture f;
    kit::Event drag;
    drag.type = kit::Event::Type::LeftMouseDragged;
    drag.deltaX = 10;
    // A drag of 10 turns the view by -0.05 about y once a frame runs.
    f.view.dispatch(drag);
    const std::size_t before = f.device->committed().size();
    // With no drawable, the input is still applied and an empty buffer is committed but not
    // presented.
    f.view.drawFrame(nullptr);
    EXPECT_NEAR(f.renderer.state().yrot(), -0.05f, 1e-6f);
    ASSERT_EQ(f.device->committed().size(), before + 1) << "the empty command buffer is committed";
    EXPECT_TRUE(f.last().encoders.empty());
    EXPECT_FALSE(f.last().presented);
    // The second frame finds no pending drag, so the rotation holds.
    f.view.drawFrame(nullptr);
    EXPECT_NEAR(f.renderer.state().yrot(), -0.05f, 1e-6f) << "the movement acts once";
}

TEST(QXRenderer3DTest, FramesAreInteractiveWhileMovingThenTheFullQualityPasses) {
    QXRenderer3DFixture f;
    EXPECT_TRUE(f.renderer.updateInMTKView(f.view)) << "the first frame";
    kit::Event drag;
    drag.type = kit::Event::Type::LeftMouseDragged;
    drag.deltaX = 3;
    // The drag happens at t = 1.
    f.now = 1;
    f.view.dispatch(drag);
    f.frame();
    EXPECT_EQ(f.renderer.lastDrawnQuality(), QXRenderer3D::Quality::Interactive);
    const gpu::RecordedCommandBuffer& moving = f.last();
    ASSERT_EQ(moving.encoders.size(), 2u) << "the reduced picture, then its scaling up";
    const gpu::RecordedEncoder& reduced = moving.encoders[0];
    ASSERT_TRUE(reduced.pass.colorTexture);
    // Half the 800 × 600 drawable in each direction.
    EXPECT_EQ(reduced.pass.colorTexture->width(), 400u);
    EXPECT_EQ(reduced.pass.colorTexture->height(), 300u);
    VolumeRayParameters p;
    std::memcpy(&p, find(reduced, Kind::VertexBytes, 9)->bytes.constData(), sizeof p);
    // Interactive frames march with the step multiplied by interactiveStepFactor.
    EXPECT_FLOAT_EQ(p.extentsAndStep.w, 0.5f * f.renderer.options().interactiveStepFactor);
    const gpu::RecordedCommand* scaleUp = find(moving.encoders[1], Kind::Draw);
    ASSERT_NE(scaleUp, nullptr);
    EXPECT_EQ(scaleUp->state.pipeline->fragmentFunction->name, "fragmentShaderScaleUp");
    EXPECT_EQ(scaleUp->state.samplers.at(0).magFilter, gpu::SamplerMinMagFilter::Linear);
    // The scale-up reads the very texture the reduced pass drew into.
    EXPECT_EQ(texture(find(moving.encoders[1], Kind::FragmentTexture, 0)), reduced.pass.colorTexture.get());

    f.now = 1.1;
    EXPECT_FALSE(f.renderer.updateInMTKView(f.view)) << "a pause is not rest";
    // From 0.25 s after the drag, each call, 16 ms apart, yields one refinement pass at Full
    // quality.
    for (int pass = 0; pass < QXRenderer3D::kRefinementPasses; ++pass) {
        f.now = 1.25 + 0.016 * pass;
        EXPECT_TRUE(f.renderer.updateInMTKView(f.view)) << "rest: the passes of one full-quality picture";
        EXPECT_EQ(f.renderer.frameQuality(), QXRenderer3D::Quality::Full);
    }
    // Once every pass is in, a later call has nothing new to draw.
    f.now = 3;
    EXPECT_FALSE(f.renderer.updateInMTKView(f.view)) << "at rest nothing new";
    // A curve from the editor counts as movement.
    f.renderer.updateCLUT(curve(100), 0);
    EXPECT_TRUE(f.renderer.updateInMTKView(f.view));
    EXPECT_EQ(f.renderer.frameQuality(), QXRenderer3D::Quality::Interactive);
}

// The passes of one full-quality picture: each casts through another point of the pixels
// and enters the mean with weight 1/n; once all are in, a redraw only shows the mean; a
// change starts the picture again.
TEST(QXRenderer3DTest, AtRestThePassesOfOnePictureAreAveraged) {
    QXRenderer3DFixture f;
    f.renderer.setQualityOverride(QXRenderer3D::Quality::Full);
    // The first fragment bytes carry the float weight that the draw uses.
    const auto weight = [](const gpu::RecordedEncoder& e) {
        float w = 0;
        std::memcpy(&w, find(e, Kind::FragmentBytes, 0)->bytes.constData(), sizeof w);
        return w;
    };
    const gpu::Texture* mean = nullptr;
    std::set<std::pair<float, float>> offsets;
    // Pass k adds its picture with weight w = 1/(k+1) as source alpha, so the blend gives mean·(1
    // − w) + new·w. At k = 2 that is 2/3 of the mean of two plus 1/3 of the third, which is the
    // mean of three.
    for (int pass = 0; pass < QXRenderer3D::kRefinementPasses; ++pass) {
        f.frame();
        const gpu::RecordedCommandBuffer& b = f.last();
        ASSERT_EQ(b.encoders.size(), 3u) << "pass " << pass;
        VolumeRayParameters p;
        std::memcpy(&p, find(b.encoders[0], Kind::VertexBytes, 9)->bytes.constData(), sizeof p);
        EXPECT_EQ(p.refinementPass, pass);
        // Within three quarters of a pixel of the centre (clip space is 2 / 800 a pixel wide).
        EXPECT_LE(std::abs(p.sampleOffset[0]) * 400, 0.75f) << "pass " << pass;
        EXPECT_LE(std::abs(p.sampleOffset[1]) * 300, 0.75f) << "pass " << pass;
        // Each pass must cast through an offset no earlier pass used.
        EXPECT_TRUE(offsets.insert({p.sampleOffset[0], p.sampleOffset[1]}).second) << "pass " << pass << " repeats";

        const gpu::RecordedEncoder& add = b.encoders[1];
        ASSERT_TRUE(add.pass.colorTexture);
        EXPECT_EQ(add.pass.colorTexture->pixelFormat(), gpu::PixelFormat::RGBA16Float);
        // Load keeps the mean built so far in the RGBA16Float target.
        EXPECT_EQ(add.pass.colorLoadAction, gpu::LoadAction::Load);
        EXPECT_EQ(texture(find(add, Kind::FragmentTexture, 0)), b.encoders[0].pass.colorTexture.get());
        EXPECT_FLOAT_EQ(weight(add), 1.0f / float(pass + 1)) << "pass " << pass;
        const gpu::RecordedDrawState& blend = find(add, Kind::Draw)->state;
        EXPECT_TRUE(blend.pipeline->colorAttachments[0].blendingEnabled);
        EXPECT_EQ(blend.pipeline->colorAttachments[0].sourceRGBBlendFactor, gpu::BlendFactor::SourceAlpha);
        EXPECT_EQ(blend.pipeline->colorAttachments[0].destinationRGBBlendFactor, gpu::BlendFactor::OneMinusSourceAlpha);
        mean = add.pass.colorTexture.get();

        const gpu::RecordedEncoder& show = b.encoders[2];
        // A null colour texture in the record marks the view's drawable as the target.
        EXPECT_FALSE(show.pass.colorTexture) << "the view's own drawable";
        EXPECT_EQ(texture(find(show, Kind::FragmentTexture, 0)), mean);
        EXPECT_FLOAT_EQ(weight(show), 1.0f);
        EXPECT_EQ(f.renderer.refinementPasses(), pass + 1);
    }
    f.frame();
    // The frame after the last pass only shows the mean again.
    ASSERT_EQ(f.last().encoders.size(), 1u) << "all passes in: the mean is shown again, nothing is cast";
    EXPECT_EQ(texture(find(f.last().encoders[0], Kind::FragmentTexture, 0)), mean);

    // Any change to the viewing state restarts the mean at weight 1.
    f.renderer.state().setYrot(0.1f);
    f.frame();
    ASSERT_EQ(f.last().encoders.size(), 3u) << "a new picture";
    EXPECT_FLOAT_EQ(weight(f.last().encoders[1]), 1.0f);
    EXPECT_EQ(f.renderer.refinementPasses(), 1);
}

TEST(QXRenderer3DTest, AHandOverResetsTheViewAndKeepsTheCurves) {
    QXRenderer3DFixture f;
    f.renderer.updateCLUT(curve(50), 1);
    // A right drag and the setters below move the view away from its defaults before the handover.
    f.view.dispatch([] {
        kit::Event e;
        e.type = kit::Event::Type::RightMouseDragged;
        e.deltaX = 7;
        return e;
    }());
    f.frame();
    VolumeViewingState& s = f.renderer.state();
    s.setZoom(1.5f);
    s.setXrot(0.4f);
    s.setZrot(1);
    s.setXcept(0.3f);
    s.setYceptBtm(0.2f);
    s.setClutmode(1);

    // An accepted handover emits no refusal.
    QSignalSpy refused(&f.renderer, &QXRenderer3D::volumeRefused);
    ASSERT_TRUE(f.renderer.updateVolumeDataWithQXData(smallVolume(20, 10, 5, 1000)));
    EXPECT_EQ(refused.count(), 0);
    EXPECT_TRUE(f.renderer.volumeError().isEmpty());
    // Zoom, rotations, intercepts and clut mode go back to their defaults.
    EXPECT_EQ(s.zoom(), 0);
    EXPECT_EQ(s.xrot(), 0);
    EXPECT_EQ(s.zrot(), 0);
    EXPECT_EQ(s.xcept(), 1);
    EXPECT_EQ(s.yceptBtm(), 0);
    EXPECT_EQ(s.clutmode(), 0);
    // The window and the curve in slot 1 survive the handover.
    EXPECT_EQ(s.wl(), 1300);
    EXPECT_EQ(s.ww(), 1700);
    EXPECT_EQ(s.clutSlots()[1].x[0], 50);
    f.frame();
    const gpu::RecordingTexture* volume = texture(find(volumeEncoder(f.last()), Kind::FragmentTexture, 0));
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->descriptor().width, 20u);
    EXPECT_EQ(volume->descriptor().depth, 5u);
    // 1000 voxels at two bytes each.
    EXPECT_EQ(volume->contents().size(), 2000);
    // The physical sizes are 20, 10 and 5 × 2 = 10; the expected 0.5 is 10 over the widest side,
    // 20.
    EXPECT_NEAR(s.scale().z, 0.5f, 1e-6f);
}

TEST(QXRenderer3DTest, AVolumeThatCannotBeShownIsRefusedAndTheOldOneStays) {
    struct Case {
        const char* name;
        QXData record;
        const char* reason;
    };
    // Only the z spacing is zero, so the sizes and buffer agree but the volume has no physical
    // size.
    QXData zeroSpacing = smallVolume(4, 4, 4, 64);
    zeroSpacing.setCellspaceZ(0);
    // Each case names its problem and gives a piece of the expected error text.
    const Case cases[] = {
        {"wider than the 3D texture limit", smallVolume(4096, 1, 1, 4096), "limit of 2048"},
        {"a buffer shorter than its sizes", smallVolume(10, 10, 10, 999), "does not hold"},
        {"no voxels", smallVolume(0, 0, 0, 0), "does not hold"},
        {"no physical size", zeroSpacing, "not a positive size"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so each refusal is checked against the sample's view and
        // texture.
        QXRenderer3DFixture f;
        // A rotation away from default, which an accepted handover would reset.
        f.renderer.state().setYrot(0.5f);
        f.frame();
        // The volume texture bound before the refusal, which must still be bound after it.
        const void* before = find(volumeEncoder(f.last()), Kind::FragmentTexture, 0)->object;
        QSignalSpy refused(&f.renderer, &QXRenderer3D::volumeRefused);
        EXPECT_FALSE(f.renderer.updateVolumeDataWithQXData(c.record)) << c.name;
        EXPECT_EQ(refused.count(), 1) << c.name;
        EXPECT_TRUE(f.renderer.volumeError().contains(QLatin1String(c.reason))) << c.name << ": "
                                                                                 << f.renderer.volumeError().toStdString();
        EXPECT_EQ(f.renderer.state().yrot(), 0.5f) << c.name << ": the view stays as it was";
        f.frame();
        EXPECT_EQ(find(volumeEncoder(f.last()), Kind::FragmentTexture, 0)->object, before) << c.name;
    }
}

namespace {
// A device on which no pipeline builds, as with a driver that rejects the shaders.
class FailingPipelineDevice : public gpu::RecordingDevice {
public:
    // Writes the error text when an out pointer is given, and always returns no pipeline.
    std::shared_ptr<gpu::RenderPipelineState> newRenderPipelineState(const gpu::RenderPipelineDescriptor&,
                                                                     QString* error) override {
        if (error)
            *error = QStringLiteral("refused");
        return nullptr;
    }
};
}  // namespace

TEST(QXRenderer3DTest, NoPipelineOrNoSizeDrawsNothing) {
    QXRenderer3DFixture broken(std::make_shared<FailingPipelineDevice>());
    broken.frame();
    // Both the default quality and Full are tried without a pipeline.
    broken.renderer.setQualityOverride(QXRenderer3D::Quality::Full);
    broken.frame();
    for (const gpu::RecordedEncoder& e : broken.last().encoders)
        EXPECT_EQ(find(e, Kind::Draw), nullptr);

    QXRenderer3DFixture empty;
    // A zero-sized view leaves a zero viewport, and neither quality may draw into it.
    empty.view.resize(0, 0);
    empty.frame();
    empty.renderer.setQualityOverride(QXRenderer3D::Quality::Interactive);
    empty.frame();
    EXPECT_EQ(empty.renderer.state().viewportSize()[0], 0u);
    for (const gpu::RecordedEncoder& e : empty.last().encoders)
        EXPECT_EQ(find(e, Kind::Draw), nullptr);
}
