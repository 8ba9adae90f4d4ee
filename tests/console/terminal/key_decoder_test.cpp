#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <optional>

// After gtest: curses defines macros that would clash with it.
#define NCURSES_NOMACROS
#include <curses.h>

namespace quorvale::terminal {
namespace {

constexpr std::optional<Key> none = std::nullopt;
constexpr Key scan(int s) { return Key::scan(static_cast<std::uint8_t>(s)); }
constexpr Key chr(int c) { return Key::character(static_cast<std::uint8_t>(c)); }

TEST(KeyDecoder, KeyCodes) {
    const struct {
        int code;
        std::optional<Key> key;
    } cases[] = {
        {KEY_F(1), scan(59)},  {KEY_F(2), scan(60)},    {KEY_F(8), scan(66)},
        {KEY_F(10), scan(68)}, {KEY_F(11), scan(133)},  {KEY_F(12), scan(134)},
        {KEY_ENTER, chr(13)},  {KEY_BACKSPACE, chr(8)}, {KEY_UP, scan(72)},
        {KEY_DOWN, scan(80)},  {KEY_LEFT, scan(75)},    {KEY_RIGHT, scan(77)},
        {KEY_HOME, scan(71)},  {KEY_END, scan(79)},     {KEY_PPAGE, scan(73)},
        {KEY_NPAGE, scan(81)}, {KEY_IC, scan(82)},      {KEY_DC, scan(83)},
        {KEY_BTAB, scan(15)},  {KEY_F(13), none},       {KEY_MOUSE, none},
        {KEY_RESIZE, none},    {KEY_F(0), none},
    };
    for (const auto& c : cases) EXPECT_EQ(keyFromCode(c.code), c.key) << "key code " << c.code;
}

TEST(KeyDecoder, Characters) {
    const struct {
        char32_t ch;
        std::optional<Key> key;
    } cases[] = {
        {U'\n', chr(13)},
        {U'\r', chr(13)},
        {8, chr(8)},
        {127, chr(8)},
        {3, chr(3)},
        {19, chr(19)},
        {26, chr(26)},
        {27, chr(27)},
        {9, chr(9)},
        {U' ', chr(32)},
        {U'a', chr('a')},
        {U'Q', chr('Q')},
        {U'7', chr('7')},
        {U'{', chr('{')},
        {U'\u00e9', chr(130)},
        {U'\u2554', chr(201)},
        {U'\u00a0', chr(255)},
        {U'\u2302', chr(127)},
        {0, none},
        {U'\u0080', none},
        {U'\u4e2d', none},
        {U'\U0001F600', none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyFromCharacter(c.ch), c.key)
            << "character U+" << std::hex << static_cast<unsigned>(c.ch);
}

TEST(KeyDecoder, EscFollowedByALetterIsAlt) {
    const struct {
        char32_t ch;
        std::optional<Key> key;
    } cases[] = {
        {U'p', scan(keys::kAltP)},
        {U'P', scan(25)},
        {U'a', scan(30)},
        {U'z', scan(44)},
        {U'x', scan(45)},
        {U'1', none},
        {U'[', none},
        {27, none},
        {U' ', none},
        {U'\u00e9', none},
        {U'\u0170', none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(altKey(c.ch), c.key) << "character U+" << std::hex << static_cast<unsigned>(c.ch);
}

TEST(KeyDecoder, EscFollowedByADigitIsAFunctionKey) {
    const struct {
        char32_t ch;
        std::optional<Key> key;
    } cases[] = {
        {U'1', scan(59)}, {U'2', scan(60)}, {U'5', scan(63)},  {U'8', scan(66)},
        {U'9', scan(67)}, {U'0', scan(68)}, {U'a', none},      {U'[', none},
        {27, none},       {U' ', none},     {U'\u0661', none},  // an Arabic-Indic one
    };
    for (const auto& c : cases)
        EXPECT_EQ(escDigitKey(c.ch), c.key)
            << "character U+" << std::hex << static_cast<unsigned>(c.ch);
}

TEST(KeyDecoder, SgrMouseReports) {
    const auto left = parseSgrMouse("0;12;24M");
    ASSERT_TRUE(left);
    EXPECT_TRUE(isPlainLeftPress(*left));
    EXPECT_EQ(left->column, 12);
    EXPECT_EQ(left->row, 24);
    const struct {
        const char* rest;
        bool parsed;
        bool acts;  // a plain press of the left button
    } cases[] = {
        {"0;1;1M", true, true},     {"0;300;200M", true, true},
        {"0;12;24m", true, false},   // the release
        {"1;12;24M", true, false},   // middle button
        {"2;12;24M", true, false},   // right button
        {"4;12;24M", true, false},   // with Shift
        {"16;12;24M", true, false},  // with Ctrl
        {"32;12;24M", true, false},  // motion
        {"64;12;24M", true, false},  // wheel
        {"0;0;24M", false, false},  {"0;12;24", false, false},
        {"0;12M", false, false},    {"0;12;24MM", false, false},
        {"0;12;24X", false, false}, {";12;24M", false, false},
        {"0;-1;24M", false, false}, {"0;99999999999;24M", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const auto r = parseSgrMouse(c.rest);
        EXPECT_EQ(r.has_value(), c.parsed) << c.rest;
        if (r) {
            EXPECT_EQ(isPlainLeftPress(*r), c.acts) << c.rest;
        }
    }
}

TEST(KeyDecoder, X10MouseReports) {
    const auto press = parseX10Mouse(32, 32 + 12, 32 + 24);
    ASSERT_TRUE(press);
    EXPECT_TRUE(isPlainLeftPress(*press));
    EXPECT_EQ(press->column, 12);
    EXPECT_EQ(press->row, 24);
    const auto release = parseX10Mouse(32 + 3, 33, 33);
    ASSERT_TRUE(release);
    EXPECT_FALSE(isPlainLeftPress(*release));
    EXPECT_FALSE(isPlainLeftPress(*parseX10Mouse(32 + 2, 33, 33)));
    EXPECT_FALSE(isPlainLeftPress(*parseX10Mouse(32 + 64, 33, 33)));
    EXPECT_FALSE(parseX10Mouse(10, 33, 33));
    EXPECT_FALSE(parseX10Mouse(32, 32, 33));
    EXPECT_FALSE(parseX10Mouse(32, 33, 300));
}

}  // namespace
}  // namespace quorvale::terminal
