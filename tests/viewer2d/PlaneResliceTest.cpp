// The planes computed on the CPU: the right voxel in the right place for a volume stored in
// any order, and the slabs' maximum, minimum and mean. The GPU's planes are compared with
// these pictures.
#include "viewer2d/PlaneReslice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// A patient-aligned grid: 4 voxels from right to left (x), 3 from front to back (y), 5 from
// feet to head (z), each holding a value that names its place.
constexpr std::array<std::uint64_t, 3> kGridSizes{4, 3, 5};
std::int16_t gridValue(std::uint64_t x, std::uint64_t y, std::uint64_t z) {
    return static_cast<std::int16_t>(x + 10 * y + 100 * z);
}

// How a file stores the grid: volume axis a holds patient axis `patientAxis[a]`, backwards
// when `mirrored[a]`.
struct GridStorage {
    const char* what;
    std::array<std::size_t, 3> patientAxis;
    std::array<bool, 3> mirrored;
};

struct StoredGrid {
    QXData volume;
    VolumeGeometry geometry;
};

StoredGrid storeGrid(const GridStorage& s, Vector3 patientSpacing = {0.5, 0.7, 2}) {
    std::array<std::uint64_t, 3> sizes{};
    StoredGrid out;
    out.geometry.oriented = true;
    for (std::size_t a = 0; a < 3; ++a) {
        sizes[a] = kGridSizes[s.patientAxis[a]];
        out.geometry.spacing[a] = patientSpacing[s.patientAxis[a]];
        out.geometry.directions[a] = {0, 0, 0};
        out.geometry.directions[a][s.patientAxis[a]] = s.mirrored[a] ? -1 : 1;
    }
    QByteArray bytes(static_cast<qsizetype>(sizes[0] * sizes[1] * sizes[2] * 2), '\0');
    auto* voxels = reinterpret_cast<std::int16_t*>(bytes.data());
    for (std::uint64_t k = 0; k < sizes[2]; ++k)
        for (std::uint64_t j = 0; j < sizes[1]; ++j)
            for (std::uint64_t i = 0; i < sizes[0]; ++i) {
                const std::array<std::uint64_t, 3> stored{i, j, k};
                std::array<std::uint64_t, 3> patient{};
                for (std::size_t a = 0; a < 3; ++a)
                    patient[s.patientAxis[a]] = s.mirrored[a] ? sizes[a] - 1 - stored[a] : stored[a];
                voxels[(k * sizes[1] + j) * sizes[0] + i] = gridValue(patient[0], patient[1], patient[2]);
            }
    out.volume.setWidth(sizes[0]);
    out.volume.setHeight(sizes[1]);
    out.volume.setDepth(sizes[2]);
    out.volume.setData(std::make_shared<const QByteArray>(bytes));
    return out;
}

std::vector<std::int16_t> resliceGrid(const StoredGrid& v, PlaneKind kind, int slice, const PlaneSlab& slab = {}) {
    const SlicePlane plane(kind, {v.volume.width(), v.volume.height(), v.volume.depth()}, v.geometry);
    return resliceImage(v.volume, plane, slice, slab);
}

}  // namespace

TEST(PlaneReslice, PlanesShowThePatientAsRadiologistsReadIt) {
    const StoredGrid v = storeGrid({"as the patient lies", {0, 1, 2}, {false, false, false}});
    struct Case {
        PlaneKind kind;
        int slice;
        std::uint64_t columns;
        // The patient's voxel shown at a column and row of the picture.
        std::function<std::int16_t(std::uint64_t, std::uint64_t)> expected;
    };
    const Case cases[] = {
        // From the feet: the patient's left to the right of the screen, the back at the bottom.
        {PlaneKind::Axial, 1, 4, [](auto c, auto r) { return gridValue(c, r, 1); }},
        // From the front: the head at the top.
        {PlaneKind::Coronal, 2, 4, [](auto c, auto r) { return gridValue(c, 2, 4 - r); }},
        // From the patient's left: the face to the left of the screen, counted from the left.
        {PlaneKind::Sagittal, 0, 3, [](auto c, auto r) { return gridValue(3, c, 4 - r); }},
        {PlaneKind::Sagittal, 3, 3, [](auto c, auto r) { return gridValue(0, c, 4 - r); }},
    };
    for (const Case& t : cases) {
        const std::vector<std::int16_t> image = resliceGrid(v, t.kind, t.slice);
        ASSERT_FALSE(image.empty()) << planeName(t.kind).toStdString();
        ASSERT_EQ(image.size() % t.columns, 0u);
        for (std::uint64_t i = 0; i < image.size(); ++i)
            ASSERT_EQ(image[i], t.expected(i % t.columns, i / t.columns))
                << planeName(t.kind).toStdString() << " slice " << t.slice << " pixel " << i;
    }
}

