#include "console/screen_buffer.h"

#include <gtest/gtest.h>

#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::showsAt;

TEST(ScreenBuffer, TextEndingAtColumn80NeitherWrapsNorScrolls) {
    ScreenBuffer sc;
    sc.at(24, 1).write("top of row 24");
    sc.at(1, 1).write("first");
    sc.at(24, 71).write("0123456789");  // ends exactly at column 80
    EXPECT_EQ(sc.cursorRow(), 24);
    EXPECT_TRUE(showsAt(sc, 1, 1, "first"));
    sc.lineEnd();  // one row only: rows 1-24 scroll once
    EXPECT_EQ(sc.cursorRow(), 24);
    EXPECT_EQ(sc.cursorColumn(), 1);
    EXPECT_TRUE(showsAt(sc, 23, 71, "0123456789"));
}

TEST(ScreenBuffer, LongTextWrapsAndScrollsOnlyRows1To24) {
    ScreenBuffer sc;
    sc.at(25, 1).write("bottom row");
    sc.at(1, 1).write("gone");
    sc.at(24, 79).write("abcd");
    EXPECT_TRUE(showsAt(sc, 23, 79, "ab"));
    EXPECT_TRUE(showsAt(sc, 24, 1, "cd"));
    EXPECT_FALSE(showsAt(sc, 1, 1, "gone"));
    EXPECT_TRUE(showsAt(sc, 25, 1, "bottom row"));
}

TEST(ScreenBuffer, Row25NeverScrolls) {
    ScreenBuffer sc;
    sc.at(1, 1).write("stays");
    sc.at(25, 75).write("1234567890", true);
    EXPECT_TRUE(showsAt(sc, 1, 1, "stays"));
    EXPECT_TRUE(showsAt(sc, 25, 75, "123456"));
    EXPECT_EQ(sc.cursorRow(), 25);
}

TEST(ScreenBuffer, PrintZonesAre14ColumnsWide) {
    ScreenBuffer sc;
    sc.at(3, 1).writeToNextZone("abc");
    EXPECT_EQ(sc.cursorColumn(), 15);
    sc.writeToNextZone(std::string(20, 'x'));  // 15..34
    EXPECT_EQ(sc.cursorColumn(), 43);
    sc.writeToNextZone(std::string(33, 'y'));  // 43..75: no zone left on the row
    EXPECT_EQ(sc.cursorRow(), 4);
    EXPECT_EQ(sc.cursorColumn(), 1);
}

TEST(ScreenBuffer, ClearUsesTheCurrentBackgroundAndColoursApplyToLaterText) {
    ScreenBuffer sc;
    sc.setColours(15, 9);
    sc.at(5, 5).write("x");
    sc.clear();
    EXPECT_EQ(sc.cell(25, 80).bg, 9);
    EXPECT_EQ(sc.cursorRow(), 1);
    EXPECT_EQ(sc.cursorColumn(), 1);
    sc.colours(30, 10).at(2, 2).write("B");
    EXPECT_EQ(sc.cell(2, 2).fg, 30);  // blinking yellow
    EXPECT_EQ(sc.cell(2, 2).bg, 10);  // shows as green
    EXPECT_EQ(sc.charAt(2, 2), 'B');
}

}  // namespace
}  // namespace quorvale
