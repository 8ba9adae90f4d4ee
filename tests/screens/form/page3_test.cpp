// Page 3 through the headless console.
#include <gtest/gtest.h>

#include "screens/form/page_setup.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;  // "Run" alone names a member of every test

Outcome page3(const std::string& keys, int status = 2, float increase = 0) {
    return runFrom(
        Target{Screen::Page3},
        [=](Session& s) {
            prepareCase(s, status);
            answerPages(s, 2);
            s.tc.adjustedGrossIncome = 40000;
            s.tc.ageBlindIncrease = increase;
        },
        keys);
}

// Y, then medical 5000, taxes -200, mortgage 0, personal interest 1234, investment 0,
// charitable 0, casualty -1500, miscellaneous 1000, moving 0.
constexpr char kItemized[] =
    "Y5000{Enter}-200{Enter}{Enter}1234{Enter}{Enter}{Enter}-1500{Enter}1000{Enter}{Enter}";

TEST(Page3, ItemizedLinesTheirRulesMemosAndTotal) {
    TempDir dir;
    const Outcome r = page3(kItemized);
    ASSERT_EQ(r.end, "keys exhausted");
    EXPECT_EQ(r.context(), 4000);
    const ScreenBuffer& sc = r.screen();
    struct Shown {
        int row, column;
        std::string text;
        int fg, bg;
    } expected[] = {
        {1, 45, "Page 3", 9, 0},
        {3, 20, " I T E M I Z E D   D E D U C T I O N S ", 9, 7},
        {4, 3, " 9. Medical Expenses_", 15, 9},
        {4, 24, "(MEMO GROSS $ 5000 )", 14, 9},
        {4, 45, "    2,000", 14, 9},
        {4, 55, "Excess of 7.5% of Line 8", 14, 9},
        {5, 3, std::string("10. Taxes Paid_____________________________", 42), 15, 9},
        {5, 46, "       0", 14, 9},
        {6, 3, std::string("11. Home Mortgage Interest_________________", 42), 15, 9},
        {7, 3, std::string("12. Credit-card/Other personal Interest____", 42), 15, 9},
        {7, 45, "      123", 14, 9},
        {7, 55, "10% of Gross Amt $ 1230 ", 14, 9},
        {8, 3, std::string("13. Investment Interest Expense____________", 42), 15, 9},
        {9, 3, std::string("14. Charitable Contributions_______________", 42), 15, 9},
        {10, 3, std::string("15. Casualty Losses________________________", 42), 15, 9},
        {10, 45, "    1,500", 14, 9},
        {11, 3, "16. Miscellaneous Ex", 15, 9},
        {11, 24, "(MEMO GROSS $ 1000 )", 14, 9},
        {11, 45, "      200", 14, 9},
        {11, 55, "Excess of 2% of Line 8  ", 14, 9},
        {12, 3, std::string("17. Moving Expenses________________________", 42), 15, 9},
        {15, 3, "18. TOTAL DEDUCTIONS______________________$", 15, 9},
        {15, 46, "    3,823", 14, 9},
        {17, 2, "    Refer To      * -502   Medical and Dental Expenses", 15, 9},
        {21, 2, "  Publications    * -545   Interest Expense  -963 Home Mortgage Interest", 15, 9},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(showsAt(sc, e.row, e.column, e.text)) << e.text << "\n" << dump(sc);
        EXPECT_TRUE(coloursAt(sc, e.row, e.column, static_cast<int>(e.text.size()), e.fg, e.bg))
            << "colours of " << e.text;
    }
    // The notes of lines 10 to 13 are gone once their lines are done.
    EXPECT_TRUE(showsAt(sc, 8, 54, std::string(26, ' ')));
    EXPECT_TRUE(showsAt(sc, 10, 54, std::string(26, ' ')));
    EXPECT_TRUE(showsAt(sc, 13, 2, std::string(78, '_')));
    EXPECT_TRUE(showsAt(sc, 14, 2, std::string(78, ' ')));
    EXPECT_FALSE(showsAt(sc, 15, 56, "Standard "));

    const TaxCase& tc = r.session->tc;
    EXPECT_EQ(tc.medicalGross, 5000);
    EXPECT_NEAR(tc.medicalDeduction, 2000, 0.001);
    EXPECT_EQ(tc.taxesPaid, 0);
    EXPECT_EQ(tc.personalInterest, 123);
    EXPECT_EQ(tc.personalInterestMemo, 1230);
    EXPECT_EQ(tc.casualtyLosses, 1500);
    EXPECT_NEAR(tc.miscDeduction, 200, 0.001);
    EXPECT_NEAR(tc.totalDeductions, 3823, 0.001);
    EXPECT_FALSE(tc.standardDeductionUsed);
    EXPECT_FALSE(r.session->run.cursorShown);
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"tone 250 0.7"}));
}

TEST(Page3, NotesBesideTheLinesWhileTheyAreAsked) {
    TempDir dir;
    struct Stage {
        const char* keys;
        int row, column;
        const char* note;
    } stages[] = {
        {"Y", 4, 55, "Insert 100% of Expenses  "},
        {"Y{Enter}{Enter}", 7, 40, "*Generally unlimited for mortgages"},
        {"Y{Enter}{Enter}", 10, 3, "plus $100,000."},
        {"Y{Enter}{Enter}{Enter}", 8, 40, "*Generally limited to 10% of total paid."},
        {"Y{Enter}{Enter}{Enter}", 9, 10, "(Insert 100% of amount paid.  Will be deducted at 10%)"},
        {"Y{Enter}{Enter}{Enter}1234{Enter}", 9, 3,
         "                                *Generally deductible only to the extent "},
        {"Y{Enter}{Enter}{Enter}1234{Enter}", 11, 3,
         "vestment income, up to $1000, is generally allowed in 1990."},
        {"Y{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", 11, 55, "Insert 100% Msc Expenses"},
    };
    for (const Stage& st : stages) {
        const Outcome r = page3(st.keys);
        const std::string note = st.note;
        EXPECT_TRUE(showsAt(r.screen(), st.row, st.column, note)) << st.keys << "\n"
                                                                  << dump(r.screen());
        EXPECT_TRUE(coloursAt(r.screen(), st.row, st.column, static_cast<int>(note.size()), 14, 9))
            << st.note;
    }
}

