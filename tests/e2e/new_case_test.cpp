// A new case typed from the title screen to line 21, once for each filing status.
#include <gtest/gtest.h>

#include "console/number_forms.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;  // "Run" alone names a member of every test

struct StatusCase {
    int status;
    const char* label;  // as the status screen sets it
    const char* answers;
    const char* wages;
    const char* persons;
    // Expected, as the screen shows them.
    const char* increase;      // "#,###" on the age and blindness screen
    const char* increaseNote;  // row 14 of page 3, "" without an increase
    const char* line6;         // also line 8
    const char* line18;
    const char* line19Count;  // " 2 "
    const char* line19;
    const char* line20;
    const char* line21;
    const char* bracketNote;  // row 6, column 59
    const char* begins;
    const char* ends;
    const char* description;
    float tax;
};

const StatusCase kCases[] = {
    {1, "<Married-Joint Return>", "NNNN", "20000", "2", "    0", "", "   20,000", "    5,450",
     " 2 ", "    4,100", "   10,450", "    1,568", " 15 % BRACKET BEGINS", "$ 0", "$32,450",
     "            15% of amount over $ 0 ", 1567.5f},
    {2, "<    Single Filer    >", "YN", "50001", "1", "  800",
     " Standard Deduction includes Additional Amount for Elderly or Blind of $ 800", "   50,001",
     "    4,050", " 1 ", "    2,050", "   43,901", "    9,764", " 28 % BRACKET BEGINS", "$19,450",
     "$47,050", "      $2,917.50 + 28% of amount over $19,450", 9763.78f},
    {3, "<Married- Filing Sep.>", "NY", "100010", "1", "  650",
     " Standard Deduction includes Additional Amount for Elderly or Blind of $ 650", "  100,010",
     "    3,375", " 1 ", "    2,050", "   94,585", "   27,144", " 33 % BRACKET BEGINS", "$39,200",
     "$123,570", "      $8,866.75 + 33% of amount over $39,200", 27143.8f},
    // Three persons cap the recapture at 3 x 574.
    {4, "< Head of Household  >", "YY", "200000", "3", "1,600",
     " Standard Deduction includes Additional Amount for Elderly or Blind of $ 1600", "  200,000",
     "    6,350", " 3 ", "    6,150", "  187,500", "   54,222", " 28 % BRACKET BEGINS", "$134,930",
     " [No limit]", "$37,780 +28% of Amt over $134,930 +Recapture Exmptns", 54222.0f},
};

CaseInput inputFor(const StatusCase& k) {
    CaseInput c;
    c.status = k.status;
    c.answers = k.answers;
    c.page1 = {k.wages, "", "", "", ""};
    c.persons = k.persons;
    return c;
}

Outcome fromTitle(const std::string& keys) {
    writeCaseFile({});
    return runScript(kToNamePrompt + keys);
}

TEST(NewCaseFlow, AgeAndBlindnessQuestionsOfEachStatus) {
    struct Question {
        int row;
        const char* text;
    };
    const Question questions[] = {
        {15, "Will Taxpayer be age 65 or over on Jan. 1, 1991?             "},
        {16, "Will Spouse be age 65 or over on Jan. 1, 1991?               "},
        {17, "Does Taxpayer qualify for increase due to blindness?         "},
        {18, "Does Spouse qualify for increase due to blindness?           "},
    };
    for (const StatusCase& k : kCases) {
        SCOPED_TRACE(k.status);
        TempDir dir;
        const Outcome r = fromTitle(toAgeBlindEnd(inputFor(k)));
        ASSERT_EQ(r.context(), 400) << dump(r.screen());
        const ScreenBuffer& sc = r.screen();
        std::vector<Shown> cells = {
            {7, 30, k.label, 15, 9},
            {12, 2, std::string(78, char(177)), 9, 15},
            {13, 14, "Increase in standard Deductions for age and blindness", 9, 15},
            {20, 3,
             std::string("Total Increase in Standard Deduction due to Age and/or Blindness  $") +
                 k.increase,
             14, 9},
            {22, 22, "       Hit any Key to Continue       ", 9, 15},
        };
        // A joint return asks all four questions, the other statuses the taxpayer's two.
        const std::string answers = k.answers;
        std::size_t next = 0;
        for (const Question& q : questions) {
            const bool asked = k.status == 1 || q.row == 15 || q.row == 17;
            if (!asked) {
                EXPECT_EQ(textAt(sc, q.row, 2, 78), std::string(78, ' ')) << q.row;
                continue;
            }
            const bool yes = answers.at(next++) == 'Y';
            cells.push_back({q.row, 3, q.text, 15, 9});
            cells.push_back({q.row, 64, yes ? "  YES   " : "   NO   ", 0, yes ? 10 : 4});
        }
        EXPECT_EQ(next, answers.size());
        expectShown(sc, cells);
    }
}

