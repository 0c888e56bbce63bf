// Slice display: starting on the sample volume (mapping against reading the file), the
// time to the first drawn frame, and the CPU time of one frame of the slice renderer.
// Run under an X server: xvfb-run -a build/bin/slice_display_bench
#include "kit/gpu/GLDevice.h"
#include "kit/gpu/RecordingDevice.h"
#include "viewer2d/QXMTKView2D.h"
#include "loading/SampleVolume.h"
#include "viewer2d/QXRenderer2D.h"

#include <QApplication>
#include <QFile>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// What the first frame needs of the sample: the record and the bytes of slice 0.
void SampleStart_Map(benchmark::State& state) {
    for (auto _ : state) {
        const auto record = QXData::initWithBundle();
        std::int64_t sum = 0;
        const auto* v = reinterpret_cast<const std::int16_t*>(record->data()->constData());
        for (int i = 0; i < 512 * 512; ++i)
            sum += v[i];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(SampleStart_Map)->Unit(benchmark::kMillisecond);

void SampleStart_Read(benchmark::State& state) {
    for (auto _ : state) {
        QFile file(QStringLiteral(QX_SAMPLE_VOLUME));
        file.open(QIODevice::ReadOnly);
        const auto data = std::make_shared<const QByteArray>(file.readAll());
        benchmark::DoNotOptimize(data->constData()[0]);
    }
}
BENCHMARK(SampleStart_Read)->Unit(benchmark::kMillisecond);

// From nothing to the pixels of the first frame: record, renderer (pipeline, texture) and
// one drawn frame, read back.
void TimeToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        QXMTKView2D view(nullptr, gpu::Device::systemDefault());
        view.setPaused(true);
        view.resize(800, 600);
        QXRenderer2D renderer(view);
        renderer.setVolume(*loadSampleVolume().volume);
        view.setDelegate(&renderer);
        const QImage image = view.drawFrameOffscreen();
        benchmark::DoNotOptimize(image.constBits());
        view.setDelegate(nullptr);
    }
}
BENCHMARK(TimeToFirstFrame)->Unit(benchmark::kMillisecond);

// The CPU side of one frame: state updates, slice upload and encoding.
template <bool kOpenGL>
void FrameCpu(benchmark::State& state) {
    std::shared_ptr<gpu::Device> device =
        kOpenGL ? gpu::Device::systemDefault() : std::static_pointer_cast<gpu::Device>(std::make_shared<gpu::RecordingDevice>());
    QXMTKView2D view(nullptr, device);
    view.setPaused(true);
    view.resize(800, 600);
    QXRenderer2D renderer(view);
    renderer.setVolume(*loadSampleVolume().volume);
    view.setDelegate(&renderer);
    gpu::RenderPassDescriptor pass;
    pass.size = QSize(800, 600);
    int z = 0;
    if (kOpenGL) {
        auto gl = std::static_pointer_cast<gpu::GLDevice>(device);
        gl->renderToImage(pass, [&](const gpu::RenderPassDescriptor& p) {
            for (auto _ : state) {
                renderer.setSelectedZ(z++ % 361);
                view.drawFrame(&p);
            }
        });
    } else {
        for (auto _ : state) {
            renderer.setSelectedZ(z++ % 361);
            view.drawFrame(nullptr);
        }
    }
    view.setDelegate(nullptr);
}
BENCHMARK_TEMPLATE(FrameCpu, false)->Name("FrameCpu_StateOnly")->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(FrameCpu, true)->Name("FrameCpu_OpenGL")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    gpu::prepareOpenGL();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
