// The three planes through a volume: which volume axis each screen direction walks, the
// letters at the edges, the physical size and the conversions between plane and voxel
// positions, for volumes stored in every order a scanner or a file may use.
#include "document/SlicePlane.h"

#include <gtest/gtest.h>

namespace {

// Sizes of the stored columns, rows and slices; all three differ, so a test can tell which volume
// axis a plane walks.
constexpr std::array<std::uint64_t, 3> kPlaneTestSizes{4, 3, 5};

// Starts from the identity geometry with the given spacing and replaces the direction of each
// stored axis. Setting oriented is what gives planes their edge letters, as the identity cases
// with empty letters show.
VolumeGeometry orientedGeometry(const std::array<Vector3, 3>& directions, Vector3 spacing = {0.5, 0.7, 2}) {
    VolumeGeometry g = VolumeGeometry::identity(spacing);
    g.directions = directions;
    g.oriented = true;
    return g;
}

}  // namespace

TEST(SlicePlane, ScreenAxesFollowThePatientWhateverTheStoredOrder) {
    const double c = std::sqrt(0.75);  // cos 30 degrees
    struct Case {
        const char* what;
        VolumeGeometry geometry;
        PlaneKind kind;
        std::array<PlaneAxis, 3> axes;  // across, down, normal
        EdgeLetters letters;
    };
    // Columns along +x, rows along +y, slices along -z. By the letter test below, x runs to the
    // left, y to posterior and z to superior, so the slices go from head to feet.
    const VolumeGeometry axialHeadFirst = orientedGeometry({{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}});
    // Columns toward the right and rows toward anterior, both opposite to the head-first stack, so
    // the axial plane walks both backwards.
    const VolumeGeometry flippedRows = orientedGeometry({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}});
    // A coronal acquisition: rows run to the left, columns down to the feet, slices backwards.
    const VolumeGeometry coronalStack = orientedGeometry({{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}});
    // Axial, turned 30 degrees about the body's axis.
    const VolumeGeometry turned = orientedGeometry({{{c, 0.5, 0}, {-0.5, c, 0}, {0, 0, 1}}});
    // Each PlaneAxis is a volume axis and whether the plane walks it backwards. The letters name
    // the left, right, top and bottom edges. For example, the turned row direction (0.87, 0.5, 0)
    // leans mostly left and less posterior, so the right edge reads LP and the left RA.
    const Case cases[] = {
        {"no orientation: as stored, no letters", VolumeGeometry::identity({0.5, 0.7, 2}), PlaneKind::Axial,
         {{{0, false}, {1, false}, {2, false}}}, {}},
        {"no orientation, coronal: superior up", VolumeGeometry::identity({0.5, 0.7, 2}), PlaneKind::Coronal,
         {{{0, false}, {2, true}, {1, false}}}, {}},
        {"no orientation, sagittal: from the left", VolumeGeometry::identity({0.5, 0.7, 2}), PlaneKind::Sagittal,
         {{{1, false}, {2, true}, {0, true}}}, {}},
        {"slices stored head first: axial counted from the feet", axialHeadFirst, PlaneKind::Axial,
         {{{0, false}, {1, false}, {2, true}}}, {"R", "L", "A", "P"}},
        {"slices stored head first, coronal", axialHeadFirst, PlaneKind::Coronal,
         {{{0, false}, {2, false}, {1, false}}}, {"R", "L", "S", "I"}},
        {"slices stored head first, sagittal", axialHeadFirst, PlaneKind::Sagittal,
         {{{1, false}, {2, false}, {0, true}}}, {"A", "P", "S", "I"}},
        {"rows and columns stored mirrored", flippedRows, PlaneKind::Axial, {{{0, true}, {1, true}, {2, false}}},
         {"R", "L", "A", "P"}},
        {"coronal acquisition shown axially", coronalStack, PlaneKind::Axial, {{{0, false}, {2, false}, {1, true}}},
         {"R", "L", "A", "P"}},
        {"coronal acquisition shown coronally", coronalStack, PlaneKind::Coronal,
         {{{0, false}, {1, false}, {2, false}}}, {"R", "L", "S", "I"}},
        {"oblique: mixed letters, strongest first", turned, PlaneKind::Axial, {{{0, false}, {1, false}, {2, false}}},
         {"RA", "LP", "AL", "PR"}},
    };
    for (const Case& t : cases) {
        const SlicePlane plane(t.kind, kPlaneTestSizes, t.geometry);
        EXPECT_EQ(plane.across(), t.axes[0]) << t.what;
        EXPECT_EQ(plane.down(), t.axes[1]) << t.what;
        EXPECT_EQ(plane.normal(), t.axes[2]) << t.what;
        EXPECT_EQ(plane.letters(), t.letters) << t.what;
        EXPECT_EQ(plane.oriented(), t.geometry.oriented) << t.what;
    }
}

