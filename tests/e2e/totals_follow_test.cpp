// Going back and forth through the pages: the totals follow the lines, and page 4 asks for a
// resave exactly once after a change.
#include <gtest/gtest.h>

#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

// Line 6 31,000, line 8 29,000, lines 9 2,825, 16 420, 18 6,745, line 20 20,205.
CaseInput itemizedCase() {
    CaseInput c;
    c.page1 = {"30000", "1000", "", "", ""};
    c.line7 = "2000";
    c.itemize = true;
    c.page3 = {"5000", "3500", "", "", "", "", "", "1000", ""};
    return c;
}

Outcome run(const std::string& keys) {
    writeCaseFile({});
    return runScript(kToNamePrompt + toPage4End(itemizedCase()) + keys);
}

const std::string kBackToPage1 = "{F2}{F2}{F2}";
// Line 1 typed again through the line change: 40,000.
const std::string kChangeLine1 = kBackToPage1 + "{F3}1{Enter}{Esc}40000{Enter}";

TEST(TotalsFollow, ALineChangedOnPage1ReachesEveryLaterTotal) {
    const struct {
        std::string keys;
        int context;
        std::vector<Shown> shown;
    } stages[] = {
        {"", 5000, {{7, 45, "   20,205", 11, 9}, {11, 45, "    3,129", 12, 9}}},
        {kChangeLine1, 2000, {{4, 45, "   40,000", 14, 9}, {15, 45, "   41,000", 15, 9}}},
        {kChangeLine1 + "{F1}", 3000, {{4, 45, "    2,000", 4, 9}, {8, 45, "   39,000", 15, 9}}},
        {kChangeLine1 + "{F1}{F1}",
         4000,
         {{4, 45, "    2,075", 15, 9},
          {4, 24, "(MEMO GROSS $ 5000 )", 15, 9},
          {5, 45, "    3,500", 15, 9},
          {11, 45, "      220", 15, 9},
          {15, 46, "    5,795", 15, 9}}},
        {kChangeLine1 + "{F1}{F1}{F1}",
         5000,
         {{7, 45, "   31,155", 11, 9},
          {11, 45, "    6,195", 12, 9},
          {6, 59, " 28 % BRACKET", 11, 9}}},
    };
    for (const auto& st : stages) {
        SCOPED_TRACE(st.keys);
        TempDir dir;
        const Outcome r = run(st.keys);
        ASSERT_EQ(r.context(), st.context) << dump(r.screen());
        expectShown(r.screen(), st.shown);
    }
    TempDir dir;
    const TaxCase tc = run(kChangeLine1 + "{F1}{F1}{F1}").session->tc;
    EXPECT_EQ(tc.wages, 40000);
    EXPECT_EQ(tc.totalIncome, 41000);
    EXPECT_EQ(tc.adjustedGrossIncome, 39000);
    EXPECT_FLOAT_EQ(tc.medicalDeduction, 2075);
    EXPECT_FLOAT_EQ(tc.miscDeduction, 220);
    EXPECT_FLOAT_EQ(tc.totalDeductions, 5795);
    EXPECT_FLOAT_EQ(tc.taxableIncome, 31155);
    EXPECT_NEAR(tc.taxLiability, 6194.9, 0.001);
    EXPECT_EQ(tc.medicalGross, 5000);  // the gross amounts stay as typed
    EXPECT_EQ(tc.miscGross, 1000);
}

TEST(TotalsFollow, TheResaveReminderShowsOnceAfterAChangeAndNeverOnAPlainRedraw) {
    const std::string changed = kChangeLine1 + "{F1}{F1}{F1}";
    const struct {
        std::string keys;
        bool reminder;
    } stages[] = {
        {"", false},                             // the first drawing of page 4
        {"{F1}", false},                         // drawn again
        {kBackToPage1 + "{F1}{F1}{F1}", false},  // through every page, nothing changed
        {"{Alt-P}x", false},                     // printed, then drawn again
        {kBackToPage1 + "{F3}2{Enter}{Enter}{F1}{F1}{F1}", false},  // line 2 kept as it was
        {changed, true},
        {changed + "{F1}", false},
        {changed + "{F2}{F1}", false},
        {changed + "{F2}{F2}{F2}{F3}1{Enter}{Esc}30000{Enter}{F1}{F1}{F1}", true},  // back again
    };
    for (const auto& st : stages) {
        SCOPED_TRACE(st.keys);
        TempDir dir;
        const Outcome r = run(st.keys);
        ASSERT_EQ(r.context(), 5000) << dump(r.screen());
        const ScreenBuffer& sc = r.screen();
        if (st.reminder) {
            expectShown(
                sc,
                {{25, 19, "<F6>", 7, 9}, {25, 23, "RESAVE ", 14, 4}, {25, 30, "Changes", 29, 9}});
        } else {
            expectShown(
                sc, {{25, 1, " <F5>HELP         <F6>SAVE At Page 4  <F7>START New Case", 7, 9}});
        }
    }
}

}  // namespace
}  // namespace quorvale::testing
