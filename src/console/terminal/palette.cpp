#include "console/terminal/palette.h"

namespace quorvale::terminal {
namespace {

// PC order is black, blue, green, cyan, red, magenta, brown, white; curses order is black,
// red, green, yellow, blue, magenta, cyan, white.
constexpr int kCursesOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Pairs: foreground * 8 + background for the screen itself (16 x 8, or 8 x 8 with bold), and
// with 16 colours eight more for the bright border colours, black on bright.
constexpr int kScreenPairs16 = 16 * 8;
constexpr int kBorderPairs16 = 8;
constexpr int kScreenPairs8 = 8 * 8;

}  // namespace

ColourDepth chooseDepth(bool hasColours, int colours, int colourPairs) {
    if (!hasColours) return ColourDepth::None;
    if (colours >= 16 && colourPairs >= kScreenPairs16 + kBorderPairs16)
        return ColourDepth::Sixteen;
    if (colours >= 8 && colourPairs >= kScreenPairs8) return ColourDepth::Eight;
    return ColourDepth::None;
}

int cursesColour(int pcColour) {
    pcColour &= 15;
    return kCursesOfPc[pcColour & 7] + (pcColour & 8);
}

int pairCount(ColourDepth depth) {
    switch (depth) {
        case ColourDepth::Sixteen:
            return kScreenPairs16 + kBorderPairs16;
        case ColourDepth::Eight:
            return kScreenPairs8;
        case ColourDepth::None:
            break;
    }
    return 0;
}

PairColours pairColours(ColourDepth depth, int pair) {
    if (depth == ColourDepth::Sixteen && pair >= kScreenPairs16)
        return {cursesColour(0), cursesColour(8 + (pair - kScreenPairs16))};
    return {cursesColour(pair / 8), cursesColour(pair % 8)};
}

CellLook lookOf(const Cell& cell, ColourDepth depth) {
    const int fg = cell.fg & 15;
    const int bg = cell.bg & 7;
    CellLook look;
    look.blank = hidden(cell);
    look.blink = (cell.fg & 16) != 0 && !look.blank;
    switch (depth) {
        case ColourDepth::Sixteen:
            look.pair = fg * 8 + bg;
            break;
        case ColourDepth::Eight:
            look.pair = (fg & 7) * 8 + bg;
            look.bold = (fg & 8) != 0 && !look.blank;
            break;
        case ColourDepth::None:
            // The screens' own backgrounds are blue and black; a field, a bar or a notice on any
            // other (white, red, green ...) is shown reversed. Bright text other than the usual
            // white (typed amounts, notes) is bold.
            look.reverse = bg != 0 && bg != 1;
            look.bold = (fg & 8) != 0 && fg != 15 && !look.blank;
            break;
    }
    return look;
}

CellLook borderLook(int border, ColourDepth depth) {
    border &= 15;
    CellLook look;
    look.blank = true;
    switch (depth) {
        case ColourDepth::Sixteen:
            look.pair = border < 8 ? border : kScreenPairs16 + (border - 8);
            break;
        case ColourDepth::Eight:
            look.pair = border & 7;
            break;
        case ColourDepth::None:
            break;
    }
    return look;
}

CellLook messageLook(ColourDepth depth) {
    CellLook look;
    if (depth != ColourDepth::None) look.pair = 7 * 8 + 0;
    return look;
}

}  // namespace quorvale::terminal