TEST(SlicePlane, DrawnAtItsPhysicalSize) {
    // The CT of the benchmark: a coronal slice is 251 by 289 mm, not 512 by 361 voxels.
    const SlicePlane coronal(PlaneKind::Coronal, {512, 512, 361}, VolumeGeometry::identity({0.49, 0.49, 0.8}));
    EXPECT_EQ(coronal.columns(), 512u);
    EXPECT_EQ(coronal.rows(), 361u);
    EXPECT_EQ(coronal.slices(), 512u);
    // Width is columns times their spacing, 512 × 0.49 = 250.88 mm, and height is 361 × 0.8 =
    // 288.8 mm. Coronal slices step along the stored rows, so there are 512 of them, 0.49 apart.
    EXPECT_NEAR(coronal.widthMillimetres(), 250.88, 1e-9);
    EXPECT_NEAR(coronal.heightMillimetres(), 288.8, 1e-9);
    EXPECT_DOUBLE_EQ(coronal.sliceSpacing(), 0.49);

    const SlicePlane sagittal(PlaneKind::Sagittal, {512, 400, 361}, VolumeGeometry::identity({0.49, 0.6, 0.8}));
    // Sagittal runs across the stored rows, 400 × 0.6 = 240 mm; its 512 slices are the stored
    // columns.
    EXPECT_NEAR(sagittal.widthMillimetres(), 240, 1e-9);
    EXPECT_NEAR(sagittal.heightMillimetres(), 288.8, 1e-9);
    EXPECT_EQ(sagittal.slices(), 512u);
}

