#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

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

// What the terminal sends in a test: bytes, key codes and pauses (a read that finds nothing).
struct Input {
    enum class Kind { Byte, Code, Pause } kind;
    std::uint32_t value = 0;
};

std::vector<Input> bytes(std::string_view text) {
    std::vector<Input> out;
    for (char c : text) out.push_back({Input::Kind::Byte, static_cast<unsigned char>(c)});
    return out;
}
std::vector<Input> operator+(std::vector<Input> a, const std::vector<Input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const std::vector<Input> kPause{{Input::Kind::Pause}};
std::vector<Input> code(int c) { return {{Input::Kind::Code, static_cast<std::uint32_t>(c)}}; }

// Everything the decoder makes of the input, one word each: "c65" a character, "s59" a scan
// code, "m12,24" a plain left press at column 12, row 24, "m-" another mouse report, "refused",
// "resize". Ignored input leaves nothing.
std::string decodeAll(const std::vector<Input>& input, InputDecoder::SingleByte singleByte = {}) {
    std::deque<Input> left(input.begin(), input.end());
    InputDecoder decoder(
        [&](int) -> std::optional<RawInput> {
            if (left.empty()) return std::nullopt;
            const Input in = left.front();
            left.pop_front();
            if (in.kind == Input::Kind::Pause) return std::nullopt;
            return RawInput{in.kind == Input::Kind::Code, in.value};
        },
        std::move(singleByte));
    std::string out;
    for (;;) {
        const auto d = decoder.next(0);
        if (!d) {
            if (left.empty()) break;
            continue;  // a pause
        }
        std::string word;
        switch (d->kind) {
            case Decoded::Kind::Key:
                word = (d->key.extended ? "s" : "c") + std::to_string(d->key.code);
                break;
            case Decoded::Kind::Mouse:
                word = isPlainLeftPress(d->mouse) ? "m" + std::to_string(d->mouse.column) + "," +
                                                        std::to_string(d->mouse.row)
                                                  : "m-";
                break;
            case Decoded::Kind::Resize:
                word = "resize";
                break;
            case Decoded::Kind::Refused:
                word = "refused";
                break;
            case Decoded::Kind::Ignored:
                break;
        }
        if (!word.empty()) out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

TEST(InputDecoder, AStrayByteIsDroppedAndWhatFollowsIsRead) {
    const struct {
        std::vector<Input> input;
        std::string keys;
    } cases[] = {
        {bytes("A\xff"
               "B\r"),
         "c65 c66 c13"},
        {bytes("\x80"
               "A"),
         "c65"},
        {bytes("\x9b"
               "A"),
         "c65"},
        {bytes("\xc1"
               "A"),
         "c65"},
        {bytes("\xe9"
               "A"),
         "c65"},
        {bytes("\xe9") + kPause + bytes("A"), "c65"},
        {bytes("\xc3") + kPause + bytes("\xa9"), ""},
        {bytes("\xc3\r"), "c13"},
        {bytes("\xe2\x82"
               "A"),
         "c65"},
        {bytes("\xc0\x81"
               "A"),
         "c65"},  // overlong "A"
        {bytes("\xe0\x80\x80"
               "A"),
         "c65"},  // overlong
        {bytes("\xed\xa0\x80"
               "A"),
         "c65"},  // a surrogate
        {bytes("\xf4\x90\x80\x80"
               "A"),
         "c65"},  // beyond U+10FFFF
        {bytes("\xf5\xfe"
               "A"),
         "c65"},
        {bytes("\xc3") + code(KEY_F(1)), "s59"},
        {bytes("\xc3\xa9"), "c130"},      // é
        {bytes("\xc3\x87"), "c128"},      // Ç
        {bytes("\xe2\x95\x94"), "c201"},  // ╔
        {bytes("\xe2\x82\xac"
               "x"),
         "refused c120"},  // € is not in the code page
        {bytes("\xe4\xb8\xad"
               "x"),
         "refused c120"},  // 中
        {bytes("\xf0\x9f\x98\x80"), "refused"},
        {bytes(std::string("\0a", 2)), "c97"},  // Ctrl-Space gives nothing
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAll(c.input), c.keys) << c.keys;
}

TEST(InputDecoder, SixtyLettersAfterAStrayByteAllArrive) {
    const std::string letters(60, 'x');
    std::string want;
    for (int i = 0; i < 60; ++i) want += "c120 ";
    EXPECT_EQ(decodeAll(bytes("\xff" + letters + "\r")), want + "c13");
}

TEST(InputDecoder, SequencesThatMeanNothingAreDroppedWhole) {
    const std::string longCsi = "\x1b[" + [] {
        std::string p;
        while (p.size() < 10240) p += "1;";
        return p;
    }() + "m";
    const struct {
        std::vector<Input> input;
        std::string keys;
    } cases[] = {
        {bytes("\x1b[<0;9999999999999999;1MA"), "c65"},
        {bytes("\x1b[<0;0;0MA"), "c65"},
        {bytes(longCsi + "A"), "c65"},
        {bytes("\x1b]0;title\aA"), "c65"},
        {bytes("\x1b]0;title\x1b\\A"), "c65"},
        {bytes("\x1b]0;title") + kPause + bytes("A"), "c65"},  // never ended
        {bytes("\x1bP1$r0m\x1b\\A"), "c65"},                   // DCS
        {bytes("\x1bP1$r0m\aA"), "c65"},
        {bytes("\x1b[12") + kPause + bytes("A"), "c65"},
        {bytes("\x1b[?1;2c"
               "A"),
         "c65"},  // a device report
        {bytes("\x1b[200~A"), "c65"},
        {bytes("\x1b[12\rA"), "c13 c65"},  // cut short by a control
        {bytes("\x1b[12\x18"
               "A"),
         "c65"},  // cancelled
        {bytes("\x1b[12\xc3\xa9"), "c130"},
        {bytes("\x1b[12") + code(KEY_F(2)), "s60"},
        {bytes("\x1b[1;\x1b[<0;5;25M"), "m5,25"},
        {bytes("\x1b]0;ti\x1b"
               "pA"),
         "s25 c65"},  // an Esc cuts a string short
        {bytes("\x1bO2PA"), "c65"},
        {bytes("\x1bOzA"), "c65"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAll(c.input), c.keys) << c.keys;
}

TEST(InputDecoder, KeysReadAsBefore) {
    const struct {
        std::vector<Input> input;
        std::string keys;
    } cases[] = {
        {bytes("\x1b"), "c27"},
        {bytes("\x1b") + kPause + bytes("5"), "c27 c53"},
        {bytes("\x1b\x1b"), "c27 c27"},
        {bytes("\x1b\x1bp"), "c27 s25"},
        {bytes("\x1bp"), "s25"},
        {bytes("\x1bP"), "s25"},
        {bytes("\x1bP") + kPause + bytes("A"), "s25 c65"},
        {bytes("\x1bO"), "s24"},
        {bytes("\x1b"
               "a"),
         "s30"},
        {bytes("\x1b"
               "5"),
         "s63"},
        {bytes("\x1b"
               "0"),
         "s68"},
        {bytes("\x1b[") + kPause, "c27 c91"},
        {bytes("\x1b]") + kPause, "c27 c93"},
        {bytes("\x1b\xc3\xa9"), "c27 c130"},
        {bytes("\x1b") + code(KEY_F(3)), "c27 s61"},
        {bytes("\x1b[<0;12;24M"), "m12,24"},
        {bytes("\x1b[<0;12;24m"), "m-"},
        {bytes("\x1b[<2;12;24M"), "m-"},
        {bytes("\x1b[M") + bytes(std::string{32, 32 + 12, 32 + 24}), "m12,24"},
        {bytes("\x1b[M \xe0\xa0"), "m192,128"},
        {bytes("\x1bOp\x1bOy\x1bOk\x1bOm\x1bOM"), "c48 c57 c43 c45 c13"},
        {bytes("\x1bOP\x1bOA"), "s59 s72"},
        {code(KEY_F(1)) + code(KEY_RESIZE) + code(KEY_F(13)) + bytes("q"), "s59 resize c113"},
        {bytes("\r\n\x7f\b\x03\t "), "c13 c13 c8 c8 c3 c9 c32"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeAll(c.input), c.keys) << c.keys;
}

TEST(InputDecoder, OneByteCharactersWhereTheLocaleIsNotUtf8) {
    // Latin-1: every byte is the code point of its value.
    auto latin1 = [](std::uint8_t b) -> std::optional<char32_t> { return b; };
    EXPECT_EQ(decodeAll(bytes("\xe9\xc7"
                              "A"),
                        latin1),
              "c130 c128 c65");
    auto ascii = [](std::uint8_t) -> std::optional<char32_t> { return std::nullopt; };
    EXPECT_EQ(decodeAll(bytes("\xe9"
                              "A"),
                        ascii),
              "c65");
}

}  // namespace
}  // namespace quorvale::terminal
