#include "console/terminal/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvale::terminal {
namespace {

// Readable stand-ins for the terminal's codes.
TerminalCodes fakeCodes(bool colours = true) {
    TerminalCodes c;
    c.reset = "<0>";
    c.bold = "<b>";
    c.blink = "<k>";
    c.reverse = "<r>";
    c.showCursor = "<S>";
    c.hideCursor = "<H>";
    c.repeat = [](char ch, int n) { return std::string(1, ch) + "<R" + std::to_string(n) + ">"; };
    c.move = [](int y, int x) {
        return std::string("<")
            .append(std::to_string(y))
            .append(",")
            .append(std::to_string(x))
            .append(">");
    };
    if (colours) {
        c.foreground = [](int n) { return "<f" + std::to_string(n) + ">"; };
        c.background = [](int n) { return "<g" + std::to_string(n) + ">"; };
    }
    return c;
}

DrawLook look(int fg, int bg, bool bold = false, bool blink = false, bool reverse = false) {
    return DrawLook{fg, bg, bold, blink, reverse};
}

TEST(ScreenWriter, FirstDrawSetsEverythingThenOnlyChanges) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(3, 10, "A", look(15, 4));
    w.put(3, 11, "B", look(15, 4));  // the cursor is already there: no move
    w.put(3, 12, "C", look(11, 4));  // only the foreground changes
    w.put(5, 0, "D", look(11, 2));   // a new run: one move, only the background changes
    EXPECT_EQ(w.take(), "<3,10><0><f15><g4>AB<f11>C<5,0><g2>D");
    // Nothing is added at the end, and a later refresh goes on from the same state.
    w.put(5, 1, "E", look(11, 2));
    EXPECT_EQ(w.take(), "E");
    EXPECT_EQ(w.take(), "");
}

TEST(ScreenWriter, AttributesAreDroppedTogetherAndColoursSetAgain) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(0, 0, "A", look(3, 1, true, true));
    w.put(0, 1, "B", look(3, 1, true, false));  // blink off: all off, then bold and colours
    w.put(0, 2, "C", look(3, 1, true, false));
    EXPECT_EQ(w.take(), "<0,0><0><b><k><f3><g1>A<0><b><f3><g1>BC");
}

TEST(ScreenWriter, BlanksKeepWhateverForegroundIsSet) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(0, 0, "A", look(15, 1, true));
    w.put(0, 1, " ", look(7, 1));  // a blank: only its background counts
    w.put(0, 2, " ", look(7, 4));
    // A reversed blank shows its foreground, and bold goes with the rest.
    w.put(0, 3, " ", look(7, 4, false, false, true));
    EXPECT_EQ(w.take(), "<0,0><0><b><f15><g1>A <g4> <0><r><f7><g4> ");
}

TEST(ScreenWriter, CursorMovesAndVisibilityOnlyWhenTheyChange) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(4, 12, "J", look(0, 7));
    w.placeCursor(4, 13);  // where the character left it
    w.showCursor(true);
    EXPECT_EQ(w.take(), "<4,12><0><f0><g7>J<S>");
    w.placeCursor(4, 13);
    w.showCursor(true);
    EXPECT_EQ(w.take(), "");
    w.placeCursor(9, 1);
    w.showCursor(false);
    EXPECT_EQ(w.take(), "<9,1><H>");
}

TEST(ScreenWriter, RunsOfOneCharacterAreRepeatedWhereThatIsCheaper) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(7, 3, "A", look(15, 1, true));
    w.putRun(7, 4, ' ', 20, look(7, 4));          // a blank keeps the bold and foreground set
    w.put(7, 24, "B", look(15, 4, true));         // the cursor is past the run
    w.putRun(7, 25, '-', 3, look(15, 4, true));   // too short to pay: written out
    w.putRun(8, 70, '=', 10, look(15, 4, true));  // to the end of the row: cursor unknown
    w.put(9, 0, "C", look(15, 4, true));
    EXPECT_EQ(w.take(), "<7,3><0><b><f15><g1>A<g4> <R20>B---<8,70>=<R10><9,0>C");
    auto codes = fakeCodes();
    codes.repeat = nullptr;
    ScreenWriter without(codes, 80);
    without.putRun(0, 0, 'x', 9, look(7, 0));
    EXPECT_EQ(without.take(), "<0,0><0><f7><g0>xxxxxxxxx");
}

TEST(ScreenWriter, MoveCostIsNothingWhereTheCursorIs) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(2, 5, "A", look(7, 0));
    EXPECT_EQ(w.moveCost(2, 6), 0u);
    EXPECT_EQ(w.moveCost(2, 9), std::string("<2,9>").size());
    EXPECT_EQ(w.moveCost(12, 70), std::string("<12,70>").size());
}

TEST(ScreenWriter, TheEndOfARowLeavesTheCursorUnknown) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(2, 79, "Z", look(7, 0));
    w.put(3, 0, "Y", look(7, 0));  // whether it wrapped or not, it is placed again
    EXPECT_EQ(w.take(), "<2,79><0><f7><g0>Z<3,0>Y");
}

TEST(ScreenWriter, ForgetSetsEverythingAgain) {
    ScreenWriter w(fakeCodes(), 80);
    w.put(0, 0, "A", look(7, 0));
    w.showCursor(false);
    w.take();
    w.forget();
    w.put(0, 1, "B", look(7, 0));
    w.showCursor(false);
    EXPECT_EQ(w.take(), "<0,1><0><f7><g0>B<H>");
}

TEST(ScreenWriter, WithoutColoursNoColourCodeIsSent) {
    ScreenWriter w(fakeCodes(false), 80);
    w.put(0, 0, "A", look(-1, -1, false, false, true));
    w.put(0, 1, "B", look(-1, -1));
    w.put(0, 2, "C", look(-1, -1, true));
    EXPECT_EQ(w.take(), "<0,0><0><r>A<0>B<b>C");
}

}  // namespace
}  // namespace quorvale::terminal
