#pragma once
// Helpers that keep screen tests readable: find a text at a row and column, read colours.
#include <string>
#include <string_view>

#include "console/screen_buffer.h"
#include "console/screen_text.h"  // screenText and screenColours: whole regions as literals

namespace quorvale::testing {

// The code page 437 bytes of `length` cells from row, column.
std::string textAt(const ScreenBuffer& sc, int row, int column, int length);
// True when `text` stands at row, column.
bool showsAt(const ScreenBuffer& sc, int row, int column, const std::string& text);
// Every cell of the text stands in these colours (fg as written, 16-31 blinking).
bool coloursAt(const ScreenBuffer& sc, int row, int column, int length, int fg, int bg);
// The cells a UTF-8 text covers on the screen: one for each character.
int cellCount(std::string_view utf8);
// The whole screen as 25 numbered lines of its glyphs (UTF-8), for failure messages.
std::string dump(const ScreenBuffer& sc);

}  // namespace quorvale::testing
