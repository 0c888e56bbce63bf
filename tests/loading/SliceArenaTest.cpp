// The arena that lets a series load decode its slices where the stack needs them.
#include "loading/series/SliceArena.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(SliceArenaTest, ASliceGetsTheSlotOfItsNumberOnlyOnce) {
    SliceArena arena(3);
    const struct {
        long long instance;
        std::size_t bytes;
        bool gets;
    } claims[] = {
        {2, 8, true},   // the first claim fixes the slot size
        {2, 8, false},  // taken
        {0, 8, false},  // outside 1 ... 3
        {4, 8, false},
        {-1, 8, false},
        {1, 6, false},  // another size
        {1, 8, true},
        {3, 8, true},
    };
    for (const auto& c : claims)
        EXPECT_EQ(arena.claim(c.instance, c.bytes).has_value(), c.gets) << c.instance << " " << c.bytes;
}

TEST(SliceArenaTest, SlicesInTheirSlotsInOrderAreTheStackWithoutACopy) {
    SliceArena arena(3);
    std::vector<VoxelBuffer> slices(3);
    for (long long k = 3; k >= 1; --k) {
        const auto slot = arena.claim(k, 4);
        ASSERT_TRUE(slot);
        std::memset(slot->data, static_cast<int>(k), 4);
        slices[static_cast<std::size_t>(k - 1)] = slot->buffer;
    }
    const VoxelBuffer stacked = arena.stackedView(slices);
    ASSERT_TRUE(stacked);
    EXPECT_EQ(*stacked, QByteArray("\1\1\1\1\2\2\2\2\3\3\3\3", 12));
    EXPECT_EQ(stacked->constData(), slices[0]->constData());

    // The first two alone are a stack too; out of order, with a gap or a stranger, not.
    EXPECT_TRUE(arena.stackedView({slices[0], slices[1]}));
    EXPECT_FALSE(arena.stackedView({slices[1], slices[0], slices[2]}));
    EXPECT_FALSE(arena.stackedView({slices[0], slices[2]}));
    EXPECT_FALSE(arena.stackedView({slices[0], std::make_shared<const QByteArray>(4, '\2'), slices[2]}));
}

TEST(SliceArenaTest, TheMemoryLivesAsLongAsASliceDoes) {
    VoxelBuffer slice;
    {
        SliceArena arena(2);
        const auto slot = arena.claim(2, 4);
        ASSERT_TRUE(slot);
        std::memcpy(slot->data, "abcd", 4);
        slice = slot->buffer;
    }
    EXPECT_EQ(*slice, QByteArray("abcd"));
}

// A block that no machine can give (256 TB, beyond any address space) leaves every slice to a
// buffer of its own instead of ending the load.
TEST(SliceArenaTest, ABlockThatCannotBeAllocatedGivesNoSlots) {
    SliceArena arena(8);
    EXPECT_FALSE(arena.claim(1, std::size_t(1) << 45));
    EXPECT_FALSE(arena.claim(2, 8)) << "the block is not tried again";
}
