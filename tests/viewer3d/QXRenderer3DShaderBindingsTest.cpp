// The volume renderer's draws against its shaders as OpenGL links them, for each kind of
// frame and so each pipeline (ray casting, scaling a picture up, adding a pass to the mean):
// every block and texture the shaders read is bound, long enough and of the kind its
// sampler reads, and nothing is bound that no shader reads.
#include "tests/support/PipelineBindings.h"

#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

// A small volume instead of the sample: the bindings do not depend on its size.
QXData smallVolume() {
    QXData record;
    record.setWidth(16);
    record.setHeight(16);
    record.setDepth(16);
    record.setCellspaceX(1);
    record.setCellspaceY(1);
    record.setCellspaceZ(1);
    std::vector<std::int16_t> voxels(16 * 16 * 16);
    for (std::size_t i = 0; i < voxels.size(); ++i)
        voxels[i] = static_cast<std::int16_t>(i % 700);
    record.setData(std::make_shared<const QByteArray>(reinterpret_cast<const char*>(voxels.data()),
                                                      static_cast<qsizetype>(voxels.size() * 2)));
    return record;
}

}  // namespace

TEST(QXRenderer3DShaderBindingsTest, EveryDrawBindsWhatItsPipelinesShadersReadAndNothingElse) {
    using Quality = QXRenderer3D::Quality;
    struct Case {
        const char* name;
        std::function<void(QXRenderer3D&)> prepare;
        std::set<std::string> pipelines;
    };
    const Case cases[] = {
        {"a full-quality pass added to the mean and shown",
         [](QXRenderer3D& r) { r.setQualityOverride(Quality::Full); },
         {"Simple Pipeline", "Accumulate Pipeline", "Scale Up Pipeline"}},
        {"an interactive frame scaled up", [](QXRenderer3D& r) { r.setQualityOverride(Quality::Interactive); },
         {"Simple Pipeline", "Scale Up Pipeline"}},
        {"an interactive frame at full resolution, drawn directly",
         [](QXRenderer3D& r) {
             QXRenderer3D::Options options;
             options.interactiveResolution = 1;
             r.setOptions(options);
             r.setQualityOverride(Quality::Interactive);
         },
         {"Simple Pipeline"}},
        {"rays without skipping empty space",
         [](QXRenderer3D& r) {
             QXRenderer3D::Options options;
             options.emptySpaceSkipping = false;
             r.setOptions(options);
             r.setQualityOverride(Quality::Full);
         },
         {"Simple Pipeline", "Accumulate Pipeline", "Scale Up Pipeline"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto device = std::make_shared<gpu::RecordingDevice>();
        QXMTKView3D view(nullptr, device);
        QXRenderer3D renderer(view, [] { return 0.0; });
        view.setPaused(true);
        view.resize(800, 600);
        view.setDelegate(&renderer);
        ASSERT_TRUE(renderer.updateVolumeDataWithQXData(smallVolume()));
        c.prepare(renderer);
        gpu::RenderPassDescriptor pass;
        pass.size = QSize(800, 600);
        pass.hasDepth = true;
        view.drawFrame(&pass);
        view.setDelegate(nullptr);

        const auto faults = recordedBindingFaults(*device, *gpu::Device::systemDefault());
        std::set<std::string> drawn;
        for (const auto& [label, found] : faults) {
            drawn.insert(label.toStdString());
            EXPECT_EQ(found.join('\n').toStdString(), "") << label.toStdString();
        }
        EXPECT_EQ(drawn, c.pipelines);
    }
}