TEST(PlaneReslice, EveryStoredOrderGivesTheSamePictures) {
    const StoredGrid canonical = storeGrid({"as the patient lies", {0, 1, 2}, {false, false, false}});
    const GridStorage storages[] = {
        {"slices from head to feet", {0, 1, 2}, {false, false, true}},
        {"rows and columns mirrored", {0, 1, 2}, {true, true, false}},
        {"a coronal acquisition", {0, 2, 1}, {false, true, false}},
        {"a sagittal acquisition, all mirrored", {1, 2, 0}, {true, true, true}},
    };
    for (const GridStorage& s : storages) {
        const StoredGrid v = storeGrid(s);
        for (const PlaneKind kind : {PlaneKind::Axial, PlaneKind::Coronal, PlaneKind::Sagittal}) {
            const SlicePlane plane(kind, {v.volume.width(), v.volume.height(), v.volume.depth()}, v.geometry);
            const SlicePlane reference(kind, kGridSizes, canonical.geometry);
            EXPECT_DOUBLE_EQ(plane.widthMillimetres(), reference.widthMillimetres()) << s.what;
            EXPECT_DOUBLE_EQ(plane.heightMillimetres(), reference.heightMillimetres()) << s.what;
            EXPECT_EQ(plane.letters(), reference.letters()) << s.what;
            for (int slice = 0; slice < static_cast<int>(plane.slices()); ++slice)
                EXPECT_EQ(resliceGrid(v, kind, slice), resliceGrid(canonical, kind, slice))
                    << s.what << ", " << planeName(kind).toStdString() << " slice " << slice;
        }
    }
}

TEST(PlaneReslice, SlabsFoldTheSlicesAlongTheNormal) {
    // 3 x 3 x 5 voxels, 1 mm apart along z: all 0 but a bright voxel at (1, 1, 3) and a dark
    // one at (2, 1, 1).
    QByteArray bytes(3 * 3 * 5 * 2, '\0');
    auto* voxels = reinterpret_cast<std::int16_t*>(bytes.data());
    voxels[(3 * 3 + 1) * 3 + 1] = 1000;
    voxels[(1 * 3 + 1) * 3 + 2] = -1000;
    StoredGrid v;
    v.volume.setWidth(3);
    v.volume.setHeight(3);
    v.volume.setDepth(5);
    v.volume.setData(std::make_shared<const QByteArray>(bytes));
    v.geometry = VolumeGeometry::identity({0.5, 0.5, 1});
    const std::size_t bright = 1 * 3 + 1, dark = 1 * 3 + 2;
    const struct {
        int slice;
        PlaneSlab slab;
        std::int16_t atBright, atDark;
        const char* what;
    } cases[] = {
        {2, {0, SlabMode::Maximum}, 0, 0, "no slab: the slice alone"},
        {2, {0.9, SlabMode::Maximum}, 0, 0, "thinner than the spacing: the slice alone"},
        {2, {2, SlabMode::Maximum}, 1000, 0, "maximum over slices 1 to 3"},
        {2, {2, SlabMode::Minimum}, 0, -1000, "minimum over slices 1 to 3"},
        {2, {2, SlabMode::Mean}, 333, -333, "mean over slices 1 to 3, rounded"},
        {0, {4, SlabMode::Mean}, 0, -333, "at the edge: slices 0 to 2, the missing ones left out"},
        {4, {20, SlabMode::Mean}, 200, -200, "thicker than the volume: all five"},
        {4, {2, SlabMode::Maximum}, 1000, 0, "at the other edge: slices 3 and 4"},
    };
    for (const auto& c : cases) {
        const std::vector<std::int16_t> image = resliceGrid(v, PlaneKind::Axial, c.slice, c.slab);
        ASSERT_EQ(image.size(), 9u) << c.what;
        EXPECT_EQ(image[bright], c.atBright) << c.what;
        EXPECT_EQ(image[dark], c.atDark) << c.what;
        EXPECT_EQ(image[0], 0) << c.what;
    }
    // Along another plane's normal the same voxels fold: the coronal slab through y = 1.
    const std::vector<std::int16_t> coronal = resliceGrid(v, PlaneKind::Coronal, 1, {1.5, SlabMode::Maximum});
    ASSERT_EQ(coronal.size(), 15u);
    EXPECT_EQ(coronal[(4 - 3) * 3 + 1], 1000);
}

TEST(PlaneReslice, RefusesWhatItCannotRead) {
    const StoredGrid v = storeGrid({"as the patient lies", {0, 1, 2}, {false, false, false}});
    const SlicePlane axial(PlaneKind::Axial, kGridSizes, v.geometry);
    EXPECT_TRUE(resliceImage(v.volume, axial, -1).empty());
    EXPECT_TRUE(resliceImage(v.volume, axial, 5).empty());
    const SlicePlane otherVolume(PlaneKind::Axial, {4, 3, 6}, v.geometry);
    EXPECT_TRUE(resliceImage(v.volume, otherVolume, 0).empty());
    QXData shortBuffer = v.volume;
    shortBuffer.setData(std::make_shared<const QByteArray>(QByteArray(10, '\0')));
    EXPECT_TRUE(resliceImage(shortBuffer, axial, 0).empty());
}
