#include "loading/VoxelBuffer.h"

#include <QFile>

#include <sys/mman.h>

#include <cstdint>

std::optional<std::uint64_t> voxelBytes(std::uint64_t width, std::uint64_t height,
                                        std::uint64_t depth, std::uint64_t bytesPerSample) {
    std::uint64_t n = 0;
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
    auto file = std::make_shared<QFile>(path);
    const auto failed = [&] {
        if (failure)
            *failure = file->errorString();
        return nullptr;
    };
    if (!file->open(QIODevice::ReadOnly))
        return failed();
    const qint64 size = file->size();
    if (size <= 0)
        return std::make_shared<const QByteArray>();
    uchar* bytes = file->map(0, size);
    if (!bytes)
        return failed();
    // The array points into the mapping; the deleter keeps the file (and so the mapping)
    // alive until the last holder lets go.
    auto* view = new QByteArray(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), size));
    return VoxelBuffer(view, [file](const QByteArray* array) { delete array; });
}

void adviseHugePages(QByteArray& buffer) {
    // Only whole 2 MB pages inside the buffer can be huge ones.
    constexpr std::uintptr_t kHugePage = std::uintptr_t(1) << 21;
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (start + static_cast<std::uintptr_t>(buffer.size())) & ~(kHugePage - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}
