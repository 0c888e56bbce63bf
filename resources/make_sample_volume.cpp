// Writes the sample volume: a deterministic CT-like head phantom of 512 x 512 x 361 signed
// 16-bit little-endian voxels in Hounsfield units, x fastest, then y, then slice, with the
// spacing of the sample record (0.5898 mm in plane, 0.5 mm between slices).
//
// Every edge of the phantom is blurred as a scanner's point spread blurs it (a Gaussian of
// 0.5 mm), computed from the continuous distance to the edge: a phantom sampled at voxel
// centres has edges that step a whole voxel at a time, and even the mean of 27 points over
// a box of one and a half voxels kept four levels per voxel, so that its surfaces showed
// every voxel layer as a terrace ring in 3D.
//
// Slice 0 cuts through the lower head (skull, brain, ventricles and three small features); the slices climb 180 mm
// towards the vertex, which the last slices pass into air. Row 0 is anterior.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 512, kHeight = 512, kDepth = 361;
constexpr double kPixel = 0.5898, kSlice = 0.5;

struct Sphere {
    double x, y, z, r;  // millimetres from the head's centre
    int hu;
};

// Small features of different density inside the brain.
constexpr std::array<Sphere, 5> kFeatures{{
    {-28, -30, -61, 3.0, 380},   // calcification
    {30, 20, -57, 9.0, 75},      // fresh haemorrhage
    {-25, 35, -20, 7.0, 12},     // hypodense lesion
    {15, -45, 10, 5.0, 160},     // enhancing nodule
    {-8, -52, -58, 4.0, -850},   // a pocket of air
}};

// Deterministic noise in [-6, 6] HU from the voxel's coordinates.
int noise(int x, int y, int z) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(z) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<int>(h % 13u) - 6;
}

// Depth below the surface of an ellipsoid with semi-axes (a, b, c), along the ray from
// its centre; negative outside.
double depthBelow(double x, double y, double z, double a, double b, double c) {
    const double r = std::sqrt(x * x / (a * a) + y * y / (b * b) + z * z / (c * c));
    const double len = std::sqrt(x * x + y * y + z * z);
    if (r < 1e-9)
        return 1e9;
    return len * (1.0 / r - 1.0);
}

// The share of a blurred edge at signed distance `inside` (mm, positive inside) that lies inside.
double edge(double inside) {
    constexpr double kBlurSigma = 0.5;  // mm
    return 0.5 * std::erfc(-inside / (kBlurSigma * std::sqrt(2.0)));
}

// One boundary of the layered head: `depth` below the surface, `value` deeper than it.
struct Layer {
    double depth;
    int value;
};
constexpr std::array<Layer, 9> kLayers{{
    {0.0, 40},     // skin
    {1.5, -90},    // subcutaneous fat
    {4.0, 45},     // galea and muscle
    {5.0, 1450},   // outer table
    {7.0, 1050},   // diploe
    {9.0, 1400},   // inner table
    {11.0, 8},     // cerebrospinal fluid around the brain
    {12.5, 42},    // grey matter
    {17.0, 28},    // white matter
}};
constexpr int kAir = -1000;

// The blurred phantom at a point (mm from the head's centre): the layers summed edge by edge
// (a blurred step function is the sum of its blurred steps), then each structure of the brain
// blended in by its own blurred edge.
double headValue(double x, double y, double z) {
    const double d = depthBelow(x, y, z, 74, 92, 112);
    double value = kAir;
    int outer = kAir;
    for (const Layer& layer : kLayers) {
        value += (layer.value - outer) * edge(d - layer.depth);
        outer = layer.value;
    }
    const auto blend = [&value](double inside, int hu) { value += (hu - value) * edge(inside); };
    // Lateral ventricles: two ellipsoids beside the midline.
    for (const double side : {-9.0, 9.0})
        blend(depthBelow(x - side, y - 5, z + 55, 6, 26, 14), 5);
    // A contrast-filled vessel running up the midline behind the ventricles, within the brain.
    blend(std::min(2.2 - std::hypot(x, y - 45), d - 12.5), 220);
    for (const Sphere& s : kFeatures)
        blend(s.r - std::sqrt((x - s.x) * (x - s.x) + (y - s.y) * (y - s.y) + (z - s.z) * (z - s.z)), s.hu);
    return value;
}

// The phantom's value at voxel (i, j, k), plus the noise.
std::int16_t voxelValue(int i, int j, int k) {
    // The head's centre lies 60 mm above slice 0, in the middle of the plane.
    constexpr double cx = (kWidth - 1) * kPixel / 2, cy = (kHeight - 1) * kPixel / 2, cz = 60.0;
    const double value = headValue(i * kPixel - cx, j * kPixel - cy, k * kSlice - cz);
    return static_cast<std::int16_t>(std::lround(value) + noise(i, j, k));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.raw\n", argv[0]);
        return 2;
    }
    constexpr std::size_t kSliceVoxels = std::size_t{kWidth} * kHeight;
    std::vector<std::int16_t> volume(kSliceVoxels * kDepth);
    const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    {
        std::vector<std::jthread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&volume, w, workers] {
                for (int k = w; k < kDepth; k += workers)
                    for (int j = 0; j < kHeight; ++j)
                        for (int i = 0; i < kWidth; ++i)
                            volume[k * kSliceVoxels + std::size_t(j) * kWidth + i] = voxelValue(i, j, k);
            });
    }
    std::vector<unsigned char> bytes(volume.size() * 2);
    for (std::size_t n = 0; n < volume.size(); ++n) {
        const auto u = static_cast<std::uint16_t>(volume[n]);
        bytes[2 * n] = static_cast<unsigned char>(u & 0xFF);
        bytes[2 * n + 1] = static_cast<unsigned char>(u >> 8);
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!written)
        std::perror(argv[1]);
    return std::fclose(out) == 0 && written ? 0 : 1;
}
