// Page 1 through the headless console: labels, notes, amounts, memo and colours.
#include <gtest/gtest.h>

#include "screens/form/page_setup.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;  // "Run" alone names a member of every test

constexpr char kLine4Label[] = "4. Net Passive Income or (Loss)___________";

struct Shown {
    int row, column;
    const char* text;
    int fg, bg;
};

void expectShown(const ScreenBuffer& sc, const Shown& s) {
    const std::string text = s.text;
    EXPECT_TRUE(showsAt(sc, s.row, s.column, text))
        << "row " << s.row << " column " << s.column << ": " << text << "\n"
        << dump(sc);
    EXPECT_TRUE(coloursAt(sc, s.row, s.column, static_cast<int>(text.size()), s.fg, s.bg))
        << "colours of row " << s.row << " column " << s.column << ": " << text;
}

Outcome typedPage1(const std::string& more = "") {
    return runFrom(
        Target{Screen::Page1}, [](Session& s) { prepareCase(s); },
        "1000{Enter}200{Enter}-300{Enter}-50000{Enter}{Enter}" + more);
}

TEST(Page1, TypedLinesShowInYellowWithTheirNotesAndTotal) {
    TempDir dir;
    const Outcome r = typedPage1();
    ASSERT_EQ(r.end, "keys exhausted");
    EXPECT_EQ(r.context(), 2000);
    const ScreenBuffer& sc = r.screen();
    const Shown expected[] = {
        {1, 2, "Created/Changed at 1:05 PM 03-15-91", 0, 7},
        {1, 45, "Page 1", 9, 0},
        {1, 54, "*Signifigant 1990 notes", 14, 9},
        {2, 3, "JANE Q PUBLIC 123-45-6789 <    Single Filer    >", 15, 9},
        {3, 27, " G R O S S   I N C O M E ", 9, 7},
        {4, 3, "1. Wages, Salary and Business Income_____$", 15, 9},
        {4, 45, "    1,000", 14, 9},
        {5, 3, "2. Interest and Dividend Income __________", 15, 9},
        {5, 45, "      200", 14, 9},
        {6, 3, "3. Net Capital Gain or (Loss)_____________", 15, 9},
        {6, 45, "     -300", 14, 9},
        {7, 40, "*Long-term gains now fully taxable.", 14, 9},
        {8, 3, "4.", 15, 9},
        {8, 5, "Loss Memo Gross Amt $ -50000 ___________", 15, 9},
        {8, 45, "   -5,000", 14, 9},
        {9, 40, "*Loss in line 4 generally limited to", 14, 9},
        {10, 3, "10% of amount by which passive losses exceed passive income for investments", 14,
         9},
        {11, 3, "before Oct 23, 1986; loss still disallowed for those since then.", 14, 9},
        {12, 3, "5. Other Income___________________________", 15, 9},
        {12, 45, "        0", 14, 9},
        {15, 3, "6. Total Income  (ADD LINES 1-5)_________$", 15, 9},
        {15, 45, "   -4,100", 14, 9},
        {17, 3, "    Refer To      * -525   Taxable And Non-Taxable Income", 15, 9},
        {18, 3, "     These        * -544   Sales And Other Dispositions Of Assets", 15, 9},
        {19, 3, "  I N C O M E     * -550   Investment Income And Expenses", 15, 9},
        {20, 3, "     T A X        * -564   Mutual Fund Distributions", 15, 9},
        {21, 3, "  Publications    * -575   Pension And Annuity Income", 15, 9},
        {24, 1, " <F1>", 29, 9},
        {24, 6, "Next Page    <F2>Prior Page      <F3>Change Line Amt. <F4>Use a WorkSheet  ", 7,
         9},
        {25, 1, kBarLine2, 7, 9},
    };
    for (const Shown& s : expected) expectShown(sc, s);
    // Frame, dividers and the small box under the notes banner.
    EXPECT_EQ(screenText(sc, ScreenRegion::line(13, 2, 79)),
              "──────────────────────────────────────────────────────────────────────────────");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(16, 1, 80)),
              "╠══════════════════════════════════════════════════════════════════════════════╣");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(3, 2, 25)), "░░░░░░░░░░░░░░░░░░░░░░░░");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(1, 53, 53)), "▐");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(1, 78, 78)), "▌");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(2, 53, 78)), "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀");
    EXPECT_EQ(screenText(sc, ScreenRegion::line(22, 80, 80)), "║");
    EXPECT_TRUE(showsAt(sc, 23, 1, std::string(80, ' ')));  // every entry blanks the message row
    EXPECT_TRUE(showsAt(sc, 8, 55, std::string(16, ' ')));

    const TaxCase& tc = r.session->tc;
    EXPECT_EQ(tc.passiveIncomeLoss, -5000);
    EXPECT_EQ(tc.passiveLossGross, -50000);
    EXPECT_EQ(tc.totalIncome, -4100);
    EXPECT_TRUE(tc.totalIncomeShown);
    EXPECT_FALSE(r.session->run.cursorShown);
    for (int line = 1; line <= 5; ++line) EXPECT_TRUE(tc.lineEntered[line]) << line;
    EXPECT_TRUE(r.sounds.empty());
}

TEST(Page1, LinesOnlyShownAreWhite) {
    TempDir dir;
    const Outcome r = typedPage1("{F2}");  // F2 on page 1 draws it again
    ASSERT_EQ(r.end, "keys exhausted");
    const ScreenBuffer& sc = r.screen();
    const Shown expected[] = {
        {4, 45, "    1,000", 15, 9},  {6, 45, "     -300", 15, 9},
        {8, 3, "4.", 15, 9},          {8, 5, "Loss Memo Gross Amt $ -50000 ___________", 15, 9},
        {8, 45, "   -5,000", 15, 9},  {12, 45, "        0", 15, 9},
        {15, 45, "   -4,100", 15, 9},
    };
    for (const Shown& s : expected) expectShown(sc, s);
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"tone 700 0.7"}));
}

