// The line change on the real pages: F3, a line number, the old amount erased and a new one
// typed; the totals follow.
#include <gtest/gtest.h>

#include <functional>

#include "console/number_forms.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

// Line 3 1,500, line 6 21,500, line 7 1,500, line 8 20,000, line 9 3,500 (5,000 typed),
// line 17 310, line 18 3,810, one person, line 20 14,140.
CaseInput changedCase() {
    CaseInput c;
    c.page1 = {"20000", "", "1500", "", ""};
    c.line7 = "1500";
    c.itemize = true;
    c.page3 = {"5000", "", "", "", "", "", "", "", "310"};
    return c;
}

std::string toPageEnd(int page) {
    const CaseInput c = changedCase();
    switch (page) {
        case 1:
            return toPage1End(c);
        case 2:
            return toPage2End(c);
        case 3:
            return toPage3End(c);
        default:
            return toPage4End(c);
    }
}

Outcome run(int page, const std::string& keys) {
    writeCaseFile({});
    return runScript(kToNamePrompt + toPageEnd(page) + keys);
}

std::string message(int line) {
    return "If you are sure, hit <Esc> to erase No. " + std::to_string(line) +
           " and type new number. <F1> CANCELS    ";
}

// The nine columns from 45 are a black-on-white bar; column 54 is not.
void expectWhiteBar(const ScreenBuffer& sc, int row) {
    EXPECT_TRUE(showsAt(sc, row, 45, std::string(9, ' '))) << dump(sc);
    EXPECT_TRUE(coloursAt(sc, row, 45, 9, 0, 7)) << "row " << row;
    EXPECT_NE(sc.cell(row, 54).bg & 7, 7) << "row " << row;
}

struct Change {
    int page;
    int line;
    int row;
    const char* label;
    // What the field holds when it is entered again: the old amount (line 7 shows it again
    // inside its parentheses); the labels from line 10 on cover the amount's first column.
    const char* old;
    const char* typed;
    std::vector<Shown> after;
    std::function<void(const TaxCase&)> holds;
};

