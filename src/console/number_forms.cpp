#include "console/number_forms.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace quorvale {
namespace {

// a followed by b. (Built by appending: GCC 12 warns falsely (-Wrestrict) about a text joined
// to a temporary string with "+" in an optimised build.)
std::string joined(std::string_view a, std::string_view b) {
    std::string out;
    out.reserve(a.size() + b.size());
    out.append(a);
    out.append(b);
    return out;
}

std::string nonFinite(float value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Inf" : "Inf";
}

// Seven significant digits of |value| (trailing zeros dropped) and the decimal exponent of
// the first digit.
void sevenDigits(float value, std::string& digits, int& exponent) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(value)));
    std::string_view text(buf);
    auto e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e))
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    exponent = std::atoi(buf + e + 1);
}

std::string unsignedPlain(float value) {
    if (value == 0) return "0";
    std::string digits;
    int exponent = 0;
    sevenDigits(value, digits, exponent);
    const int count = static_cast<int>(digits.size());
    const bool fixed =
        exponent < 7 && (exponent >= 0 || (exponent >= -3 && count - exponent - 1 <= 7));
    if (!fixed) {
        std::string out(1, digits[0]);
        if (count > 1) out = joined(joined(out, "."), std::string_view(digits).substr(1));
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + exp;
    }
    if (exponent < 0) return joined(joined(".", std::string(-exponent - 1, '0')), digits);
    if (count <= exponent + 1) return digits + std::string(exponent + 1 - count, '0');
    const std::string_view all(digits);
    return joined(joined(all.substr(0, exponent + 1), "."), all.substr(exponent + 1));
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// The whole-number digits of |value|, rounded half away from zero on its shortest decimal form.
std::string roundedDigits(float value) {
    char buf[64];
    auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed);
    std::string text = ec == std::errc() ? std::string(buf, end) : std::string("0");
    auto point = text.find('.');
    std::string whole = text.substr(0, point);
    if (point != std::string::npos && point + 1 < text.size() && text[point + 1] >= '5') {
        int i = static_cast<int>(whole.size()) - 1;
        while (i >= 0 && whole[i] == '9') whole[i--] = '0';
        if (i < 0) {
            whole.insert(whole.begin(), '1');
        } else {
            ++whole[i];
        }
    }
    auto first = whole.find_first_not_of('0');
    return first == std::string::npos ? "0" : whole.substr(first);
}

}  // namespace

std::string joinedNumber(float value) {
    if (!std::isfinite(value)) return joined(value < 0 ? "" : " ", nonFinite(value));
    return joined(std::signbit(value) && value != 0 ? "-" : " ", unsignedPlain(value));
}

std::string plainNumber(float value) { return joined(joinedNumber(value), " "); }

std::string formatMask(float value, std::string_view mask) {
    const std::size_t width = mask.size();
    std::string text;
    if (!std::isfinite(value)) {
        text = joined("%", nonFinite(value));
    } else {
        std::string digits = roundedDigits(value);
        if (mask.find(',') != std::string_view::npos) digits = groupThousands(digits);
        if (mask.substr(0, 2) == "$$") digits = joined("$", digits);
        if (value < 0 && digits.find_first_not_of("$0,") != std::string::npos)
            digits = joined("-", digits);
        text = digits.size() > width ? joined("%", digits) : digits;
    }
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

double leadingNumber(std::string_view text) {
    std::string compact;
    for (char c : text)
        if (c != ' ') compact.push_back(c);
    std::size_t i = 0;
    const std::size_t n = compact.size();
    auto isDigit = [&](std::size_t k) { return k < n && compact[k] >= '0' && compact[k] <= '9'; };
    bool negative = false;
    if (i < n && (compact[i] == '+' || compact[i] == '-')) negative = compact[i++] == '-';
    const std::size_t start = i;
    std::size_t mantissaDigits = 0;
    while (isDigit(i)) ++i, ++mantissaDigits;
    if (mantissaDigits > 0 && i < n && compact[i] == '.') {
        ++i;
        while (isDigit(i)) ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0) return 0.0;
    std::size_t end = i;
    if (i < n && (compact[i] == 'E' || compact[i] == 'e')) {
        std::size_t k = i + 1;
        if (k < n && (compact[k] == '+' || compact[k] == '-')) ++k;
        if (isDigit(k)) {
            while (isDigit(k)) ++k;
            end = k;
        }
    }
    double value = 0.0;
    const char* first = compact.data() + start;
    auto [ptr, ec] =
        std::from_chars(first, compact.data() + end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small gives 0.
        const std::string_view rest(first, end - start);
        auto e = rest.find_first_of("Ee");
        const bool tiny = e != std::string_view::npos && rest.substr(e + 1, 1) == "-";
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc()) {
        value = 0.0;
    }
    return negative ? -value : value;
}

std::string exactNumberText(float value) {
    if (!std::isfinite(value)) return value < 0 ? "-1E+39" : " 1E+39";
    char buf[48];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, ec == std::errc() ? end : buf);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return value < 0 ? text : " " + text;
}

}  // namespace quorvale
