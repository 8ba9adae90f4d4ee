#include "console/terminal/key_decoder.h"

#include <curses.h>

#include "console/cp437.h"

namespace quorvale::terminal {
namespace {

struct CodeScan {
    int keyCode;
    std::uint8_t scan;
};

// The cursor block and keypad, as the PC keyboard reports them.
constexpr CodeScan kCursorKeys[] = {
    {KEY_HOME, 71}, {KEY_UP, 72},   {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_B2, 76}, {KEY_RIGHT, 77},
    {KEY_END, 79},  {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83}, {KEY_BTAB, 15},
    {KEY_A1, 71},   {KEY_A3, 73},   {KEY_C1, 79},    {KEY_C3, 81},
};

}  // namespace

std::optional<Key> keyFromCode(int keyCode) {
    if (keyCode >= KEY_F(1) && keyCode <= KEY_F(10))
        return Key::scan(static_cast<std::uint8_t>(keys::kF1 + (keyCode - KEY_F(1))));
    if (keyCode == KEY_F(11)) return Key::scan(133);
    if (keyCode == KEY_F(12)) return Key::scan(134);
    if (keyCode == KEY_ENTER) return Key::character(keys::kEnter);
    if (keyCode == KEY_BACKSPACE) return Key::character(keys::kBackspace);
    for (const CodeScan& k : kCursorKeys)
        if (k.keyCode == keyCode) return Key::scan(k.scan);
    return std::nullopt;
}

std::optional<Key> keyFromCharacter(char32_t ch) {
    switch (ch) {
        case 0:  // Ctrl-Space: a zero character would read as the start of an extended key
            return std::nullopt;
        case '\n':
        case '\r':
            return Key::character(keys::kEnter);
        case 8:
        case 127:
            return Key::character(keys::kBackspace);
        default:
            break;
    }
    if (auto byte = cp437::fromUnicode(ch)) return Key::character(*byte);
    return std::nullopt;
}

std::optional<Key> altKey(char32_t ch) {
    if (ch > 127) return std::nullopt;
    const std::uint8_t scan = keys::altScan(static_cast<char>(ch));
    if (scan == 0) return std::nullopt;
    return Key::scan(scan);
}

std::optional<Key> escDigitKey(char32_t ch) {
    if (ch == U'0') return Key::scan(keys::kF10);
    if (ch >= U'1' && ch <= U'9')
        return Key::scan(static_cast<std::uint8_t>(keys::kF1 + (ch - U'1')));
    return std::nullopt;
}

namespace {

constexpr int kShift = 4, kAlt = 8, kCtrl = 16, kMotion = 32;
constexpr int kMaxCoordinate = 100000;

MouseReport fromButtonBits(int bits, bool press, int column, int row) {
    MouseReport r;
    r.modifiers = (bits & (kShift | kAlt | kCtrl)) != 0;
    r.motion = (bits & kMotion) != 0;
    r.button = bits & ~(kShift | kAlt | kCtrl | kMotion);
    r.press = press;
    r.column = column;
    r.row = row;
    return r;
}

// A decimal number without sign or leading blanks, within limits; advances `text` past it.
std::optional<int> takeNumber(std::string_view& text) {
    std::size_t i = 0;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > kMaxCoordinate) return std::nullopt;
        ++i;
    }
    if (i == 0) return std::nullopt;
    text.remove_prefix(i);
    return static_cast<int>(value);
}

}  // namespace

std::optional<MouseReport> parseSgrMouse(std::string_view rest) {
    const auto bits = takeNumber(rest);
    if (!bits || rest.empty() || rest.front() != ';') return std::nullopt;
    rest.remove_prefix(1);
    const auto column = takeNumber(rest);
    if (!column || rest.empty() || rest.front() != ';') return std::nullopt;
    rest.remove_prefix(1);
    const auto row = takeNumber(rest);
    if (!row || rest.size() != 1 || (rest.front() != 'M' && rest.front() != 'm'))
        return std::nullopt;
    if (*column < 1 || *row < 1) return std::nullopt;
    return fromButtonBits(*bits, rest.front() == 'M', *column, *row);
}

std::optional<MouseReport> parseX10Mouse(std::uint32_t button, std::uint32_t column,
                                         std::uint32_t row) {
    if (button < 32 || column < 33 || row < 33 || button > 255 || column > 255 || row > 255)
        return std::nullopt;
    const int bits = static_cast<int>(button) - 32;
    // Button 3 is a release, of whichever button it was.
    const bool release = (bits & 3) == 3 && (bits & 64) == 0;
    return fromButtonBits(release ? (bits & ~3) : bits, !release, static_cast<int>(column) - 32,
                          static_cast<int>(row) - 32);
}

bool isPlainLeftPress(const MouseReport& report) {
    return report.press && report.button == 0 && !report.motion && !report.modifiers;
}

}  // namespace quorvale::terminal
