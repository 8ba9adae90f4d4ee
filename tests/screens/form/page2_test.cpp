// Page 2 through the headless console.
#include <gtest/gtest.h>

#include "screens/form/page_setup.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;  // "Run" alone names a member of every test

constexpr char kLine7Label[] = "7. DEDUCT IRA, Keogh, 401(k), other_____$(          )";

Outcome page2(const std::string& keys) {
    return runFrom(
        Target{Screen::Page2},
        [](Session& s) {
            prepareCase(s);
            answerPages(s, 1);
            s.tc.wages = 30000;  // line 6 as page 1 adds it up again
            s.tc.totalIncome = 30000;
        },
        keys);
}

TEST(Page2, Line7LosesItsSignAndShowsInRedBetweenTheParentheses) {
    TempDir dir;
    for (const char* keys : {"2000{Enter}", "-2000{Enter}"}) {
        const Outcome r = page2(keys);
        ASSERT_EQ(r.end, "keys exhausted");
        const ScreenBuffer& sc = r.screen();
        EXPECT_EQ(r.session->tc.retirementDeduction, 2000) << keys;
        EXPECT_EQ(r.session->tc.adjustedGrossIncome, 28000) << keys;
        EXPECT_TRUE(showsAt(sc, 4, 3, "7. DEDUCT IRA, Keogh, 401(k), other_____$(")) << dump(sc);
        EXPECT_TRUE(showsAt(sc, 4, 45, "    2,000 )"));
        EXPECT_TRUE(coloursAt(sc, 4, 45, 9, 4, 9));
        EXPECT_TRUE(coloursAt(sc, 4, 3, 42, 15, 9));
    }
}

TEST(Page2, PageLayoutAndFirstShowingOfLine8) {
    TempDir dir;
    const Outcome r = page2("2000{Enter}");
    const ScreenBuffer& sc = r.screen();
    EXPECT_EQ(r.context(), 3000);
    EXPECT_TRUE(showsAt(sc, 1, 45, "Page 2"));
    EXPECT_TRUE(showsAt(sc, 3, 19, " A D J U S T E D   G R O S S   I N C O M E "));
    EXPECT_TRUE(coloursAt(sc, 3, 19, 43, 9, 7));
    EXPECT_TRUE(showsAt(sc, 5, 2, std::string(78, '_')));
    EXPECT_TRUE(showsAt(sc, 7, 3, "8. ADJUSTED GROSS INCOME"));
    EXPECT_TRUE(showsAt(sc, 8, 3, "   (LINE 6 MINUS LINE 7)_________________$   28,000"));
    EXPECT_TRUE(coloursAt(sc, 8, 45, 9, 14, 9));
    EXPECT_EQ(screenText(sc, ScreenRegion::line(9, 1, 80)),
              "╠══════════════════════════════════════════════════════════════════════════════╣");
    EXPECT_TRUE(showsAt(
        sc, 10, 3, "*Since 1987, a taxpayer who is not covered by another retirement plan can"));
    EXPECT_TRUE(showsAt(
        sc, 16, 3, "couples whose annual adjusted gross income tops $40,000 - $25,000 for a "));
    EXPECT_TRUE(showsAt(sc, 19, 3,
                        "gross income tops $50,000 for a married couple - $35,000 for a single "
                        "filer."));
    for (int row = 10; row <= 19; ++row) EXPECT_TRUE(coloursAt(sc, row, 3, 10, 14, 9)) << row;
    EXPECT_TRUE(showsAt(sc, 20, 3,
                        "*Tax Publication   590 -  Individual Retirement Arrangements (IRAs) for"));
    EXPECT_TRUE(showsAt(sc, 21, 3, "more complete information on this subject. "));
    EXPECT_TRUE(coloursAt(sc, 20, 3, 70, 13, 9));
    EXPECT_TRUE(coloursAt(sc, 21, 3, 40, 13, 9));
    EXPECT_TRUE(r.session->tc.agiShown);
    EXPECT_FALSE(r.session->run.cursorShown);
}

TEST(Page2, Line8OnlyShownIsWhiteAndLine7StaysRed) {
    TempDir dir;
    const Outcome r = page2("2000{Enter}{F2}{F1}");  // to page 1 and back
    ASSERT_EQ(r.context(), 3000);
    const ScreenBuffer& sc = r.screen();
    EXPECT_TRUE(showsAt(sc, 4, 3, std::string(kLine7Label).substr(0, 42)));
    EXPECT_TRUE(showsAt(sc, 4, 45, "    2,000 )"));
    EXPECT_TRUE(coloursAt(sc, 4, 45, 9, 4, 9));
    EXPECT_TRUE(showsAt(sc, 8, 45, "   28,000"));
    EXPECT_TRUE(coloursAt(sc, 8, 45, 9, 15, 9));
}

TEST(Page2, Line8IsZeroWhenLine7ReachesLine6) {
    TempDir dir;
    const Outcome r = page2("40000{Enter}");
    EXPECT_EQ(r.session->tc.adjustedGrossIncome, 0);
    EXPECT_TRUE(showsAt(r.screen(), 8, 45, "        0"));
}

// Needs the worksheet: a negative total for line 7 loses its sign like a typed one.
TEST(Page2, NegativeWorksheetTotalForLine7LosesItsSign) {
    TempDir dir;
    const Outcome r = page2("{F4}IRA{Enter}-2000{Enter}END{Enter}x{F9}");
    EXPECT_EQ(r.session->tc.retirementDeduction, 2000);
    EXPECT_EQ(r.session->tc.adjustedGrossIncome, 28000);
    EXPECT_TRUE(showsAt(r.screen(), 4, 45, "    2,000 )")) << dump(r.screen());
}

}  // namespace
}  // namespace quorvale::testing
