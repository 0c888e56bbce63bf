// The three planes on the 512 x 512 x 361 sample in a 1200 x 800 window (the slice view
// 800 x 800, two planes of 398 x 399 beside it): one move of the crosshair, redrawing all
// three (sampled linearly and nearest), beside the slice view alone at the window's size;
// and a 20 mm maximum-intensity slab in the three planes: drawn again at rest, moved a
// slice (folded on the CPU, uploaded, drawn), the fold alone, and the floor of reading the
// slab's voxels once. Every GPU figure includes reading
// the pixels back, so that the software renderer has finished the frame.
// Run under an X server: xvfb-run -a build/bin/planes_bench
#include "kit/gpu/GLDevice.h"
#include "kit/gpu/VolumeTexture.h"
#include "loading/SampleVolume.h"
#include "viewer2d/PlaneRenderer.h"
#include "viewer2d/PlaneReslice.h"
#include "viewer2d/QXMTKView2D.h"
#include "viewer2d/QXRenderer2D.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

namespace {

const VolumeLoad& sample() {
    static const VolumeLoad load = loadSampleVolume();
    return load;
}

std::array<std::uint64_t, 3> sizes(const QXData& v) { return {v.width(), v.height(), v.depth()}; }

// One plane's view and renderer over the shared texture.
struct PlaneViewInBench {
    QXMTKView2D view{nullptr, gpu::Device::systemDefault()};
    PlaneRenderer renderer{view};
    PlaneViewInBench(QSize size, const std::shared_ptr<gpu::Texture>& texture, PlaneKind kind) {
        view.setPaused(true);
        view.resize(size);
        view.setDelegate(&renderer);
        const QXData& v = *sample().volume;
        renderer.setVolume(texture, SlicePlane(kind, sizes(v), sample().geometry), v);
        renderer.setWindow(50, 350);
    }
    ~PlaneViewInBench() { view.setDelegate(nullptr); }
    void draw() { benchmark::DoNotOptimize(view.drawFrameOffscreen().constBits()); }
};

std::shared_ptr<gpu::Texture> volumeTexture() {
    const QXData& v = *sample().volume;
    QString failure;
    return gpu::newVolumeTexture(*gpu::Device::systemDefault(),
                                 reinterpret_cast<const std::int16_t*>(v.data()->constData()), sizes(v), &failure);
}

// The slice view at `size`, its slice moved each time as the crosshair moves it.
struct SliceViewInBench {
    QXMTKView2D view{nullptr, gpu::Device::systemDefault()};
    QXRenderer2D renderer{view};
    explicit SliceViewInBench(QSize size) {
        view.setPaused(true);
        view.resize(size);
        view.setDelegate(&renderer);
        renderer.setVolume(*sample().volume);
    }
    ~SliceViewInBench() { view.setDelegate(nullptr); }
    void drawSlice(int z) {
        renderer.setSelectedZ(z);
        benchmark::DoNotOptimize(view.drawFrameOffscreen().constBits());
    }
};

void CrosshairMove(benchmark::State& state, PlaneSampling sampling) {
    const std::shared_ptr<gpu::Texture> texture = volumeTexture();
    SliceViewInBench slice({800, 800});
    PlaneViewInBench coronal({398, 399}, texture, PlaneKind::Coronal);
    PlaneViewInBench sagittal({398, 399}, texture, PlaneKind::Sagittal);
    coronal.renderer.setSampling(sampling);
    sagittal.renderer.setSampling(sampling);
    int step = 0;
    for (auto _ : state) {
        // A diagonal drag: every plane's slice changes.
        ++step;
        slice.drawSlice(step % 361);
        coronal.renderer.setSlice(step % 512);
        coronal.draw();
        sagittal.renderer.setSlice((step * 3) % 512);
        sagittal.draw();
    }
}
BENCHMARK_CAPTURE(CrosshairMove, Linear, PlaneSampling::Linear)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CrosshairMove, Nearest, PlaneSampling::Nearest)->Unit(benchmark::kMillisecond);

// Today's single slice view at the window's size, for comparison.
void SingleSliceView(benchmark::State& state) {
    SliceViewInBench slice({1200, 800});
    int z = 0;
    for (auto _ : state)
        slice.drawSlice(++z % 361);
}
BENCHMARK(SingleSliceView)->Unit(benchmark::kMillisecond);

constexpr PlaneSlab kMip20{20, SlabMode::Maximum};

// The three planes with a 20 mm MIP slab: drawn again at rest (the folded slab kept), and
// moved by one slice each (folded on the CPU, uploaded and drawn).
void SlabMip20(benchmark::State& state, bool moveSlice) {
    const std::shared_ptr<gpu::Texture> texture = volumeTexture();
    PlaneViewInBench axial({800, 800}, texture, PlaneKind::Axial);
    PlaneViewInBench coronal({398, 399}, texture, PlaneKind::Coronal);
    PlaneViewInBench sagittal({398, 399}, texture, PlaneKind::Sagittal);
    for (PlaneViewInBench* p : {&axial, &coronal, &sagittal})
        p->renderer.setSlab(kMip20);
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (PlaneViewInBench* p : {&axial, &coronal, &sagittal}) {
            if (moveSlice)
                p->renderer.setSlice(100 + step % 100);
            p->draw();
        }
    }
}
BENCHMARK_CAPTURE(SlabMip20, Redraw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SlabMip20, NewSlice, true)->Unit(benchmark::kMillisecond);

void SlabMip20_CPU(benchmark::State& state) {
    const QXData& v = *sample().volume;
    for (auto _ : state)
        for (const PlaneKind kind : {PlaneKind::Axial, PlaneKind::Coronal, PlaneKind::Sagittal}) {
            const SlicePlane plane(kind, sizes(v), sample().geometry);
            benchmark::DoNotOptimize(resliceImage(v, plane, static_cast<int>(plane.slices() / 2), kMip20).data());
        }
}
BENCHMARK(SlabMip20_CPU)->Unit(benchmark::kMillisecond);

// The floor: each plane's slab voxels summed once, in the buffer's order.
void SlabMip20_ReadFloor(benchmark::State& state) {
    const QXData& v = *sample().volume;
    const auto* voxels = reinterpret_cast<const std::int16_t*>(v.data()->constData());
    const std::int64_t w = static_cast<std::int64_t>(v.width()), h = static_cast<std::int64_t>(v.height()),
                       d = static_cast<std::int64_t>(v.depth());
    const std::array<double, 3> spacing{v.cellspaceX(), v.cellspaceY(), v.cellspaceZ()};
    for (auto _ : state) {
        std::int64_t sum = 0;
        // Axial: whole slices; coronal: rows of every slice; sagittal: columns of every row.
        const std::int64_t za = slabReach(kMip20, spacing[2]), ya = slabReach(kMip20, spacing[1]),
                           xa = slabReach(kMip20, spacing[0]);
        for (std::int64_t z = d / 2 - za; z <= d / 2 + za; ++z)
            for (std::int64_t i = 0; i < w * h; ++i)
                sum += voxels[z * w * h + i];
        for (std::int64_t z = 0; z < d; ++z)
            for (std::int64_t y = h / 2 - ya; y <= h / 2 + ya; ++y)
                for (std::int64_t x = 0; x < w; ++x)
                    sum += voxels[(z * h + y) * w + x];
        for (std::int64_t z = 0; z < d; ++z)
            for (std::int64_t y = 0; y < h; ++y)
                for (std::int64_t x = w / 2 - xa; x <= w / 2 + xa; ++x)
                    sum += voxels[(z * h + y) * w + x];
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(SlabMip20_ReadFloor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    gpu::prepareOpenGL();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
