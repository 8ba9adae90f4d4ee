#include "screens/help/help.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_script.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::coloursAt;
using testing::dump;
using ScriptRun = testing::Run;  // "Run" alone is hidden by the gtest fixture member
using testing::runFrom;
using testing::runScript;
using testing::showsAt;
using testing::TempDir;

// One text on the screen with the colours it is drawn in.
struct Shown {
    int row, column;
    std::string text;
    int fg, bg;
};

void expectCells(const ScriptRun& run, const std::vector<Shown>& cells) {
    for (const Shown& c : cells) {
        EXPECT_TRUE(showsAt(run.screen(), c.row, c.column, c.text))
            << "row " << c.row << ", column " << c.column << ": " << c.text << "\n"
            << dump(run.screen());
        EXPECT_TRUE(
            coloursAt(run.screen(), c.row, c.column, static_cast<int>(c.text.size()), c.fg, c.bg))
            << "colours of row " << c.row << ", column " << c.column << ": " << c.text;
    }
}

const std::vector<Shown> kHelpPage1 = {
    {1, 25, "   HELP   ", 0, 7},
    {1, 35, " Page 1 of 3 Pages   ", 15, 9},
    {3, 6, " SETTING UP THE PASSWORD ", 0, 7},
    {3, 31, "  If you are running 'Quorvale' for the first", 15, 9},
    {4, 1, "     time ( this computer )  simply hit the  <Enter>  key when prompted for", 15, 9},
    {5, 1, "     the password.   You will then be prompted  through the rest of the set", 15, 9},
    {6, 1, "     up routine.  A password is needed only to access 'SAVED' data.", 15, 9},
    {8, 6, " Quorvale IS 'PROMPT DRIVEN' ", 0, 7},
    {8, 35, "  Users are prompted to take an action at", 15, 9},
    {9, 1, "     each screen by either flashing characters  or a reverse video message.", 15, 9},
    {11, 6, " NAVIGATING THE PROGRAM ", 0, 7},
    {11, 30, "  At the bottom of pages 1 thru 4,the Function", 15, 9},
    {12, 1, "     Keys <F1> to <F8> are identified.  Use <F1> and <F2> to flip pages.   ", 15, 9},
    {14, 6, " INPUTTING MARITAL STATUS & AGE/BLINDNESS DATA ", 0, 7},
    {14, 53, "  Key in this data care-", 15, 9},
    {15, 1, "     fully.  Correct an error by continuing and then hitting  <F7> to redo.", 15, 9},
    {17, 6, " TYPING IN AMOUNTS ", 0, 7},
    {17, 25, "  Simply type in the numbers and appropriate spaces", 15, 9},
    {18, 1, "     and commas  are automatically inserted  after you hit  <Enter>.    Hit", 15, 9},
    {19, 1, "     either  <Esc> or <BkSpc> to erase wrong input before hitting  <Enter>.", 15, 9},
    {21, 6, " TO CHANGE A LINE AMOUNT ", 0, 7},
    {21, 31, "  Hit <F3> and proceed as prompted. Hit <Esc>", 15, 9},
    {22, 1, "     to erase unwanted amounts before changing.  Totals adjust accordingly.", 15, 9},
    {25, 20, "<F1>", 25, 2},
    {25, 24, " to Continue.", 9, 2},
};

const std::vector<Shown> kHelpPage2 = {
    {1, 25, "   HELP   ", 0, 7},
    {1, 35, " Cont'd Page 2 of 3 pages", 15, 9},
    {2, 6, " USING A WORKSHEET ", 0, 7},
    {2, 25, "  Go to a WorkSheet by hitting <F4> at the line for", 15, 9},
    {3, 1, "     which you need it.  When using a WorkSheet, to change a line amount on", 15, 9},
    {4, 1, "     a finished page,  you must first hit <F3>  to specify the correct line", 15, 9},
    {5, 1, "     number.  WorkSheet totals will then be carried forward and page totals", 15, 9},
    {6, 1, "     adjusted accordingly.  Use the <PrtSc> key  to save WorkSheet/details.", 15, 9},
    {8, 6, " RETRIEVING & UPDATING SAVED CASES ", 0, 7},
    {8, 41, "  Do this by pressing the <F10> key", 15, 9},
    {9, 1, "     after having entered the correct password.  A list of all 'SAVED' case", 15, 9},
    {10, 1, "     studies will be displayed, for retrieval, by record number.   Remember", 15, 9},
    {11, 1, "     if a WorkSheet is required,  to change a line on a RETRIEVED case, you", 15, 9},
    {12, 1, "     must FIRST hit <F3>, to specify a line number,  prior to accessing the", 15, 9},
    {13, 1, "     WorkSheet, so that totals will be carried forward to the correct line.", 15, 9},
    {15, 6, " DATA FILE CREATED ", 0, 7},
    {15, 25, " Quorvale   creats a data file 'TAXCASES'. Do not", 15, 9},
    {16, 1, "     save more than  200 case studies  per data file.  Each 'TAXCASES' file", 15, 9},
    {17, 1, "     also contains  an encrypted version  of its password.   To de-activate", 15, 9},
    {18, 1, "     the data file, go to DOS and rename it.  To set up a new data file and", 15, 9},
    {19, 1, "     password, simply run Quorvale.    To re-activate  an old file,  put it", 15, 9},
    {20, 1, "     in the Quorvale directory,  and restore the 'TAXCASES' name.", 15, 9},
    {22, 6, "  HARD COPY ", 7, 0},
    {22, 18, "  Hit <Alt-P> to print Pages 1 thru 4 on an  8.5 X 11 inch ", 0, 7},
    {23, 6, "  sheet.  Do this at Page 4, after the Estimated Tax is computed.      ", 0, 7},
    {25, 20, "<F1>", 25, 2},
    {25, 24, "  to continue. ", 9, 2},
    {25, 39, "<F2>", 25, 4},
    {25, 43, " for prior page.", 9, 4},
};

