// NRRD import of the sample volume: header and data to a buffer ready for the renderers, for
// each way of storing the data. The fixtures (a big-endian copy and gzip copies of the
// sample) are written once into a temporary folder before the first run.
// Run: build/bin/nrrd_load_bench
#include "loading/nrrd/NRRDData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>
#include "tests/support/Deflated.h"

#include <cstdio>
#include <cstdlib>

namespace {

const QString kSample = QStringLiteral(QX_SAMPLE_VOLUME);

QByteArray sampleBytes() {
    QFile file(kSample);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the sample volume %s is missing\n", qPrintable(kSample));
        std::exit(1);
    }
    return file.readAll();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// One header per way of storing the data; the little-endian raw header names the sample
// itself.
class Fixtures {
public:
    static const Fixtures& shared() {
        static const Fixtures fixtures;
        return fixtures;
    }
    QString header(const char* name) const { return dir.filePath(QLatin1String(name) + ".nhdr"); }

private:
    Fixtures() {
        const QByteArray sample = sampleBytes();
        const QByteArray fields = "NRRD0004\ntype: short\ndimension: 3\nsizes: 512 512 361\n"
                                  "space directions: (0.5898,0,0) (0,0.5898,0) (0,0,0.5)\n";
        write(header("raw"), fields + "encoding: raw\ndata file: " + kSample.toUtf8() + "\n");

        QByteArray swapped(sample.size(), Qt::Uninitialized);
        qToBigEndian<std::int16_t>(sample.constData(), sample.size() / 2, swapped.data());
        write(dir.filePath("big.raw"), swapped);
        write(header("big"), fields + "endian: big\nencoding: raw\ndata file: big.raw\n");

        write(dir.filePath("fast.raw.gz"), deflated(sample, 1));
        write(header("gzip1"), fields + "encoding: gzip\ndata file: fast.raw.gz\n");
        write(dir.filePath("default.raw.gz"), deflated(sample, 6));
        write(header("gzip6"), fields + "encoding: gzip\ndata file: default.raw.gz\n");
        write(header("attached"), fields + "encoding: raw\n\n" + sample);
    }
    QTemporaryDir dir;
};

// Loads the volume and reads slice 0, what the first frame needs.
void load(benchmark::State& state, const char* name) {
    const QString path = Fixtures::shared().header(name);
    for (auto _ : state) {
        QString error;
        const auto volume = loadNRRDVolume(path, &error);
        if (!volume) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        std::int64_t sum = 0;
        const auto* v = reinterpret_cast<const std::int16_t*>(volume->data->constData());
        for (int i = 0; i < 512 * 512; ++i)
            sum += v[i];
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK_CAPTURE(load, RawMapped, "raw")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, AttachedRawMapped, "attached")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, RawBigEndian, "big")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, GzipLevel1, "gzip1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(load, GzipLevel6, "gzip6")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
