#include "console/number_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvale {
namespace {

struct MaskCase {
    float value;
    const char* mask;
    const char* expected;
};

TEST(NumberForms, MasksRoundHalvesAwayFromZeroAndGroup) {
    const MaskCase cases[] = {
        {2917.50f, "#,###,###", "    2,918"},
        {-2917.50f, "#,###,###", "   -2,918"},
        {2917.49f, "#,###,###", "    2,917"},
        {1234567, "#,###,###", "1,234,567"},
        {12345678, "#,###,###", "%12,345,678"},
        {-1234567, "#,###,###", "%-1,234,567"},
        {0, "#,###,###", "        0"},
        {-0.4f, "#,###,###", "        0"},
        {-5000, "#,###,###", "   -5,000"},
        {1567.5001f, "#,###,###", "    1,568"},
        {750, "$$#,###,###", "       $750"},
        {-750, "$$#,###,###", "      -$750"},
        {1234567, "$$#,###,###", " $1,234,567"},
        {4, "##", " 4"},
        {100, "##", "%100"},
        {1600, "#,###", "1,600"},
        {0, "#,###", "    0"},
        {12345678, "##,###,###", "12,345,678"},
        {150, "###,###", "    150"},
        {999.5f, "###,###", "  1,000"},
        {-150, "##,###,###", "      -150"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatMask(c.value, c.mask), c.expected) << c.value << " in " << c.mask;
}

TEST(NumberForms, MasksGiveDefinedTextForValuesADamagedFileCanHold) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(formatMask(std::nanf(""), "#,###,###"), "     %NaN");
    EXPECT_EQ(formatMask(inf, "#,###,###"), "     %Inf");
    EXPECT_EQ(formatMask(-inf, "##"), "%-Inf");
    const std::string huge = formatMask(1e38f, "#,###,###");
    EXPECT_EQ(huge.substr(0, 3), "%99");     // the float nearest 1E+38, digit for digit
    EXPECT_EQ(huge.size(), 1u + 38u + 12u);  // 38 digits with 12 commas
    EXPECT_EQ(formatMask(std::numeric_limits<float>::max(), "##").front(), '%');
}

TEST(NumberForms, PlainNumbersHaveSignAndTrailingBlank) {
    const std::pair<float, const char*> cases[] = {
        {5000, " 5000 "},
        {-50000, "-50000 "},
        {0, " 0 "},
        {2917.5f, " 2917.5 "},
        {0.5f, " .5 "},
        {-0.25f, "-.25 "},
        {1234567, " 1234567 "},
        {12345678, " 1.234568E+07 "},
        {0.0001f, " 1E-04 "},
        {0.001f, " .001 "},
        {1300, " 1300 "},
        {123456.789f, " 123456.8 "},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(plainNumber(value), expected) << value;
    EXPECT_EQ(joinedNumber(1300), " 1300");
    EXPECT_EQ(plainNumber(std::nanf("")), " NaN ");
    EXPECT_EQ(plainNumber(-std::numeric_limits<float>::infinity()), "-Inf ");
}

TEST(NumberForms, LeadingNumberRule) {
    const std::pair<const char*, double> cases[] = {
        {"", 0},        {"-", 0},       {"12 5", 125}, {"12,345", 12},   {"  1234567", 1234567},
        {"-500", -500}, {"+42", 42},    {"- 5", -5},   {"1.5E+3", 1500}, {"1E", 1},
        {"abc", 0},     {" 750", 750},  {".5", 0},     {"1.5", 1.5},     {"3RD AVENUE", 3},
        {"7 7 7", 777}, {"1e-2", 0.01},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(leadingNumber(text), expected) << text;
    EXPECT_TRUE(std::isinf(leadingNumber("1E999")));
    EXPECT_EQ(leadingNumber("1E-999"), 0);
}

TEST(NumberForms, SingleAndIntegerConversionsNeverOverflow) {
    EXPECT_TRUE(std::isinf(toSingle(1e300)));
    EXPECT_TRUE(std::isinf(toSingle(-1e300)));
    EXPECT_EQ(toSingle(0.1), 0.1f);
    EXPECT_EQ(toInt32(1e20), 2147483647);
    EXPECT_EQ(toInt32(-1e20), -2147483647 - 1);
    EXPECT_EQ(toInt32(std::nan("")), 0);
    EXPECT_EQ(toInt32(1230.0), 1230);
}

TEST(NumberForms, ExactTextReadsBackToTheSameSingle) {
    // Regression: the text of the largest single reads back as a double just above it.
    for (float v : {750.0f, -125.5f, 0.1f, 1234567.0f, 3.4e38f, 1e-30f, 0.0f,
                    -std::numeric_limits<float>::max(), std::numeric_limits<float>::max()}) {
        const std::string text = exactNumberText(v);
        EXPECT_EQ(toSingle(leadingNumber(text)), v) << text;
        EXPECT_EQ(text[0] == '-', v < 0) << text;
    }
}

}  // namespace
}  // namespace quorvale
