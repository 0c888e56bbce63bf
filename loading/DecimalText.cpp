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

}  // namespace

float leadingFloat(std::string_view text) {
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", which are no decimal numbers.
    if (text.empty() || !isDigitOrPoint(text.front()))
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range)
        return std::numeric_limits<float>::quiet_NaN();
    if (error != std::errc())
        return 0;
    return static_cast<float>(negative ? -value : value);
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
