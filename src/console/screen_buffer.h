#pragma once
// The 80 x 25 text screen: the single truth of what is shown. It knows nothing of terminals.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvale {

struct Cell {
    std::uint8_t ch = ' ';  // code page 437 byte
    std::uint8_t fg = 7;    // 0-15, or 16-31 for the same colour blinking
    std::uint8_t bg = 0;    // 0-15; 8-15 show as the colour 8 lower
};

// Text in its own background colour is hidden on a PC screen (a typed password): it is shown
// nowhere, not in a snapshot and not on a terminal.
constexpr bool hidden(const Cell& cell) { return (cell.fg & 15) == (cell.bg & 7); }

class ScreenBuffer {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;
    static constexpr int kScrollRows = 24;  // rows 1-24 scroll; row 25 never does

    ScreenBuffer() { reset(); }

    // Text mode selected afresh: default colours, blank screen, cursor home and visible.
    void reset();

    void setForeground(int fg) { fg_ = static_cast<std::uint8_t>(fg & 31); }
    void setBackground(int bg) { bg_ = static_cast<std::uint8_t>(bg & 15); }
    void setBorder(int border) { border_ = static_cast<std::uint8_t>(border & 15); }
    void setColours(int fg, int bg) { setForeground(fg), setBackground(bg); }
    void setColours(int fg, int bg, int border) { setColours(fg, bg), setBorder(border); }
    // Chaining forms for screens: sc.colours(15, 9).at(3, 27).write("...").
    ScreenBuffer& colours(int fg, int bg) { return setColours(fg, bg), *this; }
    ScreenBuffer& colours(int fg, int bg, int border) { return setColours(fg, bg, border), *this; }
    ScreenBuffer& at(int row, int column) { return locate(row, column), *this; }

    // All 25 rows blank in the current colours; cursor at row 1, column 1.
    void clear();

    // Rows and columns count from 1; positions off the screen are clamped onto it.
    void locate(int row, int column);
    void setCursorVisible(bool visible) { cursorVisible_ = visible; }
    void setCursorShape(int startLine, int endLine) {
        shapeStart_ = startLine, shapeEnd_ = endLine;
    }

    // Writes code page 437 bytes at the cursor in the current colours. Text that ends exactly at
    // column 80 leaves the cursor waiting there; the next character (or a line end) moves on
    // one row, scrolling rows 1-24 when it leaves row 24. Row 25 never scrolls: text past its
    // last column is dropped and a line end there only returns to column 1.
    ScreenBuffer& write(std::string_view text, bool lineEnd = false);
    ScreenBuffer& writeLine(std::string_view text) { return write(text, true); }
    ScreenBuffer& repeat(std::uint8_t ch, int count, bool lineEnd = false);
    // Writes the text, then moves to the next of the 14-column print zones (1, 15, 29, 43, 57,
    // 71), or to column 1 of the next row when no zone is left on this one.
    void writeToNextZone(std::string_view text);
    void lineEnd();

    std::uint8_t charAt(int row, int column) const;
    const Cell& cell(int row, int column) const;
    int cursorRow() const { return row_; }
    // The column the next character goes to; 81 while text waits at the end of a row.
    int cursorColumn() const { return column_; }
    bool cursorVisible() const { return cursorVisible_; }
    int cursorShapeStart() const { return shapeStart_; }
    int cursorShapeEnd() const { return shapeEnd_; }
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    int border() const { return border_; }

    // Text of one row (1-25) as code page 437 bytes, for tests and diagnostics.
    std::string rowText(int row) const;

    // Incremented by every change, so a display can tell whether it must draw again.
    std::uint64_t version() const { return version_; }

private:
    void put(std::uint8_t ch);
    void scroll();

    std::array<std::array<Cell, kColumns>, kRows> cells_{};
    int row_ = 1;
    int column_ = 1;
    bool cursorVisible_ = true;
    int shapeStart_ = 6;
    int shapeEnd_ = 7;
    std::uint8_t fg_ = 7;
    std::uint8_t bg_ = 0;
    std::uint8_t border_ = 0;
    std::uint64_t version_ = 0;
};

}  // namespace quorvale
