#include "screens/entry/worksheet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "console/key_script.h"
#include "console/number_forms.h"
#include "console/script_console.h"
#include "screens/flow/session.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::dump;
using testing::showsAt;

struct Sheet {
    Sheet(const std::string& script, ScreenContext context, const std::string& label)
        : console(parseKeyScript(script)), s(console) {
        s.run.screenContext = context;
        s.entry.currentLineLabel = label;
        s.entry.pageNumberText = std::string(1, context == ScreenContext::Page4 ? '4' : '1');
        s.entry.fieldRow = 4;
        s.entry.fieldColumn = 45;
        console.setSoundLog([this](const std::string& line) { sounds.push_back(line); });
    }
    ScreenBuffer& sc() { return console.screen(); }
    int beeps() const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), "beep")); }

    ScriptConsole console;
    Session s;
    std::vector<std::string> sounds;
};

const char kWages[] = "1. Wages, Salary and Business Income_____$";

TEST(Worksheet, ItemsAreSummedAndTheTotalCarriedBack) {
    Sheet w("rent{Enter}500{Enter}GAS{Enter}250{Enter}end{Enter}{Space}{F9}", ScreenContext::Page1,
            kWages);
    openWorksheet(w.s);
    EXPECT_TRUE(showsAt(w.sc(), 1, 1, "WORKSHEET <-LINE " + std::string(kWages).substr(0, 40)));
    EXPECT_TRUE(showsAt(w.sc(), 2, 1, "No.  Item Description  "));
    EXPECT_TRUE(showsAt(w.sc(), 3, 3, " 1 RENT"));
    EXPECT_TRUE(showsAt(w.sc(), 3, 32, "      500"));
    EXPECT_TRUE(showsAt(w.sc(), 4, 45, "      750"));
    EXPECT_TRUE(showsAt(w.sc(), 5, 1, "     TOTAL"));
    EXPECT_TRUE(showsAt(w.sc(), 5, 30, "       $750"));
    EXPECT_TRUE(showsAt(w.sc(), 6, 33, "========"));
    EXPECT_EQ(screenText(w.sc(), ScreenRegion::line(8, 65, 77)), "║ To Line 1. ");
    EXPECT_EQ(screenText(w.sc(), ScreenRegion::line(10, 65, 76)), "║ Page No. 1");
    EXPECT_EQ(toSingle(leadingNumber(w.s.entry.fieldText)), 750.0f);
    EXPECT_TRUE(w.s.tc.lineFromWorksheet[1]);
    EXPECT_EQ(w.s.entry.fieldRow, 4);  // the line's field is put back
    EXPECT_EQ(w.s.entry.fieldColumn, 45);
    EXPECT_TRUE(w.s.entry.currentLineLabel.empty());
    EXPECT_TRUE(w.s.worksheet.itemText[3].empty());  // the END item is emptied again
    EXPECT_EQ(w.s.worksheet.itemText[1], "RENT");
}

TEST(Worksheet, NegativeItemsSubtractAndOnlyF9EndsTheTotalWait) {
    Sheet w("A{Enter}100{Enter}B{Enter}-30{Enter}END{Enter}x{F1}{F4}7{F9}", ScreenContext::Page3,
            "14. Charitable Contributions_______________");
    openWorksheet(w.s);
    EXPECT_EQ(toSingle(leadingNumber(w.s.entry.fieldText)), 70.0f);
    EXPECT_TRUE(w.s.tc.lineFromWorksheet[14]);
    EXPECT_EQ(w.beeps(), 3 + 2);  // the pause's three beeps, then F1 and F4 refused
}

TEST(Worksheet, EmptyDescriptionsAreAskedAgainAndLettersBeepInTheAmount) {
    Sheet w("{Enter}X{Enter}1a2{Enter}END{Enter} {F9}", ScreenContext::Page1, kWages);
    openWorksheet(w.s);
    EXPECT_EQ(toSingle(leadingNumber(w.s.entry.fieldText)), 12.0f);
    EXPECT_EQ(w.beeps(), 1 + 3);
}

TEST(Worksheet, TheTwentiethItemOpensAFreshScreenAfterThePause) {
    std::string keys;
    for (int i = 1; i <= 19; ++i)
        keys.append("I").append(std::to_string(i)).append("{Enter}1{Enter}");
    keys += " ";  // the pause after a full screen
    keys += "LAST{Enter}5{Enter}END{Enter} {F9}";
    Sheet w(keys, ScreenContext::Page1, kWages);
    openWorksheet(w.s);
    EXPECT_TRUE(showsAt(w.sc(), 3, 3, " 20LAST")) << dump(w.sc());  // the field starts at 6
    EXPECT_TRUE(showsAt(w.sc(), 2, 35, "Amount"));
    EXPECT_EQ(screenText(w.sc(), ScreenRegion::line(2, 65, 76)), "║ Type 'END'");
    EXPECT_TRUE(showsAt(w.sc(), 4, 1, "     TOTAL"));
    EXPECT_EQ(toSingle(leadingNumber(w.s.entry.fieldText)), 24.0f);
}

TEST(Worksheet, NinetyNineItemsFillTheListWhichIsThenSummedUp) {
    std::string keys;
    for (int i = 1; i <= 99; ++i) {
        keys += "ITEM{Enter}" + std::to_string(i) + "{Enter}";
        if (i % 20 == 19) keys += " ";
    }
    keys += " {F9}";
    Sheet w(keys, ScreenContext::Page1, kWages);
    openWorksheet(w.s);
    EXPECT_EQ(toSingle(leadingNumber(w.s.entry.fieldText)), 4950.0f);
    EXPECT_TRUE(showsAt(w.sc(), 23, 1, "     TOTAL")) << dump(w.sc());
    EXPECT_TRUE(w.console.exhausted());
}

TEST(Worksheet, ExemptionNamesCountOnePersonEachAfterThePreparedFirstItem) {
    Sheet w("{Enter}JANE{Enter}5{Enter}TOM{Enter}{Enter}END{Enter} {F9}", ScreenContext::Page4,
            "19. EXEMPTIONS____________________________");
    w.s.tc.filingStatus = 1;
    openWorksheet(w.s);
    EXPECT_TRUE(showsAt(w.sc(), 2, 6, "List exemptions Name;    "));
    EXPECT_TRUE(showsAt(w.sc(), 3, 6, "SELF AND SPOUSE"));
    EXPECT_TRUE(showsAt(w.sc(), 4, 6, "JANE"));
    EXPECT_TRUE(showsAt(w.sc(), 4, 32, "        1"));  // the typed 5 counts one
    EXPECT_TRUE(showsAt(w.sc(), 6, 1, "     TOTAL EXEMPTIONS"));
    EXPECT_TRUE(showsAt(w.sc(), 6, 39, " 4"));
    EXPECT_EQ(toSingle(leadingNumber(w.s.entry.fieldText)), 4.0f);
    EXPECT_TRUE(w.s.tc.lineFromWorksheet[19]);
}

TEST(Worksheet, SingleFilersStartWithSelf) {
    Sheet w("{Enter}END{Enter} {F9}", ScreenContext::Page4, "19. EXEMPTIONS");
    w.s.tc.filingStatus = 2;
    openWorksheet(w.s);
    EXPECT_TRUE(showsAt(w.sc(), 3, 6, "SELF           "));
    EXPECT_EQ(toSingle(leadingNumber(w.s.entry.fieldText)), 1.0f);
}

}  // namespace
}  // namespace quorvale
