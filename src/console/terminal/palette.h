#pragma once
// How a screen cell's PC colours become terminal colour pairs and attributes. Pure functions, so
// the terminal console only has to hand the answers to curses.
#include <cstdint>

#include "console/screen_buffer.h"

namespace quorvale::terminal {

// What the terminal can show.
enum class ColourDepth {
    None,     // no colours: bold and reverse stand in
    Eight,    // 8 colours: bright foregrounds are bold
    Sixteen,  // 16 or more colours: bright colours are their own colours
};

// The depth to use for a terminal with this many colours and colour pairs.
ColourDepth chooseDepth(bool hasColours, int colours, int colourPairs);

// The curses colour number (COLOR_BLACK ... COLOR_WHITE, +8 for bright) of a PC colour 0-15.
int cursesColour(int pcColour);

// How many colour pairs a depth uses (pair 0 included: it is black on black, set up through
// the default colours).
int pairCount(ColourDepth depth);

struct PairColours {
    int foreground;  // curses colour numbers
    int background;
};
// The colours of pair 1 .. pairCount(depth) - 1.
PairColours pairColours(ColourDepth depth, int pair);

struct CellLook {
    bool blank = false;  // shown foreground equals shown background: draw no character
    int pair = 0;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// How a cell is drawn.
CellLook lookOf(const Cell& cell, ColourDepth depth);

// How the surround of the screen is drawn in border colour 0-15 (a blank of this look).
CellLook borderLook(int border, ColourDepth depth);

// The look of plain light grey text on black, for messages outside the screen.
CellLook messageLook(ColourDepth depth);

}  // namespace quorvale::terminal
