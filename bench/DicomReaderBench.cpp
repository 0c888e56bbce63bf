// One 512 x 512 CT slice per transfer syntax, read into a record by initWithDCMFile3 and,
// side by side in the same run, into a pixel buffer by GDCM.

#include "loading/dicom/QXDicomFile.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>

namespace {

const struct {
    const char* name;
    const char* file;
} kSyntaxes[] = {
    {"uncompressed", QX_BENCH_SLICES "/slice0001.dcm"},
    {"jpeg-ls", QX_BENCH_SLICES "/jpeg-ls.dcm"},
    {"jpeg2000", QX_BENCH_SLICES "/jpeg2000.dcm"},
};

using ReadImage = bool (*)(const char*);

// Deep binding keeps GDCM and its CharLS out of the scope in which DCMTK finds its own.
ReadImage loadGdcmPeer() {
    void* peer = dlopen(QX_GDCM_PEER, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    return peer ? reinterpret_cast<ReadImage>(dlsym(peer, "gdcmReadImage")) : nullptr;
}

void qxDicomFile(benchmark::State& state, const char* file) {
    const QString path = QString::fromUtf8(file);
    for (auto _ : state) {
        const auto record = QXDicomFile::initWithDCMFile3(path);
        if (!record || !record->data()) {
            state.SkipWithError("no image");
            break;
        }
        benchmark::DoNotOptimize(record->data()->constData());
    }
}

void gdcm(benchmark::State& state, ReadImage read, const char* file) {
    for (auto _ : state)
        if (!read(file)) {
            state.SkipWithError("GDCM cannot read the file");
            break;
        }
}

}  // namespace

int main(int argc, char** argv) {
    const ReadImage read = loadGdcmPeer();
    if (!read) {
        std::fprintf(stderr, "dicom_reader_bench: cannot load %s: %s\n", QX_GDCM_PEER, dlerror());
        return 1;
    }
    for (const auto& s : kSyntaxes) {
        benchmark::RegisterBenchmark((std::string("QXDicomFile/") + s.name).c_str(), qxDicomFile, s.file)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("GDCM/") + s.name).c_str(), gdcm, read, s.file)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
