/*
 * Sizes, checks, maps and tunes voxel buffers. Byte counts are guarded against 64-bit overflow,
 * buffers are checked against a required size, files are mapped through RegularFile, and large
 * buffers get a huge-page hint.
 */
#include "loading/VoxelBuffer.h"

#include "loading/RegularFile.h"

#include <sys/mman.h>

#include <cstdint>

std::optional<std::uint64_t> voxelBytes(std::uint64_t width, std::uint64_t height,
                                        std::uint64_t depth, std::uint64_t bytesPerSample) {
    std::uint64_t n = 0;
    // Each product is checked in turn, so 512 x 512 x 300 x 2 gives 157286400, while any
    // overflowing step gives empty.
    if (__builtin_mul_overflow(width, height, &n) || __builtin_mul_overflow(n, depth, &n) ||
        __builtin_mul_overflow(n, bytesPerSample, &n))
        return std::nullopt;
    return n;
}

bool holdsVoxels(const VoxelBuffer& buffer, std::uint64_t width, std::uint64_t height,
                 std::uint64_t depth, std::uint64_t bytesPerSample) {
    const auto need = voxelBytes(width, height, depth, bytesPerSample);
    return buffer && need && static_cast<std::uint64_t>(buffer->size()) >= *need;
}

VoxelBuffer mapFileBytes(const QString& path, QString* failure) {
    return RegularFile(path).map(failure);
}

void adviseHugePages(QByteArray& buffer) {
    // Only whole 2 MB pages inside the buffer can be huge ones.
    constexpr std::uintptr_t kHugePage = std::uintptr_t(1) << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    // first rounds the start up to a 2 MB boundary and last rounds the end down; a 6 MB buffer at
    // 3 MB advises the 4 MB from 4 to 8, and a buffer spanning no whole page advises nothing.
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + static_cast<std::uintptr_t>(buffer.size())) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