TEST(Page3, NoToItemizingGivesTheStandardDeduction) {
    TempDir dir;
    const Outcome r = page3("N");
    ASSERT_EQ(r.end, "keys exhausted");
    const ScreenBuffer& sc = r.screen();
    for (int row = 4; row <= 12; ++row)
        EXPECT_TRUE(showsAt(sc, row, 45, "        0") || showsAt(sc, row, 46, "       0"))
            << row << "\n"
            << dump(sc);
    EXPECT_TRUE(showsAt(sc, 15, 46, "    3,250"));
    EXPECT_TRUE(coloursAt(sc, 15, 46, 9, 14, 9));
    EXPECT_TRUE(showsAt(sc, 15, 56, "Standard  deduction used"));
    EXPECT_TRUE(coloursAt(sc, 15, 56, 9, 30, 0));
    EXPECT_TRUE(showsAt(sc, 14, 2, std::string(78, ' ')));
    EXPECT_FALSE(showsAt(sc, 10, 18, "Do you wish"));
    EXPECT_TRUE(r.session->tc.standardDeductionUsed);
    EXPECT_EQ(r.session->tc.totalDeductions, 3250);
    EXPECT_TRUE(r.sounds.empty());
}

TEST(Page3, StandardDeductionWithTheIncreaseForAge) {
    TempDir dir;
    const Outcome r =
        page3("Y5000{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}", 1, 1300);
    ASSERT_EQ(r.end, "keys exhausted");
    EXPECT_EQ(r.session->tc.totalDeductions, 6750);
    EXPECT_TRUE(
        showsAt(r.screen(), 14, 2,
                " Standard Deduction includes Additional Amount for Elderly or Blind of $ 1300"));
    EXPECT_TRUE(showsAt(r.screen(), 15, 46, "    6,750"));
}

// A line change that lifts the itemized total above the standard amount takes away the
// messages the page showed when it was drawn.
TEST(Page3, StandardDeductionMessagesGoWhenItIsNoLongerUsed) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page3, PageEntry::AskLine, 10},
        [](Session& s) {
            prepareCase(s, 1);
            answerPages(s, 3);
            s.run.screenContext = ScreenContext::Page3;
            s.tc.ageBlindIncrease = 650;
            ScreenBuffer& sc = s.con.screen();
            sc.colours(9, 15).at(14, 2).write(" Standard Deduction includes");
            sc.colours(30, 0).at(15, 56).write("Standard ");
            sc.colours(14, 9).write(" deduction used");
        },
        "9000{Enter}");
    ASSERT_EQ(r.end, "keys exhausted");
    EXPECT_FALSE(r.session->tc.standardDeductionUsed);
    EXPECT_EQ(r.session->tc.totalDeductions, 9000);
    EXPECT_TRUE(showsAt(r.screen(), 15, 46, "    9,000"));
    EXPECT_TRUE(showsAt(r.screen(), 15, 56, std::string(24, ' '))) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 14, 2, std::string(78, ' ')));
}

TEST(Page3, OtherKeysAtTheItemizeQuestionBeepAndAskAgain) {
    TempDir dir;
    const Outcome r = page3("x{F1}5y");
    EXPECT_EQ(r.sounds, (std::vector<std::string>{"beep", "beep", "beep", "tone 250 0.7"}));
    EXPECT_TRUE(showsAt(r.screen(), 4, 55, "Insert 100% of Expenses  "));
    EXPECT_TRUE(r.session->run.cursorShown);
    EXPECT_FALSE(r.session->tc.lineEntered[9]);
}

TEST(Page3, ShownLinesAreWhiteAndNegativesBecomeZero) {
    TempDir dir;
    const Outcome r = runFrom(
        Target{Screen::Page3},
        [](Session& s) {
            prepareCase(s);
            answerPages(s, 3);
            s.tc.adjustedGrossIncome = 40000;
            s.tc.medicalGross = 5000;
            s.tc.taxesPaid = -200;
            s.tc.personalInterest = 123;
            s.tc.movingExpenses = 4000;
            s.tc.totalDeductionsShown = true;
        },
        "");
    const ScreenBuffer& sc = r.screen();
    EXPECT_EQ(r.session->tc.taxesPaid, 0);
    EXPECT_TRUE(showsAt(sc, 4, 24, "(MEMO GROSS $ 5000 )"));
    EXPECT_TRUE(coloursAt(sc, 4, 24, 29, 15, 9));
    EXPECT_TRUE(coloursAt(sc, 4, 55, 24, 14, 9));  // the rule text stays yellow
    for (int row = 5; row <= 12; ++row) EXPECT_TRUE(coloursAt(sc, row, 3, 52, 15, 9)) << row;
    EXPECT_TRUE(showsAt(sc, 7, 55, "10% of Gross Amt $ 1230 "));
    EXPECT_TRUE(showsAt(sc, 15, 46, "    6,123"));
    EXPECT_TRUE(coloursAt(sc, 15, 46, 9, 15, 9));
    EXPECT_FALSE(r.session->run.cursorShown);
}

}  // namespace
}  // namespace quorvale::testing
