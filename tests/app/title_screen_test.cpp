#include <gtest/gtest.h>

#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::coloursAt;
using testing::runScript;
using testing::showsAt;
using testing::TempDir;

TEST(TitleScreen, FirstTitleScreenOfARun) {
    TempDir dir;
    const auto run = testing::runScript("");
    const ScreenBuffer& sc = run.screen();
    EXPECT_EQ(run.end, "keys exhausted");
    EXPECT_EQ(run.context(), 38000);
    // The title box, yellow on red.
    EXPECT_EQ(screenText(sc, ScreenRegion::line(3, 9, 31)), "╒═════════════════════╕");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(4, 9, 31)), "│      Quorvale       │");
    EXPECT_TRUE(showsAt(sc, 5, 10, "     Version_3.1     "));
    EXPECT_TRUE(showsAt(sc, 6, 10, "    1990 Tax Year    "));
    EXPECT_EQ(screenText(sc, ScreenRegion::line(14, 9, 31)), "╘═════════════════════╛");
    EXPECT_TRUE(coloursAt(sc, 3, 9, 23, 14, 12));
    EXPECT_TRUE(coloursAt(sc, 13, 10, 21, 14, 12));
    // The blue panel with light red lettering inside it.
    EXPECT_TRUE(showsAt(sc, 9, 15, "  P L A Y  "));
    EXPECT_TRUE(showsAt(sc, 10, 15, " A Game Of "));
    EXPECT_TRUE(showsAt(sc, 11, 15, " What If,, "));
    EXPECT_TRUE(coloursAt(sc, 9, 15, 11, 12, 9));
    EXPECT_TRUE(coloursAt(sc, 8, 15, 11, 14, 9));
    EXPECT_TRUE(coloursAt(sc, 12, 15, 11, 15, 9));
    // The bottom lines of a first run.
    EXPECT_TRUE(showsAt(sc, 16, 3, "First Time User PRESS <Space Bar> "));
    EXPECT_TRUE(coloursAt(sc, 16, 3, 34, 14, 9));
    EXPECT_EQ(screenText(sc, ScreenRegion::line(18, 3, 36)), "To Start A Case PRESS  < Enter←>  ");
    EXPECT_TRUE(coloursAt(sc, 18, 3, 24, 14, 9));
    EXPECT_TRUE(coloursAt(sc, 18, 27, 7, 30, 10));  // blinking yellow on green
    EXPECT_TRUE(coloursAt(sc, 18, 34, 3, 14, 9));
    EXPECT_FALSE(showsAt(sc, 20, 3, "Quit Now"));
    // The information panel in its frame.
    EXPECT_EQ(screenText(sc, ScreenRegion::line(1, 40, 79)),
              "╔══════════════════════════════════════╗");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(23, 40, 79)),
              "╚══════════════════════════════════════╝");
    for (int row = 2; row <= 22; ++row) {
        EXPECT_EQ(sc.charAt(row, 40), 186) << row;
        EXPECT_EQ(sc.charAt(row, 79), 186) << row;
    }
    EXPECT_TRUE(showsAt(sc, 2, 43, "INFORMATION IN THIS TAX ESTIMATING"));
    EXPECT_TRUE(showsAt(sc, 7, 47, "A V A I L A B L E   F R E E"));
    EXPECT_TRUE(showsAt(sc, 13, 43, "910, 'Guide to Free Tax Services'."));
    EXPECT_TRUE(showsAt(sc, 20, 43, "553 Highlights of (YEAR) Tax Changes"));
    EXPECT_TRUE(showsAt(sc, 22, 47, "Fishermen"));
    EXPECT_TRUE(coloursAt(sc, 1, 40, 40, 14, 9));
    EXPECT_TRUE(coloursAt(sc, 15, 41, 37, 14, 9));  // the panel row ends at column 77
    // Everything else lies on blue, row 25 too; the cursor is hidden.
    EXPECT_TRUE(coloursAt(sc, 24, 1, 80, sc.cell(24, 1).fg, 9));
    EXPECT_TRUE(showsAt(sc, 25, 1, std::string(80, ' ')));
    EXPECT_EQ(sc.cell(25, 1).bg, 9);
    EXPECT_FALSE(sc.cursorVisible());
    EXPECT_EQ(sc.cursorShapeStart(), 8);  // the new-case restart sets the cursor shape
    EXPECT_EQ(sc.cursorShapeEnd(), 0);
    EXPECT_EQ(run.session->run.functionKeyBar[0].size(), 80u);
    EXPECT_TRUE(run.session->run.keepRunning);
}

TEST(TitleScreen, QEndsTheProgramAndOtherKeysAreIgnored) {
    TempDir dir;
    const std::pair<const char*, long> cases[] = {{"Q", 1}, {"q", 1}, {"x{F1}{Alt-P}{Esc}7q", 6}};
    for (const auto& [keys, read] : cases) {
        const auto run = runScript(keys);
        EXPECT_EQ(run.end, "program ended") << keys;
        EXPECT_TRUE(run.sounds.empty()) << keys;
        EXPECT_EQ(run.console->keysRead(), read) << keys;
    }
    const auto ignored = runScript("x{F1}{Alt-P}{Esc}{F10}z");
    EXPECT_EQ(ignored.end, "keys exhausted");
    EXPECT_EQ(ignored.context(), 38000);
    EXPECT_TRUE(showsAt(ignored.screen(), 16, 3, "First Time User"));
}

TEST(TitleScreen, AnIgnoredKeyDropsTheKeysTypedWithIt) {
    TempDir dir;
    const auto run = runScript("{Burst}xq{/Burst}");
    EXPECT_EQ(run.end, "keys exhausted");  // the q typed with the x is dropped
    EXPECT_EQ(run.console->keysRead(), 2);
}

}  // namespace
}  // namespace quorvale