const std::vector<Shown> kHelpPage3Frame = {
    {1, 25, "   HELP   ", 0, 7}, {1, 35, " Cont'd Page 3 of 3 pages   ", 15, 9},
    {25, 20, "<F1>", 25, 2},     {25, 24, "  to continue. ", 9, 2},
    {25, 39, "<F2>", 25, 4},     {25, 43, " for prior page.", 9, 4},
};

int beeps(const ScriptRun& run) {
    int n = 0;
    for (const std::string& sound : run.sounds) n += sound == "beep";
    return n;
}

TEST(Help, SpaceOnTheTitleScreenShowsTheDisclaimer) {
    TempDir dir;
    const ScriptRun run = runScript(" ");
    EXPECT_EQ(run.end, "keys exhausted");
    const std::string top = std::string(1, '\xd5') + std::string(21, '\xcd') + '\xb8';
    const std::string bottom = std::string(1, '\xd4') + std::string(21, '\xcd') + '\xbe';
    expectCells(run, {
                         {3, 28, top, 15, 9},
                         {4, 28, "\xb3      Quorvale       \xb3", 15, 9},
                         {5, 28, "\xb3    Version__3.1     \xb3", 15, 9},
                         {6, 28, "\xb3   1990  Tax Year    \xb3", 15, 9},
                         {7, 28, bottom, 15, 9},
                         {9, 1,
                          "    This computer software  is designed  to provide assistance  in "
                          "predicting",
                          15, 9},
                         {14, 1, "    competetent professionals in those fields. ", 15, 9},
                         {16, 1,
                          "    Every effort has been made to produce a timely accurate and "
                          "authoritative",
                          15, 9},
                         {19, 1, "    of the computations produced by this software.", 15, 9},
                         {21, 22, "PRESS", 31, 9},
                         {21, 27, " Any Key And Go To HELP Screens", 15, 9},
                     });
    EXPECT_TRUE(showsAt(run.screen(), 15, 1, std::string(80, ' ')));
    EXPECT_FALSE(run.screen().cursorVisible());
}

TEST(Help, TheDisclaimerReturnsOnAnyKeyInWhiteOnBlack) {
    for (const char* key : {"x", "{Esc}", "{F10}", "{Alt-P}"}) {
        SCOPED_TRACE(key);
        ScriptConsole console(parseKeyScript(key));
        Session s(console);
        showDisclaimer(s);
        EXPECT_EQ(console.keysRead(), 1);
        EXPECT_EQ(console.screen().foreground(), 15);
        EXPECT_EQ(console.screen().background(), 0);
        EXPECT_EQ(console.screen().border(), 0);
    }
}

TEST(Help, AKeyAfterTheDisclaimerShowsHelpPage1) {
    TempDir dir;
    const ScriptRun run = runScript(" x");
    expectCells(run, kHelpPage1);
    EXPECT_EQ(run.session->run.helpPage, 1200);
    EXPECT_EQ(run.context(), code(ScreenContext::StartUp));
    EXPECT_FALSE(run.screen().cursorVisible());
    EXPECT_EQ(run.screen().border(), 9);
}

TEST(Help, F1AndF2TurnThePagesAndRedrawThem) {
    TempDir dir;
    const ScriptRun page2 = runScript(" x{F1}");
    expectCells(page2, kHelpPage2);
    EXPECT_EQ(page2.session->run.helpPage, 1300);
    EXPECT_TRUE(showsAt(page2.screen(), 7, 1, std::string(80, ' ')));
    EXPECT_EQ(page2.screen().cursorRow(), 1);
    EXPECT_EQ(page2.screen().cursorColumn(), 1);
    EXPECT_EQ(page2.screen().border(), 0);

    const ScriptRun page3 = runScript(" x{F1}{F1}");
    expectCells(page3, kHelpPage3Frame);
    EXPECT_EQ(page3.session->run.helpPage, 1350);

    expectCells(runScript(" x{F1}{F1}{F2}"), kHelpPage2);
    const ScriptRun back = runScript(" x{F1}{F1}{F2}{F2}");
    expectCells(back, kHelpPage1);
    EXPECT_EQ(back.session->run.helpPage, 1200);
    EXPECT_EQ(back.sounds, (std::vector<std::string>{"tone 750 0.7", "tone 750 0.7", "tone 700 0.7",
                                                     "tone 700 0.7"}));
    EXPECT_EQ(back.context(), code(ScreenContext::StartUp));
}

