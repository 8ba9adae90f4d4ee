#include "console/cp437.h"

#include <gtest/gtest.h>

#include <map>

namespace quorvale::cp437 {
namespace {

TEST(Cp437, ToUpperGivesTheCapitalsTheCodePageHas) {
    std::map<int, int> changed;
    for (int c = 'a'; c <= 'z'; ++c) changed[c] = c - 'a' + 'A';
    const std::map<char32_t, char32_t> letters = {
        {U'ü', U'Ü'}, {U'é', U'É'}, {U'ä', U'Ä'}, {U'å', U'Å'}, {U'ç', U'Ç'},
        {U'æ', U'Æ'}, {U'ö', U'Ö'}, {U'ñ', U'Ñ'}, {U'σ', U'Σ'}, {U'φ', U'Φ'},
    };
    for (const auto& [lower, upper] : letters) changed[*fromUnicode(lower)] = *fromUnicode(upper);
    for (int b = 0; b < 256; ++b) {
        const auto code = static_cast<std::uint8_t>(b);
        const auto it = changed.find(b);
        EXPECT_EQ(toUpper(code), it == changed.end() ? b : it->second)
            << "byte " << b << " (" << toUtf8(code) << ")";
    }
    // The letters whose capitals the code page lacks stay as they are.
    for (char32_t ch : {U'à', U'â', U'è', U'ú', U'ÿ', U'ß', U'α', U'µ'})
        EXPECT_EQ(toUpper(*fromUnicode(ch)), *fromUnicode(ch)) << toUtf8(*fromUnicode(ch));
    EXPECT_EQ(toUpper(0x82), 0x90);
    EXPECT_EQ(toUpper(0x81), 0x9a);
    EXPECT_EQ(toUpper(0xa4), 0xa5);
    EXPECT_EQ(toUpper(0x87), 0x80);
}

}  // namespace
}  // namespace quorvale::cp437
