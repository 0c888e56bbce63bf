#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// The voxels of a volume: one immutable buffer shared by every holder. A load replaces
// the reference, never the contents.
using VoxelBuffer = std::shared_ptr<const QByteArray>;

// Bytes needed by width x height x depth samples of the given size; empty on overflow.
std::optional<std::uint64_t> voxelBytes(std::uint64_t width, std::uint64_t height,
                                        std::uint64_t depth, std::uint64_t bytesPerSample = 2);

// True when the buffer exists and holds at least that many bytes.
bool holdsVoxels(const VoxelBuffer& buffer, std::uint64_t width, std::uint64_t height,
                 std::uint64_t depth, std::uint64_t bytesPerSample = 2);

// Maps a whole regular file read-only; the mapping lives as long as the buffer. Null when
// the file cannot be opened or mapped or is no regular file (a pipe, a device), with the
// reason in *failure when given.
VoxelBuffer mapFileBytes(const QString& path, QString* failure = nullptr);

// Asks the kernel to back a large buffer that is about to be filled with huge pages. Faulting
// in fresh memory 4 KB at a time costs far more than filling it (about 0.5 s against 30 ms for
// the 189 MB sample); a buffer already filled, or a small one, is not worth the call.
void adviseHugePages(QByteArray& buffer);