TEST(Page1, PassiveIncomeIsKeptWithoutMemo) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page1}, [](Session& s) { prepareCase(s); },
        "{Enter}{Enter}{Enter}3000{Enter}");
    EXPECT_EQ(r.session->tc.passiveIncomeLoss, 3000);
    EXPECT_TRUE(showsAt(r.screen(), 8, 3, kLine4Label)) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 8, 45, "    3,000"));
}

TEST(Page1, ALoadedCaseShowsEveryLineAndWaits) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page1},
        [](Session& s) {
            prepareCase(s);
            answerPages(s, 4);
            s.tc.recordLoaded = true;
            s.tc.shownCaseNo = 3;
            s.tc.wages = 42000;
            s.tc.passiveIncomeLoss = -700;
            s.tc.totalIncomeShown = true;
        },
        "{F4}");
    ASSERT_EQ(r.end, "keys exhausted");
    const ScreenBuffer& sc = r.screen();
    expectShown(sc, {2, 69, " Rec. # 3 ", 15, 9});
    expectShown(sc, {3, 64, " Retrieved File ", 0, 4});
    expectShown(sc, {4, 45, "   42,000", 15, 9});
    expectShown(sc, {8, 5, "Loss Memo Gross Amt $ -7000 ", 15, 9});
    expectShown(sc, {15, 45, "   41,300", 15, 9});
    EXPECT_EQ(r.session->tc.passiveLossGross, -7000);
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"beep"}));  // F4 has no line here
}

TEST(Page1, F4InALineFieldOpensItsWorksheet) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page1}, [](Session& s) { prepareCase(s); }, "{Enter}{F4}");
    EXPECT_TRUE(showsAt(r.screen(), 1, 1, "WORKSHEET <-LINE 2. Interest")) << r.end;
    EXPECT_EQ(r.session->entry.currentLineLabel, "2. Interest and Dividend Income __________");
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"tone 650 0.7"}));
}

// The line change enters a line's ask step with the page on the screen; Enter on the amount
// still shown there keeps it, where reading "12,345" would give 12.
TEST(Page1, EnterOnTheAmountShownKeepsIt) {
    TempDir dir;
    const struct {
        const char* keys;
        float kept;
    } cases[] = {{"{Enter}", 12345}, {"{Esc}500{Enter}", 500}, {"{BkSp}{Enter}", 12}};
    for (const auto& c : cases) {
        const Outcome r = runFrom(
            Target{Screen::Page1, PageEntry::AskLine, 3},
            [](Session& s) {
                prepareCase(s);
                answerPages(s, 1);
                s.run.screenContext = ScreenContext::Page1;
                s.tc.capitalGainLoss = 12345;
                s.tc.wages = 100;
                s.con.screen().colours(15, 9).at(6, 45).write("   12,345");
            },
            c.keys);
        ASSERT_EQ(r.end, "keys exhausted") << c.keys;
        EXPECT_EQ(r.session->tc.capitalGainLoss, c.kept) << c.keys;
        EXPECT_EQ(r.session->tc.totalIncome, 100 + c.kept) << c.keys;
        EXPECT_TRUE(showsAt(r.screen(), 6, 3, "3. Net Capital Gain or (Loss)_____________"));
        // The page carried on downwards: line 4 shown, line 6 computed, the end wait.
        EXPECT_TRUE(showsAt(r.screen(), 8, 3, kLine4Label)) << dump(r.screen());
        EXPECT_TRUE(showsAt(r.screen(), 24, 1, " <F1>"));
    }
}

// A line that came from a worksheet takes a new amount through the same rules as a typed one,
// then the page is drawn again from its top.
TEST(Page1, WorksheetLineTakesTheLossRuleAndRedraws) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page1, PageEntry::AskLine, 4},
        [](Session& s) {
            prepareCase(s);
            answerPages(s, 1);
            s.run.screenContext = ScreenContext::Page1;
            s.tc.lineFromWorksheet[4] = true;
            s.tc.totalIncomeShown = true;
        },
        "-50000{Enter}");
    ASSERT_EQ(r.end, "keys exhausted");
    EXPECT_EQ(r.session->tc.passiveIncomeLoss, -5000);
    const ScreenBuffer& sc = r.screen();
    expectShown(sc, {3, 27, " G R O S S   I N C O M E ", 9, 7});
    expectShown(sc, {8, 5, "Loss Memo Gross Amt $ -50000 ", 15, 9});
    expectShown(sc, {8, 45, "   -5,000", 15, 9});
    expectShown(sc, {15, 45, "   -5,000", 15, 9});
}

// Needs the worksheet: a negative total for line 4 is cut to one tenth like a typed loss.
TEST(Page1, NegativeWorksheetTotalForLine4KeepsOneTenth) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page1}, [](Session& s) { prepareCase(s); },
        "{Enter}{Enter}{Enter}{F4}LOSS{Enter}-50000{Enter}END{Enter}x{F9}");
    EXPECT_EQ(r.session->tc.passiveIncomeLoss, -5000);
    EXPECT_TRUE(r.session->tc.lineFromWorksheet[4]);
    EXPECT_TRUE(showsAt(r.screen(), 8, 5, "Loss Memo Gross Amt $ -50000 ")) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 8, 45, "   -5,000"));
}

}  // namespace
}  // namespace quorvale::testing
