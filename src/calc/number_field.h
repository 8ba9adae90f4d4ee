#pragma once
// Numbers as the command-line tools read them from a CSV field or an argument.
#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

// The largest amount the tools take: the form's single-precision amounts still hold dollars
// there.
inline constexpr double kLargestAmount = 1e9;

// A number as a message quotes it: six decimals at most, without trailing zeros ("12.5", "3").
std::string messageNumber(double x);

// The field without blanks or tabs around it.
std::string_view trimmedField(std::string_view text);
// A decimal number (optional sign, digits, a decimal point, an exponent) with blanks around
// it; an empty field is 0. Nothing for any other text, or for infinities and NaN.
std::optional<double> readNumberFieldInFull(std::string_view text);
inline std::optional<double> readNumberField(std::string_view text) {
    // Most fields of a large input are plain whole numbers: read them at once.
    if (!text.empty() && text.size() <= 15) {
        std::size_t i = text[0] == '-' ? 1 : 0;
        const std::size_t digitsFrom = i;
        long long n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') n = n * 10 + (text[i++] - '0');
        if (i == text.size() && i > digitsFrom) return static_cast<double>(digitsFrom ? -n : n);
    }
    return readNumberFieldInFull(text);
}

}  // namespace quorvale
