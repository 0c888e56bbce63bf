// The value readout: which voxel lies under a view point, where in millimetres, and what it
// holds; nothing outside the slice or the volume.
#include "viewer2d/VoxelReadout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// 4 x 3 voxels of 0.5 x 1 mm, 2 slices 2 mm apart; voxel (column, row, slice) holds
// slice * 100 + row * 10 + column, negative in the corner (3, 2, 1).
QXData volume(int bytesPerVoxel = 2) {
    QXData v;
    v.setWidth(4);
    v.setHeight(3);
    v.setDepth(2);
    v.setCellspaceX(0.5f);
    v.setCellspaceY(1);
    v.setCellspaceZ(2);
    // The buffer holds 4 x 3 x 2 = 24 voxels, so 48 bytes for two-byte voxels and 96 for colour
    // ones.
    QByteArray bytes(4 * 3 * 2 * bytesPerVoxel, '\0');
    for (int z = 0; z < 2; ++z)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                // Column varies fastest, then row, then slice: the corner (3, 2, 1) lands at (1 *
                // 3 + 2) * 4 + 3 = 23, the last voxel.
                const int i = (z * 3 + row) * 4 + column;
                if (bytesPerVoxel == 4) {
                    // A colour voxel's bytes hold column, row and slice in that order, then 255.
                    const unsigned char bgra[4] = {static_cast<unsigned char>(column), static_cast<unsigned char>(row),
                                                   static_cast<unsigned char>(z), 255};
                    std::memcpy(bytes.data() + i * 4, bgra, 4);
                } else {
                    // At column 3, row 2, slice 0 still holds 23; only slice 1 has the negative
                    // corner.
                    const std::int16_t value = (z == 1 && row == 2 && column == 3) ? -1000 : z * 100 + row * 10 + column;
                    std::memcpy(bytes.data() + i * 2, &value, 2);
                }
            }
    v.setData(std::make_shared<const QByteArray>(bytes));
    return v;
}

// The view point of a place on the slice given in millimetres from its top left corner.
QPointF at(const SlicePlacement& p, double x, double yDown) { return *p.toView({x, p.slice().height() - yDown}); }

}  // namespace

TEST(VoxelReadoutTest, TheVoxelUnderThePointerWithItsPositionAndValue) {
    const QXData v = volume();
    SlicePlacement p;
    p.setView({200, 300});
    // The 2 x 3 mm slice matches 4 columns of 0.5 mm and 3 rows of 1 mm; in the first case 0.7 /
    // 0.5 and 0.4 / 1 truncate to column 1, row 0, which on slice 1 holds 101.
    p.setSlice({2, 3});
    const struct {
        double x, yDown;
        int z;
        std::uint64_t column, row;
        const char* value;
    } cases[] = {
        {0.7, 0.4, 1, 1, 0, "101 HU"},
        {0.1, 0.1, 0, 0, 0, "0 HU"},
        {1.99, 2.99, 1, 3, 2, "-1000 HU"},
        {1.2, 1.5, 0, 2, 1, "12 HU"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // The third argument picks the voxel kind: 2 reads two-byte values, 0 four-byte colour
        // ones as in the colour test.
        const auto r = readVoxel(v, c.z, 2, p, at(p, c.x, c.yDown), QStringLiteral("HU"));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->column, c.column);
        EXPECT_EQ(r->row, c.row);
        // The slice index given counts from 0 but the readout's slice from 1, and z is that index
        // times the 2 mm spacing.
        EXPECT_EQ(r->slice, c.z + 1);
        EXPECT_NEAR(r->inPlane.x(), c.x, 1e-9);
        EXPECT_NEAR(r->inPlane.y(), c.yDown, 1e-9);
        EXPECT_DOUBLE_EQ(r->z, c.z * 2.0);
        EXPECT_EQ(r->value, QString::fromLatin1(c.value));
    }
    const auto r = readVoxel(v, 1, 2, p, at(p, 0.7, 0.4), QString());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, QStringLiteral("101")) << "no unit outside CT";
    EXPECT_EQ(r->text(), QStringLiteral("col 1 row 0 slice 2   0.7, 0.4, 2.0 mm   101"));

    // Zoomed, the same place of the slice gives the same voxel.
    SlicePlacement zoomed = p;
    // Zooming by 4 moves the slice on screen; at() maps through the zoomed placement, so the same
    // millimetres give the same voxel.
    zoomed.zoomAbout({60, 90}, 4);
    const auto z = readVoxel(v, 1, 2, zoomed, at(zoomed, 0.7, 0.4), QStringLiteral("HU"));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->value, QStringLiteral("101 HU"));
}

TEST(VoxelReadoutTest, NothingOutsideTheSliceOrTheVolume) {
    const QXData v = volume();
    SlicePlacement p;
    p.setView({200, 300});
    p.setSlice({2, 3});
    for (const QPointF outside : {QPointF(20, 150), QPointF(180, 150), QPointF(100, 10), QPointF(100, 290)})
        EXPECT_FALSE(readVoxel(v, 0, 2, p, outside, QString())) << outside.x() << "," << outside.y();
    EXPECT_FALSE(readVoxel(v, 2, 2, p, at(p, 1, 1), QString())) << "no third slice";
    EXPECT_FALSE(readVoxel(v, -1, 2, p, at(p, 1, 1), QString()));
    // The two-byte volume's 48 bytes cannot hold 24 four-byte colour voxels.
    EXPECT_FALSE(readVoxel(v, 0, 0, p, at(p, 1, 1), QString())) << "too short for colour voxels";
    QXData empty = v;
    empty.setData(nullptr);
    EXPECT_FALSE(readVoxel(empty, 0, 2, p, at(p, 1, 1), QString()));
    EXPECT_FALSE(readVoxel(v, 0, 2, SlicePlacement(), QPointF(1, 1), QString())) << "no view size yet";
}

TEST(VoxelReadoutTest, ColourVoxelsReadAsRedGreenBlue) {
    const QXData v = volume(4);
    SlicePlacement p;
    p.setView({200, 300});
    p.setSlice({2, 3});
    // At 1.2, 1.5 mm on slice 1 the voxel is column 2, row 1, with bytes 2, 1, 1, which the
    // readout shows reversed as red 1, green 1, blue 2.
    const auto r = readVoxel(v, 1, 0, p, at(p, 1.2, 1.5), QStringLiteral("HU"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->value, QStringLiteral("RGB 1, 1, 2"));
}
