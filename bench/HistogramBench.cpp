// The volume hand-over of the transfer-function editor on the 512 x 512 x 361 sample: the
// editor's own (one pass into 65,536 value counters, every refinement pass derived from
// them) side by side with the float reference (a float copy of the volume, scanned once per
// pass). Both end with the same axis and bins; see VoxelValueCountsTest.

#include "clut/CLUTHistogram.h"
#include "clut/CLUTOpacityModel.h"
#include "clut/FloatHistogramReference.h"
#include "loading/QXData.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <numeric>

namespace {

const QXData& sample() {
    static const std::shared_ptr<QXData> data =
        QXData::initWithBundle(kit::Bundle({QFileInfo(QStringLiteral(QX_SAMPLE_VOLUME)).path()}));
    return *data;
}

// Reads every byte of the mapped sample, so that neither method pays its first page faults.
bool warmSample() {
    const QXData& data = sample();
    if (!data.hasVolume())
        return false;
    const QByteArray& bytes = *data.data();
    benchmark::DoNotOptimize(std::accumulate(bytes.cbegin(), bytes.cend(), 0));
    return true;
}

// Both report how many times the volume's values were binned, and the final axis.
CLUTHistogram handOverWithCounters() {
    CLUTOpacityModel model;
    model.updateVolumeDataWithQXData(sample());
    return model.histogram();
}

CLUTHistogram handOverWithFloatReference() {
    auto floats = FloatHistogramReference::convert(sample());
    CLUTHistogram histogram;
    histogram.setVolume(std::make_shared<const FloatHistogramReference>(std::move(*floats)));
    return histogram;
}

void run(benchmark::State& state, CLUTHistogram (*handOver)()) {
    CLUTHistogram last;
    for (auto _ : state) {
        last = handOver();
        benchmark::DoNotOptimize(last.histogram().data());
    }
    state.counters["passes"] = last.protectionAgainstReentry();
    state.counters["HUmax"] = last.HUmax();
    state.counters["bins"] = last.histogramSize();
}

void BM_HandOverCounters(benchmark::State& state) {
    run(state, handOverWithCounters);
}

void BM_HandOverFloatReference(benchmark::State& state) {
    run(state, handOverWithFloatReference);
}

BENCHMARK(BM_HandOverCounters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandOverFloatReference)->Unit(benchmark::kMillisecond);

int peakMemory(const char* mode) {
    if (std::strcmp(mode, "counters") == 0)
        handOverWithCounters();
    else if (std::strcmp(mode, "float") == 0)
        handOverWithFloatReference();
    else if (std::strcmp(mode, "none") != 0)
        return 2;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: peak resident %.1f MB\n", mode, double(usage.ru_maxrss) / 1024);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!warmSample()) {
        std::fprintf(stderr, "no sample volume at %s\n", QX_SAMPLE_VOLUME);
        return 1;
    }
    constexpr const char* kPeak = "--peak=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], kPeak, std::strlen(kPeak)) == 0)
            return peakMemory(argv[i] + std::strlen(kPeak));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
