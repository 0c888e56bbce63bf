#pragma once

#include "loading/VoxelBuffer.h"

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One block of memory for the slices of a series load, laid out in stacking order, so that
// the readers decode each slice where the stacked volume needs it and the stack costs no
// copy. A slice goes to slot instance - 1; a slice that finds no slot (its number is outside
// 1 ... slots or already taken, or its size differs from the first one's) gets a buffer of
// its own and the stack is copied as usual, as do all slices when the block cannot be
// allocated. Safe to use from several readers at once.
class SliceArena {
public:
    explicit SliceArena(std::size_t slotCount);

    struct Slot {
        char* data = nullptr;  // `bytes` bytes to fill
        VoxelBuffer buffer;    // the slice's buffer once filled; keeps the arena's memory alive
    };
    // Memory for the slice with this instance number; empty when it gets none.
    std::optional<Slot> claim(long long instance, std::size_t bytes);

    // The stacked volume without a copy, when the slices are the arena's first slots in
    // order; null otherwise.
    VoxelBuffer stackedView(const std::vector<VoxelBuffer>& slices) const;

private:
    mutable std::mutex mutex_;
    std::size_t slots_;
    std::size_t sliceBytes_ = 0;
    std::shared_ptr<QByteArray> block_;
    char* base_ = nullptr;  // the block's bytes, taken once so that nothing can detach it later
    bool failed_ = false;   // the block could not be allocated; not tried again
    std::vector<bool> taken_;
};