TEST(LineChangeFlow, EveryPageTakesItsOwnLinesAgainAndTheTotalsFollow) {
    const Change changes[] = {
        {1,
         3,
         6,
         "3. Net Capital Gain or (Loss)_____________",
         "    1,500",
         "500",
         {{6, 45, "      500", 14, 9}, {15, 45, "   20,500", 15, 9}},
         [](const TaxCase& tc) {
             EXPECT_EQ(tc.capitalGainLoss, 500);
             EXPECT_EQ(tc.totalIncome, 20500);
         }},
        {2,
         7,
         4,
         "7. DEDUCT IRA, Keogh, 401(k), other_____$(",
         "    1,500 )",
         "2500",
         {{4, 45, "    2,500", 4, 9}, {8, 45, "   19,000", 15, 9}},
         [](const TaxCase& tc) { EXPECT_EQ(tc.adjustedGrossIncome, 19000); }},
        {3,
         9,
         4,
         " 9. Medical Expenses_____________________$",
         "    3,500",
         "6000",
         {{4, 45, "    4,500", 14, 9}, {15, 46, "    4,810", 15, 9}},
         [](const TaxCase& tc) {
             EXPECT_EQ(tc.medicalGross, 6000);
             EXPECT_EQ(tc.totalDeductions, 4810);
         }},
        {3,
         17,
         12,
         "17. Moving Expenses________________________",
         "_     310",
         "700",
         {{12, 45, "      700", 14, 9}, {15, 46, "    4,200", 15, 9}},
         [](const TaxCase& tc) { EXPECT_EQ(tc.totalDeductions, 4200); }},
        {4,
         19,
         4,
         "19. EXEMPTIONS__(No. Persons)",
         "    2,050",
         "3",
         {{4, 17, " 3 times $2,050 equals     $    6,150", 14, 9},
          {7, 45, "   10,040", 11, 9},
          {11, 45, "    1,506", 12, 9}},
         [](const TaxCase& tc) { EXPECT_EQ(tc.exemptionPersons, 3); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE("page " + std::to_string(c.page) + ", line " + std::to_string(c.line));
        const std::string chosen = "{F3}" + std::to_string(c.line) + "{Enter}";
        TempDir dir;
        const Outcome asked = run(c.page, chosen);
        ASSERT_EQ(asked.context(), 1000 + 1000 * c.page) << dump(asked.screen());
        expectShown(asked.screen(), {{c.row, 3, c.label, 15, 9},
                                     {c.row, 45, c.old, -1, 0},
                                     {23, 1, message(c.line), 9, 0}});
        EXPECT_EQ(asked.session->entry.fieldRow, c.row);
        EXPECT_EQ(asked.session->entry.fieldColumn, 45);
        EXPECT_EQ(asked.sounds.back(), "tone 600 0.7");
        EXPECT_EQ(count(asked.sounds, "beep"), 0);
        if (c.page == 4) {
            expectShown(asked.screen(),
                        {{4, 56, "*$2,050 each exemption.", 14, 9},
                         {5, 25, "See Tax Publication -501 For Information on Exemptions", 14, 9}});
        }

        const Outcome erased = run(c.page, chosen + "{Esc}");
        expectWhiteBar(erased.screen(), c.row);

        const Outcome done = run(c.page, chosen + "{Esc}" + c.typed + "{Enter}");
        ASSERT_EQ(done.context(), 1000 + 1000 * c.page) << dump(done.screen());
        expectShown(done.screen(), c.after);
        EXPECT_EQ(textAt(done.screen(), 23, 1, 80), std::string(80, ' '));  // the message goes
        c.holds(done.session->tc);
    }
}

TEST(LineChangeFlow, LinesThePageDoesNotTypeAreRefusedWithABeep) {
    const struct {
        int page;
        const char* refused;
        const char* accepted;
        int row;  // where the accepted line is asked
    } cases[] = {
        {2, "8", "7", 4}, {3, "18", "9", 4},  {3, "18", "17", 12},
        {1, "6", "1", 4}, {4, "20", "19", 4}, {1, "0", "5", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + ": " + c.refused);
        TempDir dir;
        const Outcome refused = run(c.page, std::string("{F3}") + c.refused + "{Enter}");
        EXPECT_EQ(refused.context(), 1000 + 1000 * c.page);
        EXPECT_EQ(count(refused.sounds, "beep"), 1);
        EXPECT_EQ(refused.sounds.back(), "beep");
        // The prompt is asked again.
        expectShown(refused.screen(),
                    {{23, 1, "                           <Enter> Line No.", 9, 7}});
        const Outcome then =
            run(c.page, std::string("{F3}") + c.refused + "{Enter}" + c.accepted + "{Enter}");
        EXPECT_TRUE(showsAt(then.screen(), 23, 1, message(std::stoi(c.accepted))))
            << dump(then.screen());
        EXPECT_EQ(then.session->entry.fieldRow, c.row);
        EXPECT_EQ(count(then.sounds, "beep"), 1);
    }
}

TEST(LineChangeFlow, F1InTheFieldEnteredAgainCancelsAndKeepsTheOldAmount) {
    for (const char* keys : {"{F1}", "{Esc}{F1}", "{Esc}9{F1}"}) {
        SCOPED_TRACE(keys);
        TempDir dir;
        const Outcome cancelled = run(1, std::string("{F3}3{Enter}") + keys);
        EXPECT_EQ(cancelled.context(), 3000);  // the next page
        EXPECT_EQ(cancelled.session->tc.capitalGainLoss, 1500);
        const Outcome back = run(1, std::string("{F3}3{Enter}") + keys + "{F2}");
        ASSERT_EQ(back.context(), 2000);
        expectShown(back.screen(), {{6, 45, "    1,500", 15, 9}, {15, 45, "   21,500", 15, 9}});
    }
}

TEST(LineChangeFlow, AfterTheFirstLineChangeEscPaintsTheBarInEveryAmountField) {
    const CaseInput c = changedCase();
    const std::string start = toAgeBlindEnd(c) + " ";
    TempDir dir;
    writeCaseFile({});
    // Before any line change Esc blanks ten columns in the page's colours.
    const Outcome before = runScript(kToNamePrompt + start + "123{Esc}");
    EXPECT_TRUE(showsAt(before.screen(), 4, 45, std::string(10, ' ')));
    EXPECT_TRUE(coloursAt(before.screen(), 4, 45, 10, 15, 9)) << dump(before.screen());

    // F3 pressed while line 2 is asked goes back to line 1; line 2 is then asked anew.
    const std::string changed = start + "20000{Enter}{F3}1{Enter}{Esc}25000{Enter}";
    const Outcome line2 = runScript(kToNamePrompt + changed + "77{Esc}");
    ASSERT_EQ(line2.session->entry.fieldRow, 5) << dump(line2.screen());
    EXPECT_EQ(line2.session->tc.wages, 25000);
    expectWhiteBar(line2.screen(), 5);

    // And on a later page, in a line typed for the first time.
    const Outcome page2 =
        runScript(kToNamePrompt + changed + "{Enter}{Enter}{Enter}{Enter}{F1}5{Esc}");
    ASSERT_EQ(page2.context(), 3000) << dump(page2.screen());
    expectWhiteBar(page2.screen(), 4);
}

}  // namespace
}  // namespace quorvale::testing
