// Frames of the 3D view of the sample at 800 x 600: full and interactive quality, and what
// empty-space skipping, early ray termination and the reduced resolution each buy. Each
// run draws 30 frames turning 2 degrees about the vertical axis, with the hand-over
// window and the editor's three preset curves, and reads every frame back (so the GPU has
// finished it). Counters: frames per second, and the pixels that the volume's box and the
// volume itself cover, and the processor time per frame of the whole process (the
// software renderer's threads included), which a busy machine does not inflate as it does
// the wall-clock time. Then the same lit (shading), as a maximum intensity projection, and
// with the bone preset (its own opacity curve, lit).
// bench/volume_rendering.sh runs it beside VTK's ray caster.
// Run under an X server: xvfb-run -a build/bin/volume_rendering_bench
#include "clut/CLUTOpacityModel.h"
#include "clut/CurveFile.h"
#include "clut/CurveLibrary.h"
#include "kit/gpu/GLDevice.h"
#include "loading/SampleVolume.h"
#include "viewer3d/ApplyCurveFile.h"
#include "viewer3d/QXMTKView3D.h"
#include "viewer3d/QXRenderer3D.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <memory>
#include <numbers>

namespace {

using Quality = QXRenderer3D::Quality;
constexpr int kFrames = 30;
constexpr float kTurn = 2 * std::numbers::pi_v<float> / 180;

class Scene {
public:
    Scene() : view_(nullptr, gpu::Device::systemDefault()), renderer_(view_) {
        view_.setPaused(true);
        view_.resize(800, 600);
        view_.setDelegate(&renderer_);
        renderer_.updateVolumeDataWithQXData(*loadSampleVolume().volume);
        editor_.setDelegate(&renderer_);
        editor_.newCurveR();
        editor_.newCurveG();
        editor_.newCurveB();
        editor_.setInitialCLUTtoVRView();
    }
    ~Scene() { view_.setDelegate(nullptr); }

    QXRenderer3D& renderer() { return renderer_; }
    CLUTOpacityModel& editor() { return editor_; }
    QImage frame() {
        view_.drawFrame(nullptr);
        return view_.drawFrameOffscreen();
    }

private:
    QXMTKView3D view_;
    QXRenderer3D renderer_;
    CLUTOpacityModel editor_;
};

Scene& scene() {
    static Scene s;
    return s;
}

// Processor seconds of every thread of the process so far.
double processSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

int litPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
}

// The pixels of the volume's box: every stored value shown, in greyscale above -32768.
int boxPixels(Scene& s) {
    VolumeViewingState& state = s.renderer().state();
    const std::int64_t wl = state.wl(), ww = state.ww();
    state.setClutmode(1);
    state.setWl(-32768);
    state.setWw(0);
    const int n = litPixels(s.frame());
    state.setClutmode(0);
    state.setWl(wl);
    state.setWw(ww);
    return n;
}

// How the samples make the picture: compositing flat or lit, or a projection; or a preset.
struct Look {
    bool shade = false;
    VolumeViewingState::BlendMode blend = VolumeViewingState::BlendMode::Composite;
    const char* preset = nullptr;  // its command-line name
};

void Turn(benchmark::State& state, Quality quality, QXRenderer3D::Options options, Look look = {}) {
    Scene& s = scene();
    QXRenderer3D& renderer = s.renderer();
    renderer.setOptions(options);
    renderer.setQualityOverride(quality);
    renderer.state().setYrot(0);
    renderer.state().setShading(look.shade);
    renderer.state().setBlendMode(look.blend);
    if (look.preset)
        applyCurveFile(std::get<CurveFile>(CurveFile::read(CurveLibrary::presetPath(QString::fromLatin1(look.preset)))),
                       s.editor(), renderer.state());
    const int box = boxPixels(s);
    const int volume = litPixels(s.frame());
    const double start = processSeconds();
    for (auto _ : state) {
        renderer.state().setYrot(renderer.state().yrot() + kTurn);
        const QImage image = s.frame();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cpu_ms_per_frame"] = 1000 * (processSeconds() - start) / double(state.iterations());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["box_px"] = box;
    state.counters["volume_px"] = volume;
    renderer.setOptions({});
    if (look.preset)
        s.editor().undo();
    renderer.state().setShading(false);
    renderer.state().setBlendMode(VolumeViewingState::BlendMode::Composite);
}

QXRenderer3D::Options without(bool QXRenderer3D::Options::*part) {
    QXRenderer3D::Options o;
    o.*part = false;
    return o;
}

QXRenderer3D::Options fullResolution() {
    QXRenderer3D::Options o;
    o.interactiveResolution = 1;
    return o;
}

}  // namespace

BENCHMARK_CAPTURE(Turn, Full, Quality::Full, QXRenderer3D::Options{})->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, FullWithoutSkipping, Quality::Full, without(&QXRenderer3D::Options::emptySpaceSkipping))
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, FullWithoutEarlyTermination, Quality::Full, without(&QXRenderer3D::Options::earlyTermination))
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, Interactive, Quality::Interactive, QXRenderer3D::Options{})
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, InteractiveAtFullResolution, Quality::Interactive, fullResolution())
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_CAPTURE(Turn, FullShaded, Quality::Full, QXRenderer3D::Options{}, Look{true})
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, InteractiveShaded, Quality::Interactive, QXRenderer3D::Options{}, Look{true})
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, FullMaximum, Quality::Full, QXRenderer3D::Options{},
                  Look{false, VolumeViewingState::BlendMode::Maximum})
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, InteractiveMaximum, Quality::Interactive, QXRenderer3D::Options{},
                  Look{false, VolumeViewingState::BlendMode::Maximum})
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, FullBone, Quality::Full, QXRenderer3D::Options{},
                  Look{false, VolumeViewingState::BlendMode::Composite, "bone"})
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Turn, InteractiveBone, Quality::Interactive, QXRenderer3D::Options{},
                  Look{false, VolumeViewingState::BlendMode::Composite, "bone"})
    ->Iterations(kFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    gpu::prepareOpenGL();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