TEST(NewCaseFlow, Page3KeepsTheStandardDeductionWithItsMessages) {
    for (const StatusCase& k : kCases) {
        SCOPED_TRACE(k.status);
        TempDir dir;
        const Outcome r = fromTitle(toPage3End(inputFor(k)));
        ASSERT_EQ(r.context(), 4000) << dump(r.screen());
        const ScreenBuffer& sc = r.screen();
        expectShown(sc, {
                            {15, 3, "18. TOTAL DEDUCTIONS______________________$", 15, 9},
                            {15, 46, k.line18, 14, 9},  // the first showing in the run
                            {15, 56, "Standard ", 30, 0},
                            {15, 65, " deduction used", 14, 9},
                            {4, 45, "        0", 15, 9},
                            {12, 45, "        0", 15, 9},
                        });
        if (*k.increaseNote) {
            expectShown(sc, {{14, 2, k.increaseNote, 9, 15}, {14, 79, " ", 9, 15}});
        } else {
            EXPECT_EQ(textAt(sc, 14, 2, 78), std::string(78, ' '));
        }
        EXPECT_TRUE(r.session->tc.standardDeductionUsed);
    }
}

TEST(NewCaseFlow, Page4ShowsLines19To21TheBracketAndTheScheduleExtract) {
    for (const StatusCase& k : kCases) {
        SCOPED_TRACE(k.status);
        TempDir dir;
        const Outcome r = fromTitle(toPage4End(inputFor(k)));
        ASSERT_EQ(r.context(), 5000) << dump(r.screen());
        const ScreenBuffer& sc = r.screen();
        expectShown(
            sc, {
                    {2, 3, std::string("JOHN DOE 123-45-6789 ") + k.label, 15, 9},
                    {4, 3, "19. EXEMPTIONS", 15, 9},
                    {4, 17, std::string(k.line19Count) + "times $2,050 equals     $", 14, 9},
                    {4, 45, k.line19, 14, 9},
                    {6, 59, k.bracketNote, 11, 9},
                    {7, 3, "20. Taxable Income_______________________$", 11, 9},
                    {7, 45, k.line20, 11, 9},
                    {7, 59, std::string(" at ") + k.begins, 11, 9},
                    {11, 3, "21. ESTIMATED 1990 TOTAL TAX LIABILITY___$", 12, 9},
                    {11, 45, k.line21, 12, 9},
                    {14, 3, "LINE 20", 15, 9},
                    {15, 3, "TAXABLE                                    THIS AMOUNT", 15, 9},
                    {16, 3, "INCOME                                     INCLUDED IN ", 15, 9},
                    {17, 3, "IS OVER    BUT NOT OVER                    TOTAL ON LINE 21.", 15, 9},
                    {19, 3, k.begins, 14, 9},
                    {19, 12, std::string("  ") + k.ends, 14, 9},
                    {19, 28, k.description, 14, 9},
                    {20, 2, std::string(78, '~'), 15, 9},
                    {21, 13, " NEW", 30, 0},
                });
        const TaxCase& tc = r.session->tc;
        EXPECT_FLOAT_EQ(tc.taxLiability, k.tax);
        EXPECT_EQ(tc.totalIncome, tc.adjustedGrossIncome);
        EXPECT_EQ(formatMask(tc.totalDeductions, "#,###,###"), k.line18);
        EXPECT_EQ(tc.filingStatus, k.status);
        EXPECT_EQ(r.sounds.front(), "tone 750 0.7");  // F1 at the confirmation
        EXPECT_EQ(r.sounds.at(1), "tone 500 0.7");    // the filing status
    }
}

TEST(NewCaseFlow, Pages1And2ShowTheIncomeAndItsAdjustedTotalInYellowFirst) {
    for (const StatusCase& k : kCases) {
        SCOPED_TRACE(k.status);
        TempDir dir;
        const Outcome page1 = fromTitle(toPage1End(inputFor(k)));
        ASSERT_EQ(page1.context(), 2000);
        expectShown(page1.screen(), {{4, 45, k.line6, 14, 9}, {15, 45, k.line6, 14, 9}});
        TempDir dir2;
        const Outcome page2 = fromTitle(toPage2End(inputFor(k)));
        ASSERT_EQ(page2.context(), 3000);
        expectShown(page2.screen(), {{4, 45, "        0", 4, 9}, {8, 45, k.line6, 14, 9}});
    }
}

}  // namespace
}  // namespace quorvale::testing
