#include "loading/DecimalText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigitOrPoint(char c) {
    return (c >= '0' && c <= '9') || c == '.';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// The number at the start of the text as a float: empty when no number is read, not finite
// when it does not fit a float.
std::optional<float> leadingNumber(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", which are no decimal numbers.
    if (text.empty() || !isDigitOrPoint(text.front()))
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<float>::quiet_NaN();
    if (error != std::errc())
        return std::nullopt;
    // A double beyond the float's range has no float to become.
    if (value > std::numeric_limits<float>::max())
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(negative ? -value : value);
}

}  // namespace

float leadingFloat(std::string_view text) { return leadingNumber(text).value_or(0.0f); }

std::optional<float> leadingFiniteFloat(std::string_view text) {
    const std::optional<float> value = leadingNumber(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

std::int64_t leadingInteger(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    // from_chars takes a minus sign but no plus sign, and "+-1" is no number.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return 0;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return text.starts_with('-') ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
    return error == std::errc() ? value : 0;
}

std::vector<std::optional<double>> decimalValues(std::string_view text) {
    std::vector<std::optional<double>> values;
    while (true) {
        const std::size_t split = text.find('\\');
        const std::string_view token = trimmed(text.substr(0, split));
        // A decimal string may carry a plus sign, which from_chars does not accept.
        const std::string_view number = token.starts_with('+') ? token.substr(1) : token;
        double value = 0;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        const bool whole = error == std::errc() && end == number.data() + number.size() &&
                           !number.empty() && (isDigitOrPoint(number.front()) || number.front() == '-');
        values.push_back(whole && std::isfinite(value) ? std::optional<double>(value) : std::nullopt);
        if (split == std::string_view::npos)
            break;
        text.remove_prefix(split + 1);
    }
    return values;
}
