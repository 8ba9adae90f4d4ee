#include "calc/number_field.h"

#include <charconv>
#include <cmath>

namespace quorvale {

std::string_view trimmedField(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::optional<double> readNumberFieldInFull(std::string_view text) {
    text = trimmedField(text);
    if (text.empty()) return 0.0;
    const bool plus = text.front() == '+';
    if (plus) text.remove_prefix(1);
    // from_chars would read "inf" and "nan"; only digits may begin a number here.
    const char first = text.empty() ? '\0' : text.front();
    if (plus && first == '-') return std::nullopt;
    const char second = text.size() > 1 ? text[1] : '\0';
    const bool digitFirst = (first >= '0' && first <= '9') || first == '.' ||
                            (first == '-' && ((second >= '0' && second <= '9') || second == '.'));
    if (!digitFirst) return std::nullopt;
    double value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string messageNumber(double x) {
    std::string s = std::to_string(x);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

}  // namespace quorvale
