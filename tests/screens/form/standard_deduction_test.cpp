#include "domain/standard_deduction.h"

#include <gtest/gtest.h>

#include "console/script_console.h"
#include "screens/flow/session.h"
#include "screens/form/pages.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::coloursAt;
using testing::showsAt;

TEST(StandardDeduction, TableByFilingStatus) {
    const struct {
        int status;
        float standard, unit;
    } rows[] = {{1, 5450, 650}, {2, 3250, 800}, {3, 2725, 650}, {4, 4750, 800},
                {0, 0, 0},      {-1, 0, 0},     {5, 0, 0}};
    for (const auto& r : rows) {
        EXPECT_EQ(standardDeduction(filingStatusOf(static_cast<float>(r.status))), r.standard)
            << r.status;
        EXPECT_EQ(ageBlindUnit(filingStatusOf(static_cast<float>(r.status))), r.unit) << r.status;
    }
}

struct ApplyCase {
    int status;
    float itemized, increase;
    float line18;
    bool used;
};

TEST(StandardDeduction, KeepsTheLargerAmount) {
    const ApplyCase cases[] = {
        {2, 2000, 0, 3250, true}, {1, 5000, 1300, 6750, true},  {1, 6750, 1300, 6750, false},
        {3, 2724, 0, 2725, true}, {4, 9000, 1600, 9000, false}, {4, 0, 1600, 6350, true},
        {0, 100, 0, 100, false},
    };
    for (const auto& c : cases) {
        ScriptConsole con({});
        Session s(con);
        s.tc.filingStatus = static_cast<float>(c.status);
        s.tc.totalDeductions = c.itemized;
        s.tc.ageBlindIncrease = c.increase;
        s.tc.standardDeductionUsed = !c.used;
        s.entry.fieldRow = 13;
        applyStandardDeduction(s);
        EXPECT_EQ(s.tc.totalDeductions, c.line18) << c.status << " " << c.itemized;
        EXPECT_EQ(s.tc.standardDeductionUsed, c.used) << c.status << " " << c.itemized;
        EXPECT_EQ(showsAt(con.screen(), 15, 56, "Standard  deduction used"), c.used);
    }
}

TEST(StandardDeduction, MessageAndIncreaseNote) {
    ScriptConsole con({});
    Session s(con);
    s.tc.filingStatus = 1;
    s.tc.totalDeductions = 5000;
    s.tc.ageBlindIncrease = 1300;
    s.entry.fieldRow = 13;
    applyStandardDeduction(s);
    const ScreenBuffer& sc = con.screen();
    EXPECT_TRUE(showsAt(sc, 15, 56, "Standard "));
    EXPECT_TRUE(coloursAt(sc, 15, 56, 9, 30, 0));
    EXPECT_TRUE(showsAt(sc, 15, 65, " deduction used"));
    EXPECT_TRUE(coloursAt(sc, 15, 65, 15, 14, 9));
    const std::string note =
        " Standard Deduction includes Additional Amount for Elderly or Blind of $ 1300";
    EXPECT_TRUE(showsAt(sc, 14, 2, note));
    EXPECT_TRUE(coloursAt(sc, 14, 2, static_cast<int>(note.size()), 9, 15));
    EXPECT_TRUE(coloursAt(sc, 14, 78, 2, 9, 15));
}

TEST(StandardDeduction, NoIncreaseNoteWithoutAnIncrease) {
    ScriptConsole con({});
    Session s(con);
    s.tc.filingStatus = 2;
    s.tc.totalDeductions = 2000;
    s.entry.fieldRow = 13;
    applyStandardDeduction(s);
    EXPECT_TRUE(showsAt(con.screen(), 14, 1, std::string(80, ' ')));
    EXPECT_TRUE(showsAt(con.screen(), 15, 56, "Standard  deduction used"));
}

}  // namespace
}  // namespace quorvale
