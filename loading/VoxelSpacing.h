#pragma once

#include <optional>

// The voxel spacings, in millimetres, that a volume may have: from 0.0001 mm (0.1 micrometre)
// to 10 m. Anything outside cannot be a medical image's and would break the viewers' geometry:
// a spacing of 0 collapses a slice, one of 1e38 overflows its extent.
constexpr float kSmallestSpacing = 1e-4f;
constexpr float kLargestSpacing = 1e4f;

// The spacing as the float that is stored, when that float lies in the range; empty for zero,
// negative, non-finite values and for values the float turns into 0 or infinity.
std::optional<float> usableSpacing(double millimetres);
