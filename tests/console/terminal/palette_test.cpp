#include "console/terminal/palette.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvale::terminal {
namespace {

// Curses colour numbers.
constexpr int kBlack = 0, kRed = 1, kGreen = 2, kYellow = 3, kBlue = 4, kMagenta = 5, kCyan = 6,
              kWhite = 7, kBright = 8;

TEST(Palette, PcColoursInCursesOrder) {
    const int expected[16] = {kBlack,
                              kBlue,
                              kGreen,
                              kCyan,
                              kRed,
                              kMagenta,
                              kYellow,
                              kWhite,
                              kBlack + kBright,
                              kBlue + kBright,
                              kGreen + kBright,
                              kCyan + kBright,
                              kRed + kBright,
                              kMagenta + kBright,
                              kYellow + kBright,
                              kWhite + kBright};
    for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(cursesColour(pc), expected[pc]) << "colour " << pc;
}

TEST(Palette, DepthFollowsTheTerminal) {
    const struct {
        bool hasColours;
        int colours, pairs;
        ColourDepth depth;
    } cases[] = {
        {false, 256, 65536, ColourDepth::None}, {true, 256, 65536, ColourDepth::Sixteen},
        {true, 16, 256, ColourDepth::Sixteen},  {true, 16, 64, ColourDepth::Eight},
        {true, 8, 64, ColourDepth::Eight},      {true, 8, 32, ColourDepth::None},
        {true, 0, 0, ColourDepth::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseDepth(c.hasColours, c.colours, c.pairs), c.depth)
            << c.colours << " colours, " << c.pairs << " pairs";
}

// Every cell colour reaches a pair the depth defines, and that pair has the cell's colours.
TEST(Palette, EveryCellColourHasItsPair) {
    for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight}) {
        for (int fg = 0; fg < 32; ++fg) {
            for (int bg = 0; bg < 16; ++bg) {
                const Cell cell{'A', static_cast<std::uint8_t>(fg), static_cast<std::uint8_t>(bg)};
                const CellLook look = lookOf(cell, depth);
                if (look.blank) continue;
                ASSERT_GE(look.pair, 0);
                ASSERT_LT(look.pair, pairCount(depth));
                const int shownFg = fg & 15;
                const PairColours want =
                    depth == ColourDepth::Sixteen
                        ? PairColours{cursesColour(shownFg), cursesColour(bg & 7)}
                        : PairColours{cursesColour(shownFg & 7), cursesColour(bg & 7)};
                // Pair 0 is set up as black on black outside the pair table.
                const PairColours got =
                    look.pair == 0 ? PairColours{kBlack, kBlack} : pairColours(depth, look.pair);
                EXPECT_EQ(got.foreground, want.foreground) << "fg " << fg << " bg " << bg;
                EXPECT_EQ(got.background, want.background) << "fg " << fg << " bg " << bg;
                EXPECT_EQ(look.bold, depth == ColourDepth::Eight && (fg & 8) != 0);
                EXPECT_EQ(look.blink, fg >= 16);
            }
        }
    }
}

TEST(Palette, PairsAreDistinct) {
    for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight}) {
        std::set<std::pair<int, int>> seen{{kBlack, kBlack}};
        for (int pair = 1; pair < pairCount(depth); ++pair) {
            const PairColours c = pairColours(depth, pair);
            EXPECT_TRUE(seen.insert({c.foreground, c.background}).second) << "pair " << pair;
        }
    }
    EXPECT_EQ(pairCount(ColourDepth::Eight), 64);
}

TEST(Palette, CellsDrawnBlank) {
    const struct {
        int fg, bg;
        bool blank;
    } cases[] = {
        {1, 9, true}, {9, 9, false}, {9, 1, false},   {15, 7, false}, {7, 15, true},
        {0, 8, true}, {17, 1, true}, {31, 15, false}, {14, 9, false}, {4, 12, true},
    };
    for (const auto& c : cases) {
        for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight, ColourDepth::None}) {
            const CellLook look = lookOf(
                Cell{'X', static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)}, depth);
            EXPECT_EQ(look.blank, c.blank) << "fg " << c.fg << " bg " << c.bg;
            if (look.blank) {
                EXPECT_FALSE(look.blink || look.bold);
            }
        }
    }
}

// Without colours every field, bar and notice still stands apart from the usual text: the
// screens' own backgrounds (blue, black) are plain, any other is reversed; bright text other
// than the usual white is bold; blinking stays blinking.
TEST(Palette, WithoutColoursFieldsBarsAndNoticesStandApart) {
    const struct {
        int fg, bg;
        bool reverse, bold, blink;
        const char* what;
    } cases[] = {
        {15, 9, false, false, false, "usual text"},
        {7, 9, false, false, false, "key bar label"},
        {14, 9, false, true, false, "typed amount"},
        {12, 9, false, true, false, "light red note"},
        {0, 7, true, false, false, "name field, black on white"},
        {9, 15, true, true, false, "blue on bright white"},
        {0, 4, true, false, false, "refusal, black on red"},
        {7, 12, true, false, false, "NOT SAVED, grey on light red"},
        {29, 9, false, true, true, "blinking <F1>"},
        {30, 10, true, true, true, "blinking on green"},
        {15, 0, false, false, false, "white on black"},
    };
    for (const auto& c : cases) {
        const CellLook look =
            lookOf(Cell{'X', static_cast<std::uint8_t>(c.fg), static_cast<std::uint8_t>(c.bg)},
                   ColourDepth::None);
        EXPECT_EQ(look.reverse, c.reverse) << c.what;
        EXPECT_EQ(look.bold, c.bold) << c.what;
        EXPECT_EQ(look.blink, c.blink) << c.what;
        EXPECT_EQ(look.pair, 0) << c.what;
    }
}

TEST(Palette, BorderTakesAllSixteenColoursWhereItCan) {
    for (int border = 0; border < 16; ++border) {
        const CellLook wide = borderLook(border, ColourDepth::Sixteen);
        const CellLook narrow = borderLook(border, ColourDepth::Eight);
        EXPECT_TRUE(wide.blank);
        const auto colourOf = [](ColourDepth d, int pair) {
            return pair == 0 ? kBlack : pairColours(d, pair).background;
        };
        EXPECT_EQ(colourOf(ColourDepth::Sixteen, wide.pair), cursesColour(border)) << border;
        EXPECT_EQ(colourOf(ColourDepth::Eight, narrow.pair), cursesColour(border & 7)) << border;
        EXPECT_LT(wide.pair, pairCount(ColourDepth::Sixteen));
    }
}

}  // namespace
}  // namespace quorvale::terminal
