#pragma once
// What a terminal reports, turned into the keys of a PC keyboard.
#include <optional>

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

}  // namespace quorvale::terminal
