#pragma once

#include <array>

// Vectors and a 4 x 4 matrix of 32-bit floats as the GPU records hold them. The matrix is
// column-major (four columns of four floats) and acts on column vectors: a point p maps to
// M * p, and A * B applies B first.
struct Float3 {
    float x = 0, y = 0, z = 0;
};

struct Float4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Float4x4 {
    std::array<float, 16> columns{};  // column c, row r at columns[4 * c + r]

    static Float4x4 identity();
    float at(int row, int column) const { return columns[static_cast<std::size_t>(4 * column + row)]; }
    float& at(int row, int column) { return columns[static_cast<std::size_t>(4 * column + row)]; }
    bool operator==(const Float4x4&) const = default;
};

Float4x4 operator*(const Float4x4& a, const Float4x4& b);
Float4 operator*(const Float4x4& m, const Float4& p);

Float3 operator-(Float3 a, Float3 b);
float dot(Float3 a, Float3 b);
Float3 cross(Float3 a, Float3 b);
// a / |a| in single precision.
Float3 normalize(Float3 a);
