// The slice renderer's draws against its shaders as OpenGL links them: every block and
// texture the shaders read is bound, long enough and of the kind its sampler reads, and
// nothing is bound that no shader reads.
#include "tests/support/PipelineBindings.h"

#include "RecordingRenderer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A 4 x 2 x 2 volume of `bytesPerVoxel` bytes a voxel.
QXData smallVolume(int bytesPerVoxel) {
    QXData v;
    v.setWidth(4);
    v.setHeight(2);
    v.setDepth(2);
    v.setCellspaceX(1);
    v.setCellspaceY(1);
    v.setCellspaceZ(1);
    v.setData(std::make_shared<const QByteArray>(4 * 2 * 2 * bytesPerVoxel, '\x01'));
    return v;
}

}  // namespace

TEST(QXRenderer2DShaderBindingsTest, EveryDrawBindsWhatTheSliceShadersReadAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void(QXRenderer2D&)> prepare;
    };
    const Case cases[] = {
        {"a grey slice of the sample", [](QXRenderer2D&) {}},
        {"a colour slice (two integer channels a texel)",
         [](QXRenderer2D& r) {
             r.setVolume(smallVolume(4));
             r.setPhotointerpret(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingRenderer f;
        c.prepare(f.renderer);
        f.frame();
        const auto faults = recordedBindingFaults(*f.device, *gpu::Device::systemDefault());
        ASSERT_EQ(faults.size(), 1u) << "one pipeline draws";
        EXPECT_EQ(faults.begin()->first.toStdString(), "Simple Pipeline");
        EXPECT_EQ(faults.begin()->second.join('\n').toStdString(), "");
    }
}
