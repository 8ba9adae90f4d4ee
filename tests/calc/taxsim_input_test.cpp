// The batch calculator's fast ways through its input and output give exactly what the full ways
// give: the numbers of simple fields read as a line is split, and the amounts of the output.
#include "calc/taxsim_input.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/number_field.h"
#include "calc/taxsim_output.h"

namespace quorvale {
namespace {

using taxsim::simpleNumber;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The field read alone, as the fast way reads it: nothing when it is not of a simple form.
std::optional<double> simple(const std::string& field) {
    double value = -1;
    const char* end = simpleNumber(field.data(), field.data() + field.size(), value);
    if (!end) return std::nullopt;
    EXPECT_EQ(end, field.data() + field.size()) << field;
    return value;
}

TEST(TaxsimInput, SimpleFieldsReadAsTheFullReadingDoes) {
    const struct {
        const char* field;
        bool simple;
    } cases[] = {
        {"", true},
        {"0", true},
        {"-0", true},
        {"7", true},
        {"-7", true},
        {"12345678901", true},
        {"-99999999999", true},
        {"123456789012", false},
        {"0.5", true},
        {"-0.0", true},
        {"-0.00", true},
        {"1.25", true},
        {"0.1", true},
        {"0.3", true},
        {"2.675", true},
        {"1234567.12345678", true},
        {"1234567.123456789", false},
        {"12345678901.1234", true},
        {"1.00000000000000", true},
        {"1.000000000000000", false},
        {".5", false},
        {"5.", false},
        {"-", false},
        {"-.5", false},
        {"+5", false},
        {" 5", false},
        {"5 ", false},
        {"1e3", false},
        {"1.5e3", false},
        {"0x10", false},
        {"--1", false},
        {"1-", false},
        {"1.2.3", false},
        {"\"1\"", false},
        {"inf", false},
        {"nan", false},
        {"000000000001", false},
        {"00000000001", true},
        {"\t1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        const std::optional<double> fast = simple(c.field);
        EXPECT_EQ(fast.has_value(), c.simple);
        if (!fast) continue;
        const std::optional<double> full = readNumberField(c.field);
        ASSERT_TRUE(full);
        EXPECT_TRUE(sameBits(*fast, *full)) << *fast << " " << *full;
    }
    // "-0" is 0 read as a whole number, "-0.0" minus 0 as from_chars gives it.
    EXPECT_FALSE(std::signbit(*simple("-0")));
    EXPECT_TRUE(std::signbit(*simple("-0.0")));
}

// Millions of fields of every simple form, and of forms near them, give the same bits as the
// full reading wherever the fast way takes them.
TEST(TaxsimInput, MillionsOfRandomFieldsReadAsTheFullReadingDoes) {
    std::mt19937_64 random(20240611);
    const char alphabet[] = "0123456789-.e+ ";
    long taken = 0;
    for (int i = 0; i < 3'000'000; ++i) {
        std::string field;
        const auto form = random() % 4;
        if (form == 0) {  // any short text of number characters
            const auto length = random() % 8;
            for (std::size_t k = 0; k < length; ++k) field += alphabet[random() % 15];
        } else {  // digits, a point and more digits, of every length up to 16 in all
            if (random() % 3 == 0) field += '-';
            const auto whole = 1 + random() % 12, places = random() % 8;
            for (std::size_t k = 0; k < whole; ++k) field += static_cast<char>('0' + random() % 10);
            if (places > 0 || form == 3) field += '.';
            for (std::size_t k = 0; k < places; ++k)
                field += static_cast<char>('0' + random() % 10);
        }
        const std::optional<double> fast = simple(field);
        if (!fast) continue;
        ++taken;
        const std::optional<double> full = readNumberField(field);
        ASSERT_TRUE(full) << field;
        ASSERT_TRUE(sameBits(*fast, *full)) << field << ": " << *fast << " " << *full;
        ASSERT_LE(std::fabs(*fast), 1e11) << field;
    }
    EXPECT_GT(taken, 1'500'000);
}

// A line of fields is read field by field up to each comma, the last up to the line's end.
TEST(TaxsimInput, FieldsOfALineEndAtItsCommas) {
    const std::string line = "1,-2,,3.5,-0.25,77";
    const double expected[] = {1, -2, 0, 3.5, -0.25, 77};
    const char* p = line.data();
    const char* const end = p + line.size();
    for (double e : expected) {
        double value = 0;
        p = simpleNumber(p, end, value);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(value, e);
        if (p != end) ++p;
    }
    EXPECT_EQ(p, end);
}

// A field whose end is known reads as simpleNumber reads it, whether 8 bytes from its first
// digit are readable (read at once) or not, whatever bytes follow it: the cases above and
// millions of random fields, each followed by a comma, digits or a line end.
TEST(TaxsimInput, FieldsBetweenCommasReadAsSimpleNumberReadsThem) {
    std::mt19937_64 random(20270103);
    const char alphabet[] = "0123456789-.e+, ";
    const char* const after[] = {"", ",", "9", "\n", ",123456789", "12345678901234567890"};
    long fast = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        std::string field;
        if (random() % 4 == 0) {
            const auto length = random() % 11;
            for (std::size_t k = 0; k < length; ++k) field += alphabet[random() % 16];
        } else {
            if (random() % 3 == 0) field += '-';
            const auto digits = random() % 12;
            for (std::size_t k = 0; k < digits; ++k)
                field += static_cast<char>('0' + random() % 10);
            if (random() % 8 == 0) field += ".5";
        }
        if (field.find(',') != std::string::npos) continue;  // a field holds no comma
        const std::string text = field + after[random() % std::size(after)];
        const char* const p = text.data();
        const char* const end = p + field.size();
        double expected = -1;
        const char* const stop = simpleNumber(p, end, expected);
        const bool simple = stop == end;
        for (const char* readable : {end, p + text.size()}) {
            double value = -1;
            ASSERT_EQ(taxsim::simpleField(p, end, readable, value), simple) << text;
            if (simple) {
                ASSERT_TRUE(sameBits(value, expected)) << text << ": " << value;
            }
        }
        fast += simple && text.size() - (field[0] == '-') >= 8;
    }
    EXPECT_GT(fast, 200'000);  // the 8-byte reading was taken
}

// The commas of lines of every length up to a few blocks of 64 bytes, as bits: each byte that is
// one, none of those after the line however many may be looked at.
TEST(TaxsimInput, CommaBitsMarkEveryCommaOfTheLineAndNoneAfterIt) {
    std::mt19937_64 random(7);
    for (std::size_t size = 0; size < 300; ++size) {
        std::string text;
        for (std::size_t k = 0; k < size + 40; ++k) text += random() % 3 == 0 ? ',' : '7';
        for (std::size_t readable : {size, size + 1, size + 15, size + 40}) {
            std::uint64_t words[8] = {};
            ASSERT_EQ(taxsim::commaBits(text.data(), size, text.data() + readable, words),
                      size / 64 + 1);
            for (std::size_t i = 0; i < 8 * 64; ++i) {
                const bool bit = (words[i / 64] >> (i % 64)) & 1;
                ASSERT_EQ(bit, i < size && text[i] == ',') << size << " " << readable << " " << i;
            }
        }
    }
}

// The header both the batch calculator and the tables read: names trimmed and in lower case, a
// byte order mark first left out, a field without a name or a name twice refused.
TEST(TaxsimInput, HeaderNamesTheColumnsOfItsFields) {
    const taxsim::InputHeader h =
        taxsim::readInputHeader({"\xEF\xBB\xBFYear", " mstat\t", "weight", "PWAGES"});
    EXPECT_EQ(h.names, (std::vector<std::string>{"year", "mstat", "weight", "pwages"}));
    EXPECT_EQ(h.columns, (std::vector<std::optional<taxsim::Column>>{
                             taxsim::Year, taxsim::Mstat, std::nullopt, taxsim::Pwages}));
    EXPECT_EQ(taxsim::missingRequiredColumn(h), std::nullopt);
    EXPECT_EQ(taxsim::missingRequiredColumn(taxsim::readInputHeader({"mstat"})), taxsim::Year);
    EXPECT_EQ(taxsim::missingRequiredColumn(taxsim::readInputHeader({"year", "x"})), taxsim::Mstat);
    const struct {
        std::vector<std::string_view> fields;
        const char* problem;
    } bad[] = {
        {{"year", " ", "mstat"}, "field 2 has no column name"},
        {{"year", "mstat", "YEAR "}, "the column year is twice"},
        {{"a\x1b", "A\x1b"}, "the column a? is twice"},
    };
    for (const auto& b : bad) {
        try {
            taxsim::readInputHeader(b.fields);
            ADD_FAILURE() << b.problem;
        } catch (const taxsim::HeaderProblem& e) {
            EXPECT_STREQ(e.what(), b.problem);
        }
    }
    EXPECT_EQ(taxsim::shownField(std::string(45, 'x') + "\n"), std::string(40, 'x') + "...");
}

// The amount writer as it was before it wrote the whole dollars with to_chars and the cents
// from a table: every amount must give the same bytes.
std::string amountBefore(double x) {
    char out[64];
    char* p = out;
    if (x == 0) return "0.00";
    if (!(std::fabs(x) < 1e15))
        return std::string(out, std::to_chars(p, p + 48, x, std::chars_format::scientific, 6).ptr);
    const double scaled = x < 0 ? x * -100 + 0.5 : x * 100 + 0.5;
    auto c = static_cast<unsigned long long>(scaled);
    if (x < 0 && c > 0) *p++ = '-';
    char digits[24];
    char* d = digits + sizeof digits;
    *--d = static_cast<char>('0' + c % 10);
    *--d = static_cast<char>('0' + c / 10 % 10);
    *--d = '.';
    c /= 100;
    do {
        *--d = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c > 0);
    const auto n = static_cast<std::size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, n);
    return std::string(out, p + n);
}

std::string amountNow(double x) {
    char out[64];
    return std::string(out, taxsim::putAmount(out, x));
}

TEST(TaxsimOutput, AmountsAreWrittenAsBefore) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {0, "0.00"},
        {-0.0, "0.00"},
        {0.004, "0.00"},
        {-0.004, "0.00"},
        {0.005, "0.01"},
        {-0.005, "-0.01"},
        {1.005, "1.00"},  // 1.005 is below the half in binary
        {2.5, "2.50"},
        {-1234567.891, "-1234567.89"},
        {99.995, "100.00"},
        {100, "100.00"},
        {9.99, "9.99"},
        {10, "10.00"},
        {-0.01, "-0.01"},
        {12345678.5, "12345678.50"},
        {99999999.99, "99999999.99"},
        {100000000, "100000000.00"},
        {-100000000.01, "-100000000.01"},
        {999999999999999.9, "999999999999999.84"},
        {1e15, "1.000000e+15"},
        {-1e15, "-1.000000e+15"},
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(amountNow(c.x), c.text) << c.x;
        EXPECT_EQ(amountBefore(c.x), c.text) << c.x;
    }
}

TEST(TaxsimOutput, MillionsOfRandomAmountsAreWrittenAsBefore) {
    std::mt19937_64 random(19900101);
    for (int i = 0; i < 4'000'000; ++i) {
        double x;
        switch (random() % 4) {
            case 0:  // whole cents of every size
                x = static_cast<double>(random() % 100'000'000'000'000ULL) / 100;
                break;
            case 1:  // a half of a cent, and next to it
                x = (static_cast<double>(random() % 10'000'000'000ULL) + 0.5) / 100;
                x = std::nextafter(x, random() % 2 ? 0.0 : 1e300);
                break;
            case 2: {  // any double from a thousandth to beyond the largest written in full
                const double e = -3 + static_cast<double>(random() % 1900) / 100;
                x = std::pow(10.0, e) * (1 + static_cast<double>(random() % 1000) / 1000);
                break;
            }
            default:  // any bits at all
                const std::uint64_t bits = random();
                std::memcpy(&x, &bits, sizeof x);
                break;
        }
        if (random() % 2) x = -x;
        ASSERT_EQ(amountNow(x), amountBefore(x)) << x;
    }
}

}  // namespace
}  // namespace quorvale
