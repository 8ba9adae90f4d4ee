#pragma once
// Composes what goes to the terminal for one refresh: the changed cells, with one cursor move
// per run of them and an attribute or colour change only where the look changes, and nothing
// at the end that the next refresh would undo. It keeps track of what the terminal has (cursor
// position and visibility, attributes, colours), so every refresh starts from there.
#include <functional>
#include <string>
#include <string_view>

namespace quorvale::terminal {

// The terminal's own codes (from its terminfo description), with any padding removed.
struct TerminalCodes {
    std::string reset;  // all attributes off, default colours
    std::string bold, blink, reverse;
    std::string showCursor, hideCursor;
    // The character (one byte) and then count - 1 more of it; an empty function: not used.
    std::function<std::string(char ch, int count)> repeat;
    std::function<std::string(int y, int x)> move;      // from 0
    std::function<std::string(int colour)> foreground;  // empty functions: no colours
    std::function<std::string(int colour)> background;
};

// How one cell is drawn. Colours are the terminal's colour numbers; -1 is its default colour.
struct DrawLook {
    int foreground = -1;
    int background = -1;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
    friend bool operator==(const DrawLook&, const DrawLook&) = default;
};

class ScreenWriter {
public:
    // columns: the width of the window, where the cursor stops at the end of a row.
    ScreenWriter(TerminalCodes codes, int columns);

    void setColumns(int columns);
    // Nothing is known of the terminal any more (it was given to another program, or resized):
    // the next codes set everything they rely on.
    void forget();

    // A character (its bytes in the terminal's encoding) at y, x (from 0) in the look.
    void put(int y, int x, std::string_view glyph, const DrawLook& look);
    // `count` of one single-byte character from y, x on, through `repeat` where it is cheaper.
    void putRun(int y, int x, char ch, int count, const DrawLook& look);
    void placeCursor(int y, int x);
    // The bytes a cursor move to y, x would cost now (none when the cursor is there).
    std::size_t moveCost(int y, int x) const;
    void showCursor(bool visible);
    // Codes of another kind (mouse modes): sent as they are, in order with the rest.
    void append(std::string_view codes);

    // What has been composed since the last take, for one write.
    std::string take();

private:
    void setLook(const DrawLook& look);
    DrawLook blankLook(const DrawLook& look) const;

    TerminalCodes codes_;
    int columns_;
    std::string out_;
    bool lookKnown_ = false;
    DrawLook look_;
    int cursorY_ = -1, cursorX_ = -1;  // -1: not known
    int cursorShown_ = -1;             // -1: not known
};

}  // namespace quorvale::terminal