TEST(SlicePlane, PlaneAndVoxelPositionsConvertBothWays) {
    // Columns toward the right, rows toward inferior, slices toward anterior. Each plane must both
    // reorder and reverse the stored axes here, which the round trip exercises.
    const VolumeGeometry storedMirrored = orientedGeometry({{{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}});
    for (const PlaneKind kind : {PlaneKind::Axial, PlaneKind::Coronal, PlaneKind::Sagittal}) {
        const SlicePlane plane(kind, kPlaneTestSizes, storedMirrored);
        const Vector3 voxel{1.5, 2, 3.25};
        // planePosition and voxel must undo each other for fractional positions too, hence 1.5 and
        // 3.25.
        const Vector3 back = plane.voxel(plane.planePosition(voxel));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(back[i], voxel[i]) << plane.name().toStdString();
        // The top left corner of the first slice is a corner voxel of the volume.
        const Vector3 corner = plane.voxel({0, 0, 0});
        // A reversed axis maps plane position zero to the last index, size minus one, such as 3
        // for the four columns, and an unreversed one maps it to 0.
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(corner[i] == 0 || corner[i] == static_cast<double>(kPlaneTestSizes[i] - 1)) << plane.name().toStdString();
    }
    // Sagittal slices count from the patient's left: stored as is, the last column.
    const SlicePlane sagittal(PlaneKind::Sagittal, kPlaneTestSizes, VolumeGeometry::identity({1, 1, 1}));
    // Four columns walked backwards: column 3 is slice 0, and 0.4 lies in column 0, which is slice
    // 3. Positions past either end clamp to the nearest slice.
    EXPECT_EQ(sagittal.sliceThrough({3, 0, 0}), 0);
    EXPECT_EQ(sagittal.sliceThrough({0.4, 1, 1}), 3);
    EXPECT_EQ(sagittal.sliceThrough({-7, 1, 1}), 3) << "kept within the volume";
    EXPECT_EQ(sagittal.sliceThrough({99, 1, 1}), 0) << "kept within the volume";
}

TEST(SlicePlane, DirectionLettersNameEveryAxisLeanedAlong) {
    const struct {
        Vector3 direction;
        const char* letters;
    } cases[] = {
        {{1, 0, 0}, "L"},     {{-1, 0, 0}, "R"},          {{0, 1, 0}, "P"},        {{0, -1, 0}, "A"},
        {{0, 0, 1}, "S"},     {{0, 0, -1}, "I"},          {{0.6, -0.8, 0}, "AL"},  {{0.005, 0, -1}, "I"},
        {{0.5, 0.5, 0.7071}, "SLP"},
    };
    // Letters name every axis leaned along, strongest first: (0.6, -0.8, 0) reads A then L. A lean
    // as small as 0.005 is left out, and in SLP the equal x and y leans keep axis order.
    for (const auto& c : cases)
        EXPECT_EQ(directionLetters(c.direction).toStdString(), c.letters);
}

TEST(SlicePlane, StoredSlicesAreNamedByTheirPlaneAndLetteredAsStored) {
    const struct {
        const char* what;
        VolumeGeometry geometry;
        PlaneKind kind;
        EdgeLetters letters;
        std::array<PlaneKind, 3> across;  // the planes cut across columns, rows and slices
    } cases[] = {
        {"axial, head first", orientedGeometry({{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}), PlaneKind::Axial, {"R", "L", "A", "P"},
         {PlaneKind::Sagittal, PlaneKind::Coronal, PlaneKind::Axial}},
        {"axial with mirrored rows: lettered as drawn", orientedGeometry({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}),
         PlaneKind::Axial, {"L", "R", "P", "A"}, {PlaneKind::Sagittal, PlaneKind::Coronal, PlaneKind::Axial}},
        {"a coronal acquisition", orientedGeometry({{{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}}), PlaneKind::Coronal,
         {"R", "L", "S", "I"}, {PlaneKind::Sagittal, PlaneKind::Axial, PlaneKind::Coronal}},
        {"a sagittal acquisition", orientedGeometry({{{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}}), PlaneKind::Sagittal,
         {"A", "P", "S", "I"}, {PlaneKind::Coronal, PlaneKind::Axial, PlaneKind::Sagittal}},
        {"no orientation", VolumeGeometry::identity({1, 1, 1}), PlaneKind::Axial, {},
         {PlaneKind::Sagittal, PlaneKind::Coronal, PlaneKind::Axial}},
    };
    for (const auto& c : cases) {
        // asStored keeps the stored order whatever the orientation: axes 0, 1 and 2, none
        // reversed. The expected kind in each case is the plane the stored slice direction is
        // normal to.
        const SlicePlane stored = SlicePlane::asStored(kPlaneTestSizes, c.geometry);
        EXPECT_EQ(stored.kind(), c.kind) << c.what;
        EXPECT_EQ(stored.across(), (PlaneAxis{0, false})) << c.what;
        EXPECT_EQ(stored.down(), (PlaneAxis{1, false})) << c.what;
        EXPECT_EQ(stored.normal(), (PlaneAxis{2, false})) << c.what;
        // Letters follow the stored layout as drawn, so mirrored rows read L, R, P, A instead of
        // being turned back to R, L, A, P.
        EXPECT_EQ(stored.letters(), c.letters) << c.what;
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(planeAcross(axis, c.geometry), c.across[static_cast<std::size_t>(axis)]) << c.what << " axis " << axis;
    }
}
