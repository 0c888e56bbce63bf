/*
 * Implements the matrix and vector arithmetic on the column-major storage. Every element goes
 * through at(row, column), so the loops read in mathematical row and column order.
 */
#include "viewer3d/Float4x4.h"

#include <cmath>

Float4x4 Float4x4::identity() {
    // A default matrix is all zeros, so only the diagonal needs setting.
    Float4x4 m;
    for (int i = 0; i < 4; ++i)
        m.at(i, i) = 1;
    return m;
}

Float4x4 operator*(const Float4x4& a, const Float4x4& b) {
    Float4x4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.at(row, k) * b.at(k, c);
            r.at(row, c) = sum;
        }
    return r;
}

Float4 operator*(const Float4x4& m, const Float4& p) {
    const float v[4] = {p.x, p.y, p.z, p.w};
    float r[4] = {};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            r[row] += m.at(row, k) * v[k];
    return {r[0], r[1], r[2], r[3]};
}

Float3 operator-(Float3 a, Float3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

float dot(Float3 a, Float3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Float3 cross(Float3 a, Float3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

Float3 normalize(Float3 a) {
    // A zero vector has length 0, and the division then gives NaN components.
    const float length = std::sqrt(dot(a, a));
    return {a.x / length, a.y / length, a.z / length};
}
