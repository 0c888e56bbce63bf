/*
 * Checks QXData, a volume record that holds sizes, voxel spacing, a window and a shared byte
 * buffer of 16-bit voxels, both as initWithBundle loads it from the bundled sample and as its
 * setters fill it. hasVolume ties the sizes to the buffer: it holds when the buffer carries the
 * bytes that width, height and depth ask for, at two bytes per voxel. A missing sample keeps the
 * sizes but leaves no buffer. A short sample keeps its bytes but gives no volume. voxelBytes and
 * holdsVoxels give no count, and no volume, when the product overflows.
 */
#include "loading/QXData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// Base name of the sample; a file with this name plus ".raw" in a bundle folder supplies the
// voxels.
const QString kName = QStringLiteral("512x512x361-16S");
}

TEST(QXDataTest, TheSampleRecord) {
    const auto record = QXData::initWithBundle();
    EXPECT_EQ(record->width(), 512u);
    EXPECT_EQ(record->height(), 512u);
    EXPECT_EQ(record->depth(), 361u);
    EXPECT_EQ(record->cellspaceX(), 0.5898f);
    EXPECT_EQ(record->cellspaceY(), 0.5898f);
    EXPECT_EQ(record->cellspaceZ(), 0.5f);
    EXPECT_EQ(record->ww(), 350.0f);
    EXPECT_EQ(record->wl(), 50.0f);
    ASSERT_TRUE(record->data());
    // 512 × 512 × 361 voxels of two bytes each gives 189267968 bytes.
    EXPECT_EQ(record->data()->size(), 189267968);
    EXPECT_TRUE(record->hasVolume());

    // The phantom: air in the corner of slice 0, bone somewhere along its middle row.
    const auto* voxels = reinterpret_cast<const std::int16_t*>(record->data()->constData());
    EXPECT_LT(voxels[0], -900);
    bool bone = false;
    for (int x = 0; x < 512; ++x)
        bone = bone || voxels[256 * 512 + x] > 1000;
    EXPECT_TRUE(bone);
}

TEST(QXDataTest, AMissingOrShortSampleLeavesNoUsableVolume) {
    QTemporaryDir empty;
    const auto missing = QXData::initWithBundle(kit::Bundle({empty.path()}));
    EXPECT_EQ(missing->depth(), 361u) << "the sizes stay";
    EXPECT_FALSE(missing->data());
    EXPECT_FALSE(missing->hasVolume());

    QTemporaryDir dir;
    QFile shortFile(dir.filePath(kName + ".raw"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write(QByteArray(1000, '\x01'));
    shortFile.close();
    const auto truncated = QXData::initWithBundle(kit::Bundle({dir.path()}));
    ASSERT_TRUE(truncated->data());
    EXPECT_EQ(truncated->data()->size(), 1000);
    EXPECT_FALSE(truncated->hasVolume());
}

TEST(QXDataTest, SizesAndBufferAreIndependentFields) {
    QXData record;
    record.setData(std::make_shared<const QByteArray>(24, '\0'));
    EXPECT_EQ(record.width(), 0u);
    record.setWidth(2);
    record.setHeight(3);
    record.setDepth(2);
    EXPECT_EQ(record.data()->size(), 24);
    EXPECT_TRUE(record.hasVolume());
    record.setDepth(3);
    // Three slices need 36 bytes, more than the 24 the buffer holds.
    EXPECT_FALSE(record.hasVolume());
    record.setWw(12.5f);
    EXPECT_EQ(record.ww(), 12.5f) << "the window keeps fractions";
}

TEST(QXDataTest, VoxelByteCountsNeverOverflow) {
    EXPECT_EQ(voxelBytes(512, 512, 361), 189267968u);
    // 2^32 × 2^32 already passes 64 bits, so no count is given.
    EXPECT_FALSE(voxelBytes(1ull << 32, 1ull << 32, 2));
    EXPECT_FALSE(holdsVoxels(std::make_shared<const QByteArray>(8, '\0'), 1ull << 62, 4, 1));
    EXPECT_FALSE(holdsVoxels(nullptr, 0, 0, 0));
}
