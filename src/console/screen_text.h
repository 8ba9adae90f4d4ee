#pragma once
// The screen as readable text, for tests and diagnostics: the glyphs of the cells as UTF-8 and
// their colours as one short code per cell, either of the whole screen or of a region of it.
#include <string>

#include "console/screen_buffer.h"

namespace quorvale {

// Rows top to bottom and columns left to right, both counted from 1 and inclusive:
// ScreenRegion{3, 9, 14, 31} is rows 3 to 14 of columns 9 to 31.
struct ScreenRegion {
    int top = 1;
    int left = 1;
    int bottom = ScreenBuffer::kRows;
    int right = ScreenBuffer::kColumns;

    // Columns left to right of one row.
    static constexpr ScreenRegion line(int row, int left, int right) {
        return {row, left, row, right};
    }
};

// The region's rows as lines of UTF-8 text joined by '\n' (no line end after the last), one
// character per cell: the glyph code page 437 shows for the cell's byte (═ ║ ╔ ░ ▒ é), byte 0
// as a blank. Unlike a snapshot, a cell whose colours hide it still shows its glyph. The whole
// screen by default: 25 lines of 80 characters. A region that is empty or reaches off the
// screen throws std::out_of_range.
std::string screenText(const ScreenBuffer& screen, ScreenRegion region = {});

// The region's rows as lines joined by '\n' like screenText, two characters per cell:
//   the foreground as written, one digit of 0-9 a-v: 0-f are the sixteen colours, g-v the same
//   sixteen blinking (16-31: g is blinking black, v blinking white);
//   then the background as shown, 0-7 (a background of 8 to 15 shows as the colour 8 lower).
// So "f1" is bright white on blue, "e4" yellow on red, "s1" bright red (12) blinking (28) on
// blue, "07" black on white. Throws like screenText.
std::string screenColours(const ScreenBuffer& screen, ScreenRegion region = {});

// The code of one cell as screenColours writes it.
std::string colourCode(const Cell& cell);

}  // namespace quorvale
