/*
 * Builds each matrix from its sixteen floats in column order, or by editing the identity. Each
 * line of four in a brace list is therefore one column of the matrix, not a row.
 */
#include "viewer3d/MatrixUtilities.h"

#include <array>
#include <cmath>

Float4x4 matrixRotation(float angle, Float3 axis) {
    const Float3 a = normalize(axis);
    const float x = a.x, y = a.y, z = a.z;
    // This is the axis-angle formula, with k = 1 - cos shared by the axis's outer product. For
    // pi/2 about z, c is 0 and s is 1, and the first column comes out as (0, 1, 0): x turns onto
    // y.
    const float c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    Float4x4 m;
    m.columns = {c + x * x * k,     x * y * k + z * s, x * z * k - y * s, 0,  //
                 x * y * k - z * s, c + y * y * k,     y * z * k + x * s, 0,  //
                 x * z * k + y * s, y * z * k - x * s, c + z * z * k,     0,  //
                 0,                 0,                 0,                 1};
    return m;
}

Float4x4 matrixTranslation(Float3 t) {
    Float4x4 m = Float4x4::identity();
    // The offset sits in the fourth column, so it reaches a point through its w of 1 and leaves
    // directions (w 0) unmoved.
    m.at(0, 3) = t.x;
    m.at(1, 3) = t.y;
    m.at(2, 3) = t.z;
    return m;
}

Float4x4 matrixScale(Float3 s) {
    Float4x4 m = Float4x4::identity();
    m.at(0, 0) = s.x;
    m.at(1, 1) = s.y;
    m.at(2, 2) = s.z;
    return m;
}

Float4x4 matrixFromColumns(Float3 x, Float3 y, Float3 z) {
    Float4x4 m = Float4x4::identity();
    const std::array<Float3, 3> columns{x, y, z};
    for (int c = 0; c < 3; ++c) {
        m.at(0, c) = columns[static_cast<std::size_t>(c)].x;
        m.at(1, c) = columns[static_cast<std::size_t>(c)].y;
        m.at(2, c) = columns[static_cast<std::size_t>(c)].z;
    }
    return m;
}

Float4x4 matrixLookAt(Float3 eye, Float3 target, Float3 up) {
    const Float3 f = normalize(target - eye);
    const Float3 r = normalize(cross(f, up));
    // r and f are orthogonal unit vectors, so their cross product is already unit length.
    const Float3 u = cross(r, f);
    Float4x4 m;
    // The rotation's rows are r, u and f. The last column holds minus their dot products with eye,
    // so the eye maps to the origin.
    m.columns = {r.x,           u.x,           f.x,           0,  //
                 r.y,           u.y,           f.y,           0,  //
                 r.z,           u.z,           f.z,           0,  //
                 -dot(r, eye),  -dot(u, eye),  -dot(f, eye),  1};
    return m;
}

Float4x4 matrixPerspective(float fovy, float aspect, float nearZ, float farZ) {
    // ys is cot(fovy / 2), so a 90° field of view gives 1.
    const float ys = 1 / std::tan(fovy / 2);
    const float xs = ys / aspect;
    const float zs = farZ / (farZ - nearZ);
    Float4x4 m;
    // With near 1 and far 101, zs is 1.01: z 1 gives depth (1.01 - 1.01) / 1 = 0, and z 101 gives
    // (101 * 1.01 - 1.01) / 101 = 1. The 1 in the third column copies view z into w for the
    // perspective divide.
    m.columns = {xs, 0,  0,  0,  //
                 0,  ys, 0,  0,  //
                 0,  0,  zs, 1,  //
                 0,  0,  -nearZ * zs, 0};
    return m;
}
