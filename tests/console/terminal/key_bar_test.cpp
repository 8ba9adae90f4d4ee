#include "console/terminal/key_bar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace quorvale::terminal {
namespace {

constexpr char kBar1[] =
    " <F1>Next Page    <F2>Prior Page      <F3>Change Line Amt. <F4>Use a WorkSheet  ";
constexpr char kBar2[] =
    " <F5>HELP         <F6>SAVE At Page 4  <F7>START New Case   <F8>EXIT Program     ";

std::optional<Key> f(int n) { return Key::scan(static_cast<std::uint8_t>(keys::kF1 + n - 1)); }

ScreenBuffer pageWithBar() {
    ScreenBuffer sc;
    sc.colours(15, 9).clear();
    sc.at(4, 3).write("1. Wages <F1> in the text of the page");
    sc.colours(7, 9).at(24, 1).write(kBar1);
    sc.at(25, 1).write(kBar2);
    return sc;
}

// Where a click lands on the bar of the form pages, and what it stands for.
TEST(KeyBar, EveryLabelOfBothRowsAndNothingBesideThem) {
    const ScreenBuffer sc = pageWithBar();
    const struct {
        int row, column;
        std::optional<Key> key;
    } cases[] = {
        {24, 1, std::nullopt},   // the blank before the first label
        {24, 2, f(1)},           // its "<"
        {24, 5, f(1)},           // its ">"
        {24, 14, f(1)},          // the last letter of "Next Page"
        {24, 15, std::nullopt},  // the blanks between labels
        {24, 18, std::nullopt}, {24, 19, f(2)},         {24, 32, f(2)},
        {24, 33, std::nullopt}, {24, 39, f(3)},         {24, 58, f(3)},  // "Amt."
        {24, 59, std::nullopt},  // the one blank before "<F4>"
        {24, 60, f(4)},         {24, 78, f(4)},         {24, 79, std::nullopt},
        {25, 2, f(5)},          {25, 9, f(5)},          {25, 10, std::nullopt},
        {25, 19, f(6)},         {25, 36, f(6)},         {25, 37, std::nullopt},
        {25, 39, f(7)},         {25, 56, f(7)},         {25, 60, f(8)},
        {25, 75, f(8)},         {25, 76, std::nullopt}, {25, 80, std::nullopt},
        {4, 13, std::nullopt},  // a label in the page's own text is no key
        {23, 5, std::nullopt},  {26, 5, std::nullopt},  {24, 0, std::nullopt},
        {24, 81, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyBarKeyAt(sc, c.row, c.column), c.key) << c.row << ", " << c.column;
}

TEST(KeyBar, OtherBarsHelpFooterAndTenKeys) {
    ScreenBuffer sc;
    sc.colours(15, 9).clear();
    // The footer of the help pages: blanks after the tag belong to the label.
    sc.colours(25, 2).at(25, 20).write("<F1>");
    sc.colours(9, 2).write("  to continue. ");
    sc.colours(25, 4).write("<F2>");
    sc.colours(9, 4).write(" for prior page.");
    sc.colours(7, 9).at(24, 1).write("<F10>List  <F11>x <F0>y <F>z <Fa>b");
    EXPECT_EQ(keyBarKeyAt(sc, 25, 20), f(1));
    EXPECT_EQ(keyBarKeyAt(sc, 25, 25), f(1));  // the blanks right after "<F1>"
    EXPECT_EQ(keyBarKeyAt(sc, 25, 37), f(1));  // "continue."
    EXPECT_EQ(keyBarKeyAt(sc, 25, 38), std::nullopt);
    EXPECT_EQ(keyBarKeyAt(sc, 25, 39), f(2));
    EXPECT_EQ(keyBarKeyAt(sc, 25, 58), f(2));
    EXPECT_EQ(keyBarKeyAt(sc, 25, 59), std::nullopt);
    EXPECT_EQ(keyBarKeyAt(sc, 24, 1), f(10));
    EXPECT_EQ(keyBarKeyAt(sc, 24, 9), f(10));
    // Not keys of the bar: F11, F0, no number, no digit.
    for (int column = 12; column <= 34; ++column)
        EXPECT_EQ(keyBarKeyAt(sc, 24, column), std::nullopt) << column;
}

TEST(KeyBar, HiddenLabelsAreNotClickable) {
    ScreenBuffer sc;
    sc.colours(1, 9).at(24, 1).write("<F1>Secret");  // blue on blue
    EXPECT_EQ(keyBarKeyAt(sc, 24, 3), std::nullopt);
    sc.colours(15, 9).at(24, 1).write("<F1>Shown");
    EXPECT_EQ(keyBarKeyAt(sc, 24, 3), f(1));
}

}  // namespace
}  // namespace quorvale::terminal
