#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Numbers in the text of files (DICOM values, NRRD header fields), always read in the C
// locale whatever the user's locale.

// The number at the start of the text, read as the C library reads it: leading whitespace
// skipped, an optional sign and a decimal number, stopping at the first other character;
// 0 when nothing is read. Not finite when the number does not fit a float.
float leadingFloat(std::string_view text);

// The number at the start of the text, read the same way, when one is read and it is a finite
// float; empty otherwise ("nan", "inf" and "abc" included).
std::optional<float> leadingFiniteFloat(std::string_view text);

// The integer at the start of the text, read the same way: leading whitespace skipped, an
// optional sign and decimal digits, stopping at the first other character; 0 when nothing is
// read. A number beyond the 64-bit range saturates.
std::int64_t leadingInteger(std::string_view text);

// The backslash-separated values of a decimal-string attribute, each trimmed of spaces; a
// value that is not a whole finite decimal number is absent.
std::vector<std::optional<double>> decimalValues(std::string_view text);
