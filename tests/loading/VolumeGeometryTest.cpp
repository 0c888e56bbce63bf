// Where a volume's voxels lie in the patient: from DICOM's orientation and positions, from
// NRRD's space directions and origin, and the identity where the file says nothing usable.
#include "loading/VolumeGeometry.h"
#include "loading/VolumeSource.h"

#include <gtest/gtest.h>

// Rows and columns come from the orientation scaled to unit length, and the third direction is
// their cross product, turned round when the step from the first position to the second points
// against it. In the coronal case (2,0,0) and (0,0,-2) become (1,0,0) and (0,0,-1), whose cross
// product is (0,1,0). The origin is the first position, or zero without one; zero or parallel
// orientation vectors give the identity.
TEST(VolumeGeometryTest, DicomOrientationAndPositions) {
    using Orientation = std::optional<std::array<double, 6>>;
    using Position = std::optional<Vector3>;
    const Vector3 spacing{0.5, 0.5, 2};
    struct Case {
        const char* what;
        Orientation orientation;
        Position first, second;
        std::array<Vector3, 3> directions;
        Vector3 origin;
    };
    const Case cases[] = {
        {"axial, climbing", std::array<double, 6>{1, 0, 0, 0, 1, 0}, Vector3{-100, -120, 5}, Vector3{-100, -120, 7},
         {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {-100, -120, 5}},
        {"axial, stacked downwards", std::array<double, 6>{1, 0, 0, 0, 1, 0}, Vector3{0, 0, 5}, Vector3{0, 0, 3},
         {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0, 5}},
        {"coronal, not unit length", std::array<double, 6>{2, 0, 0, 0, 0, -2}, Vector3{1, 2, 3}, std::nullopt,
         {{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}, {1, 2, 3}},
        {"no orientation", std::nullopt, Vector3{1, 2, 3}, std::nullopt, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {1, 2, 3}},
        {"parallel rows and columns", std::array<double, 6>{1, 0, 0, 1, 0, 0}, std::nullopt, std::nullopt,
         {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
        {"zero row", std::array<double, 6>{0, 0, 0, 0, 1, 0}, std::nullopt, std::nullopt,
         {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const VolumeGeometry g = VolumeGeometry::fromDicom(spacing, c.orientation, c.first, c.second);
        EXPECT_EQ(g.directions, c.directions) << c.what;
        EXPECT_EQ(g.origin, c.origin) << c.what;
        EXPECT_EQ(g.spacing, spacing) << c.what;
    }
    const VolumeGeometry downwards = VolumeGeometry::fromDicom(spacing, cases[1].orientation, cases[1].first, cases[1].second);
    // Voxel (2, 4, 3) lies at the origin (0, 0, 5) plus 2 * 0.5 along x, 4 * 0.5 along y and 3 * 2
    // along the downward z: (1, 2, -1).
    EXPECT_EQ(downwards.millimetres({2, 4, 3}), (Vector3{1, 2, 5 - 6}));
}

// Each axis vector is divided by its length, so (0, 0.5, 0) becomes (0, 1, 0); two equal vectors,
// or a third that is the sum of the other two, are not independent and give the identity.
TEST(VolumeGeometryTest, AxisVectorsGiveDirectionsOnlyWhenIndependent) {
    const Vector3 spacing{0.5, 0.75, 2};
    using Axes = std::optional<std::array<Vector3, 3>>;
    struct Case {
        const char* what;
        Axes axes;
        std::array<Vector3, 3> directions;
    };
    const Case cases[] = {
        {"permuted", Axes{{{{0, 0.5, 0}, {-0.75, 0, 0}, {0, 0, 2}}}}, {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}},
        {"none", std::nullopt, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"two alike", Axes{{{{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"in one plane", Axes{{{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}}}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VolumeGeometry::fromAxisVectors(spacing, c.axes, Vector3{1, 2, 3}).directions, c.directions) << c.what;
}

// Each ^ becomes a space and empty components vanish, so SHEPP^LOGAN^^PHANTOM has one space
// between LOGAN and PHANTOM and ^^ gives an empty name; the = between component groups stays.
TEST(VolumeGeometryTest, PersonNamesReadAsPeopleReadThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"SHEPP^LOGAN^^PHANTOM", "SHEPP LOGAN PHANTOM"},
        {"Doe^John", "Doe John"},
        {"Plain", "Plain"},
        {"", ""},
        {"^^", ""},
        {"Yamada^Tarou=山田^太郎", "Yamada Tarou=山田 太郎"},
    };
    for (const auto& [dicom, readable] : cases)
        EXPECT_EQ(readablePersonName(QString::fromUtf8(dicom)), QString::fromUtf8(readable)) << dicom;
}
