// The five matrix functions against their formulas and the cases that pin down their
// conventions (column-major storage, column vectors, handedness, depth range).
#include "viewer3d/MatrixUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Elements are compared in storage order; with column-major storage index i is column i / 4, row i
// % 4, which the failure message spells out.
void expectNear(const Float4x4& a, const Float4x4& b, float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.columns[i], b.columns[i], tolerance) << "element " << i << " (column " << i / 4 << ", row "
                                                           << i % 4 << ")";
}

// Treats p as a point with w = 1, so a translation moves it.
Float4 apply(const Float4x4& m, Float3 p) { return m * Float4{p.x, p.y, p.z, 1}; }

// The determinant of the upper-left 3 x 3 block, expanded along its first row; a value of -1 marks
// a basis that flips handedness.
float determinant3(const Float4x4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

}  // namespace

TEST(MatrixUtilitiesTest, RotationsMapTheAxesCounterClockwise) {
    struct Case {
        const char* name;
        float angle;
        Float3 axis, point, expected;
    };
    // Rotating by 2pi/3 about (1, 1, 1) cycles x to y to z; the axis (0, 3, 0) shows the axis need
    // not be unit length.
    const Case cases[] = {
        {"z by pi/2", kPi / 2, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {"x by pi/2", kPi / 2, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y by pi/2", kPi / 2, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"y by pi", kPi, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}},
        {"z by -pi/2", -kPi / 2, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},
        {"diagonal by 2pi/3", 2 * kPi / 3, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}},
        {"a point on the axis stays", 1.234f, {0, 3, 0}, {0, 5, 0}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        const Float4 p = apply(matrixRotation(c.angle, c.axis), c.point);
        EXPECT_NEAR(p.x, c.expected.x, 1e-6f) << c.name;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6f) << c.name;
        EXPECT_NEAR(p.z, c.expected.z, 1e-6f) << c.name;
        EXPECT_FLOAT_EQ(p.w, 1) << c.name;
    }
}

TEST(MatrixUtilitiesTest, IdentitiesAndTheFormulaElementByElement) {
    expectNear(matrixRotation(0, {0, 1, 0}), Float4x4::identity(), 0);
    expectNear(matrixRotation(0, {0.3f, -2, 7}), Float4x4::identity());
    expectNear(matrixRotation(0.7f, {0, 0, 2}), matrixRotation(0.7f, {0, 0, 1}));
    expectNear(matrixTranslation({0, 0, 0}), Float4x4::identity(), 0);
    expectNear(matrixScale({1, 1, 1}), Float4x4::identity(), 0);

    // Column 0 of a rotation about the normalised axis (x, y, z) is
    // (c + x x k, x y k + z s, x z k - y s, 0): the storage is column-major.
    const float x = 2 / 3.0f, y = -1 / 3.0f, z = 2 / 3.0f, c = std::cos(0.9f), s = std::sin(0.9f), k = 1 - c;
    // The axis (2, -1, 2) has length 3, which gives the unit components 2/3, -1/3, 2/3 used here.
    const Float4x4 r = matrixRotation(0.9f, {2, -1, 2});
    // Index 1 is column 0, row 1 and index 4 is column 1, row 0, so those two checks differ only
    // in the sign of the z s term.
    EXPECT_NEAR(r.columns[0], c + x * x * k, 1e-6f);
    EXPECT_NEAR(r.columns[1], x * y * k + z * s, 1e-6f);
    EXPECT_NEAR(r.columns[2], x * z * k - y * s, 1e-6f);
    EXPECT_NEAR(r.columns[4], x * y * k - z * s, 1e-6f);
    EXPECT_NEAR(r.columns[9], y * z * k - x * s, 1e-6f);
    EXPECT_EQ(r.columns[15], 1);
    EXPECT_EQ(r.columns[3], 0);
    EXPECT_EQ(r.columns[12], 0);

    const Float4x4 t = matrixTranslation({3, -4, 5});
    EXPECT_EQ(t.columns[12], 3);
    EXPECT_EQ(t.columns[13], -4);
    EXPECT_EQ(t.columns[14], 5);
    const Float4 moved = apply(t, {1, 1, 1});
    EXPECT_EQ(moved.x, 4);
    EXPECT_EQ(moved.y, -3);
    EXPECT_EQ(moved.z, 6);

    const Float4x4 sc = matrixScale({2, 3, 0.5f});
    EXPECT_EQ(sc.columns[0], 2);
    EXPECT_EQ(sc.columns[5], 3);
    EXPECT_EQ(sc.columns[10], 0.5f);
    EXPECT_EQ(sc.columns[15], 1);

    // A product applies its right factor first.
    const Float4 p = apply(matrixTranslation({1, 0, 0}) * matrixScale({2, 2, 2}), {1, 1, 1});
    // The scale by 2 takes (1, 1, 1) to (2, 2, 2) before the translation adds 1 to x, giving x = 3
    // and y = 2; translating first would give x = 4.
    EXPECT_EQ(p.x, 3);
    EXPECT_EQ(p.y, 2);
}

TEST(MatrixUtilitiesTest, LookAtIsLeftHandedWithForwardAlongPlusZ) {
    const Float4x4 v = matrixLookAt({0, 0, -2}, {0, 0, 0}, {0, 1, 0});
    // Rows r = (-1, 0, 0), u = (0, 1, 0), f = (0, 0, 1), stored as columns.
    const Float4x4 expected{{-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1}};
    // With the eye at z = -2 the translation column holds -dot(f, eye) = 2, so the point (1, 0, 0)
    // maps to (-1, 0, 2).
    expectNear(v, expected, 0);
    const Float4 p = apply(v, {1, 0, 0});
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.z, 2);
    EXPECT_NEAR(determinant3(v), -1, 1e-6f);

    // Any eye: the target lands on the +z axis at the eye's distance, the determinant is -1.
    const Float3 eye{1.5f, -0.7f, 2.2f};
    const Float4x4 w = matrixLookAt(eye, {0, 0, 0}, {0.2f, 1, 0.1f});
    const Float4 target = apply(w, {0, 0, 0});
    // Since the target is the origin, its view position is (0, 0, |eye|), and the eye itself maps
    // to the view origin.
    EXPECT_NEAR(target.x, 0, 1e-6f);
    EXPECT_NEAR(target.y, 0, 1e-6f);
    EXPECT_NEAR(target.z, std::sqrt(dot(eye, eye)), 1e-5f);
    EXPECT_NEAR(determinant3(w), -1, 1e-5f);
    const Float4 origin = apply(w, eye);
    EXPECT_NEAR(origin.x, 0, 1e-6f);
    EXPECT_NEAR(origin.z, 0, 1e-6f);
}