TEST(Help, ThePolicyFillsRows3To20WithHeadingsAtColumn5) {
    TempDir dir;
    const ScriptRun run = runScript(" x{F1}{F1}");
    const ScreenBuffer& sc = run.screen();
    int headings = 0;
    for (int row = 2; row <= 24; ++row) {
        const std::string text = sc.rowText(row);
        const bool blank = text.find_first_not_of(' ') == std::string::npos;
        if (row == 2 || row > 20) {
            EXPECT_TRUE(blank) << "row " << row << "\n" << dump(sc);
            continue;
        }
        if (blank) continue;
        const bool heading = sc.cell(row, 5).bg == 7;
        headings += heading;
        for (int col = 1; col <= 80; ++col) {
            const auto& cell = sc.cell(row, col);
            if (cell.ch == ' ' && !(heading && cell.bg == 7)) continue;
            // Headings stand in reverse video from column 5; the text is white on blue.
            EXPECT_TRUE(heading ? cell.fg == 0 && cell.bg == 7 && col >= 5
                                : cell.fg == 15 && cell.bg == 9 && col >= 5)
                << "row " << row << ", column " << col;
        }
    }
    EXPECT_GE(headings, 2);
    EXPECT_NE(sc.rowText(3).find("DISTRIBUTION POLICY"), std::string::npos);
    EXPECT_NE(dump(sc).find("without warranty"), std::string::npos);
}

TEST(Help, F2OnPage1OnlySoundsItsTone) {
    TempDir dir;
    const ScriptRun still = runScript(" x");
    const ScriptRun withF2 = runScript(" x{F2}{F2}");
    EXPECT_EQ(withF2.sounds, (std::vector<std::string>{"tone 700 0.7", "tone 700 0.7"}));
    EXPECT_EQ(withF2.session->run.helpPage, 1200);
    expectCells(withF2, kHelpPage1);
    // Nothing was drawn again: the screen went through exactly the same changes.
    EXPECT_EQ(withF2.screen().version(), still.screen().version());
    EXPECT_NE(runScript(" x{F1}{F2}").screen().version(), still.screen().version());
}

TEST(Help, KeysOtherThanF1AndF2Beep) {
    TempDir dir;
    const std::string others = "a1 {Enter}{Esc}{BkSp}{F3}{F4}{F5}{F6}{F7}{F8}{F10}{Alt-P}";
    for (const char* start : {" x", " x{F1}", " x{F1}{F1}"}) {
        SCOPED_TRACE(start);
        const ScriptRun plain = runScript(start);
        const ScriptRun pressed = runScript(start + others);
        EXPECT_EQ(beeps(pressed), 14);
        EXPECT_EQ(pressed.sounds.size(), plain.sounds.size() + 14);
        EXPECT_EQ(pressed.session->run.helpPage, plain.session->run.helpPage);
        EXPECT_EQ(pressed.screen().version(), plain.screen().version());
    }
}

TEST(Help, F1OnPage3FromTheTitleScreenStartsACase) {
    TempDir dir;
    const ScriptRun run = runScript(" x{F1}{F1}{F1}");
    EXPECT_EQ(run.end, "keys exhausted");
    EXPECT_EQ(run.session->run.helpPage, 0);
    EXPECT_EQ(run.context(), code(ScreenContext::PasswordEntry));
}

TEST(Help, HelpKeepsTheScreenItWasOpenedFrom) {
    TempDir dir;
    auto fromPage3 = [](Session& s) { s.run.screenContext = ScreenContext::Page3; };
    const ScriptRun inHelp = runFrom(Target{Screen::Help, PageEntry::Top, 1}, fromPage3, "{F1}");
    EXPECT_EQ(inHelp.session->run.helpPage, 1300);
    EXPECT_EQ(inHelp.context(), code(ScreenContext::Page3));
    const ScriptRun left =
        runFrom(Target{Screen::Help, PageEntry::Top, 1}, fromPage3, "{F1}{F1}{F1}");
    EXPECT_EQ(left.context(), code(ScreenContext::Page3));
    EXPECT_TRUE(testing::showsAt(left.screen(), 3, 20, " I T E M I Z E D   D E D U C T I O N S "));
    EXPECT_EQ(left.session->run.helpPage, 0);
}

}  // namespace
}  // namespace quorvale
