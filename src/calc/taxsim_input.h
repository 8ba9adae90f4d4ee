#pragma once
// The input of the batch calculator and of the tables: the header row's columns, and the
// fields of the rows read where they lie, at the speed of the input (the numbers of simple
// forms read as a line is split). Pure: no input, no output.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "calc/taxsim.h"

namespace quorvale::taxsim {

// A field as a message quotes it: control characters and bytes above 126 as '?', at most 40
// characters, then "..." when there were more; no input can write escape sequences onto the
// terminal.
std::string shownField(std::string_view text);

// The columns of a header row of column names.
struct InputHeader {
    std::vector<std::optional<Column>> columns;  // each field's column; none for a name not read
    std::vector<std::string> names;              // each field's name, trimmed, in lower case
};
// What is wrong with a header row, without where it is.
class HeaderProblem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The names of a header's fields (a byte order mark before the first, as a spreadsheet may
// write, left out; the names in any case): throws HeaderProblem for the first field with no
// name or with a name given before.
InputHeader readInputHeader(const std::vector<std::string_view>& fields);
// The first column every row needs (year, then mstat) that the header does not name.
std::optional<Column> missingRequiredColumn(const InputHeader& header);

// Ten to the power of 0 to 15, each exact in a double.
inline constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A field read as a line is split, when it is a number of a simple form: empty (0), a whole
// number of up to 11 digits, or up to 11 digits, a point and more digits (15 digits in all),
// a minus first allowed. The value is what the full reading of the field gives
// (readNumberField): a whole number through a long long (so "-0" is 0), a decimal as its
// digits divided by a power of ten, one division of two exact doubles, correctly rounded just
// as from_chars rounds the decimal. The field begins at p and ends at a comma or at `end`.
// Returns the end of the field, or nullptr for a field of any other form.
[[gnu::always_inline]] inline const char* simpleNumber(const char* p, const char* end,
                                                       double& value) {
    if (p == end || *p == ',') {
        value = 0;
        return p;
    }
    const bool minus = *p == '-';
    p += minus;
    const char* const digits = p;
    std::uint64_t n = 0;
    while (p != end) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9) break;
        n = n * 10 + d;
        ++p;
    }
    const auto whole = p - digits;
    if (whole == 0 || whole > 11) return nullptr;
    if (p == end || *p == ',') {
        const auto w = static_cast<long long>(n);
        value = static_cast<double>(minus ? -w : w);
        return p;
    }
    if (*p != '.') return nullptr;
    const char* const fraction = ++p;
    while (p != end) {
        const unsigned d = static_cast<unsigned char>(*p) - unsigned{'0'};
        if (d > 9) break;
        n = n * 10 + d;
        ++p;
    }
    const auto places = p - fraction;
    if (places == 0 || whole + places > 15 || (p != end && *p != ',')) return nullptr;
    const double x = static_cast<double>(n) / kPowersOfTen[places];
    value = minus ? -x : x;
    return p;
}

// The lowest n bytes of a word, for n from 0 to 8.
inline constexpr std::uint64_t kLowBytes[] = {0,
                                              0xFF,
                                              0xFFFF,
                                              0xFFFFFF,
                                              0xFFFFFFFF,
                                              0xFFFFFFFFFF,
                                              0xFFFFFFFFFFFF,
                                              0xFFFFFFFFFFFFFF,
                                              0xFFFFFFFFFFFFFFFF};

// The same reading of a field whose end is known (a comma or the line's end at `end`, none
// before): a whole number of up to 8 digits, a minus first allowed, read 8 bytes at a time
// when 8 bytes from its first digit are readable (before `readable`); any other field through
// simpleNumber. False for a field of no simple form.
[[gnu::always_inline]] inline bool simpleField(const char* p, const char* end, const char* readable,
                                               double& value) {
    const auto size = static_cast<std::size_t>(end - p);
    if (size == 0) {
        value = 0;
        return true;
    }
    const bool negative = *p == '-';
    const char* const first = p + negative;
    const std::size_t digits = size - negative;
    if (digits - 1 < 8 && readable - first >= 8) {
        std::uint64_t word;
        std::memcpy(&word, first, 8);
        // Each byte of a digit becomes its value, 0 to 9; any other byte is above 9 and is
        // marked in its top bit (a carry of the test goes to higher bytes only, which are
        // after it).
        const std::uint64_t x = word ^ 0x3030303030303030u;
        const std::uint64_t other = ((x + 0x7676767676767676u) | x) & 0x8080808080808080u;
        if ((other & kLowBytes[digits]) == 0) {
            // The digits moved to the top bytes (zeros before them), then paired: two digits in
            // each 16 bits, four in each 32, then all eight.
            std::uint64_t v = x << (8 * (8 - digits));
            v = v * 10 + (v >> 8);
            v = (((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32))) +
                 (((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32)))) >>
                32;
            // Negated without a branch (fields of either sign follow each other in no order).
            const auto sign = -static_cast<long long>(negative);
            value = static_cast<double>((static_cast<long long>(v) ^ sign) - sign);
            return true;
        }
    }
    return simpleNumber(p, end, value) == end;
}

// The places of the commas of a line of `size` bytes at `line` as bits, bit i of words[i / 64]
// for byte i (`words` holding size / 64 + 1 of them); the bytes before `readable` may be looked
// at. Returns the number of words written, size / 64 + 1.
std::size_t commaBits(const char* line, std::size_t size, const char* readable,
                      std::uint64_t* words);

}  // namespace quorvale::taxsim