TEST(MatrixUtilitiesTest, PerspectiveFiguresAndDepthRange) {
    struct Case {
        float aspect, xs;
    };
    for (const Case c : {Case{1, 2.41557f}, Case{2, 1.207785f}, Case{0.5f, 4.83114f}, Case{800.0f / 600, 1.81168f}}) {
        const Float4x4 p = matrixPerspective(0.785f, c.aspect, 0.1f, 10);
        // The y scale is 1 / tan(0.785 / 2), about 2.41557, for every aspect, and the x scale is
        // that divided by the aspect: 2.41557 / (800 / 600) = 1.81168.
        EXPECT_NEAR(p.at(0, 0), c.xs, 1e-4f) << c.aspect;
        EXPECT_NEAR(p.at(1, 1), 2.41557f, 1e-4f);
        // With near 0.1 and far 10, far / (far - near) = 10 / 9.9 = 1.01010 and -near * far / (far
        // - near) = -0.10101; the 1 in row 3 copies z into w.
        EXPECT_NEAR(p.at(2, 2), 1.01010f, 1e-5f);
        EXPECT_NEAR(p.at(2, 3), -0.10101f, 1e-5f);
        EXPECT_EQ(p.at(3, 2), 1);
        EXPECT_EQ(p.at(3, 3), 0);
    }
    const Float4x4 p = matrixPerspective(0.785f, 1, 0.1f, 10);
    // Depth z / w runs from 0 at the near plane to 1 at the far one: (1.0101 * 10 - 0.10101) / 10
    // = 1.
    for (const auto& [z, depth] : {std::pair{0.1f, 0.0f}, std::pair{10.0f, 1.0f}}) {
        const Float4 clip = p * Float4{0, 0, z, 1};
        EXPECT_NEAR(clip.z / clip.w, depth, 1e-6f) << z;
    }
}
