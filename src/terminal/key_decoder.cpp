#include "terminal/key_decoder.h"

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

}  // namespace quorvale::terminal
