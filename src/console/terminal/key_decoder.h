#pragma once
// What a terminal reports, turned into the keys of a PC keyboard.
#include <optional>
#include <string_view>

#include "console/key.h"

namespace quorvale::terminal {

// A curses key code (KEY_F(1), KEY_ENTER, ...): function keys and the cursor block give their
// PC scan codes, Enter and Backspace their characters; codes without a PC key give nothing.
std::optional<Key> keyFromCode(int keyCode);

// A character typed in the terminal: line feed and carriage return are Enter (13), DEL and
// backspace are Backspace (8), control characters stay themselves (raw mode lets Ctrl-C through
// as 3), anything else is the code page 437 byte of its glyph; characters the code page does
// not have give nothing.
std::optional<Key> keyFromCharacter(char32_t ch);

// Esc followed at once by this character: Alt with that letter, if it is a letter.
std::optional<Key> altKey(char32_t ch);

// Esc followed at once by a digit: 1 to 9 are F1 to F9, 0 is F10 (for terminals that keep the
// function keys for themselves, and keyboards without them).
std::optional<Key> escDigitKey(char32_t ch);

// A mouse report of the terminal, in screen-independent terms.
struct MouseReport {
    int button = 0;  // the button number without the modifier and motion bits (0 is the left)
    bool press = false;
    bool motion = false;
    bool modifiers = false;  // Shift, Alt or Ctrl held
    int column = 0;          // of the terminal window, from 1
    int row = 0;
};

// The rest of an SGR mouse report after its "ESC [ <": "B;X;Y" then 'M' (press) or 'm'
// (release). nullopt unless it is exactly that.
std::optional<MouseReport> parseSgrMouse(std::string_view rest);

// The three bytes after "ESC [ M" of a report in the older X10 form (button, column and row,
// each plus 32), which terminals without the SGR form send.
std::optional<MouseReport> parseX10Mouse(std::uint32_t button, std::uint32_t column,
                                         std::uint32_t row);

// Whether a report is a press of the left button alone: the only one that acts.
bool isPlainLeftPress(const MouseReport& report);

}  // namespace quorvale::terminal
