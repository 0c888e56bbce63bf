#include "loading/series/SliceArena.h"

#include <limits>
#include <new>

namespace {

// A view of part of the arena's block that keeps the block alive.
VoxelBuffer viewOf(const std::shared_ptr<QByteArray>& block, std::size_t offset, std::size_t bytes) {
    struct View {
        std::shared_ptr<QByteArray> block;
        QByteArray bytes;
    };
    auto view = std::make_shared<View>(
        View{block, QByteArray::fromRawData(block->constData() + offset, static_cast<qsizetype>(bytes))});
    return VoxelBuffer(view, &view->bytes);
}

}  // namespace

SliceArena::SliceArena(std::size_t slotCount) : slots_(slotCount), taken_(slotCount, false) {}

std::optional<SliceArena::Slot> SliceArena::claim(long long instance, std::size_t bytes) {
    if (instance < 1 || static_cast<unsigned long long>(instance) > slots_ || bytes == 0)
        return std::nullopt;
    const auto k = static_cast<std::size_t>(instance - 1);
    const std::lock_guard lock(mutex_);
    if (!block_ && !failed_) {
        // A block that cannot be had leaves every slice to a buffer of its own; each of those
        // may still fit, and the reader turns its failure into a file without an image.
        failed_ = bytes > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()) / slots_;
        try {
            if (!failed_)
                block_ = std::make_shared<QByteArray>(static_cast<qsizetype>(bytes * slots_), Qt::Uninitialized);
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
        if (block_) {
            adviseHugePages(*block_);
            base_ = block_->data();
            sliceBytes_ = bytes;
        }
    }
    if (!block_ || bytes != sliceBytes_ || taken_[k])
        return std::nullopt;
    taken_[k] = true;
    return Slot{base_ + k * bytes, viewOf(block_, k * bytes, bytes)};
}

VoxelBuffer SliceArena::stackedView(const std::vector<VoxelBuffer>& slices) const {
    const std::lock_guard lock(mutex_);
    if (!block_ || slices.empty() || slices.size() > slots_)
        return nullptr;
    for (std::size_t k = 0; k < slices.size(); ++k)
        if (!slices[k] || slices[k]->constData() != block_->constData() + k * sliceBytes_ ||
            static_cast<std::size_t>(slices[k]->size()) != sliceBytes_)
            return nullptr;
    return viewOf(block_, 0, slices.size() * sliceBytes_);
}
