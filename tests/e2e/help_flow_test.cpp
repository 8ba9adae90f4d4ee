// F5 from every kind of screen of a real run, and the way back out of help.
#include <gtest/gtest.h>

#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

Outcome run(const std::string& keys) {
    writeCaseFile(numberedCases(3));
    return runScript(keys);
}

CaseInput typedCase() {
    CaseInput c;
    c.page1 = {"20000", "", "", "", ""};
    return c;
}

const std::string kName = kToNamePrompt + std::string("JOHN{Enter}");
const std::string kNumber = kName + "123{Enter}";

struct Screen {
    const char* what;
    std::string keys;  // from the program start to the screen's prompt
    int context;
    bool helpOpens;
    int contextAfterHelp;  // where F1 on the last help page leads
    Shown afterHelp;
};

const Screen kScreens[] = {
    {"password prompt", "{Enter}", 30000, true, 30000, {10, 26, " Type in", 14, 9}},
    {"name prompt", kToNamePrompt, 710, true, 710, {7, 13, "Input Taxpayer's", 15, 9}},
    {"number prompt", kName, 900, false, 0, {}},
    {"confirmation", kNumber, 900, false, 0, {}},
    {"filing status", kNumber + "{F1}", 0, false, 0, {}},
    {"age and blindness", kNumber + "{F1}2", 400, false, 0, {}},
    // With no digit typed a function key there is an empty case number: a beep and a case start.
    {"record number prompt",
     kToNamePrompt + std::string("{F10}3"),
     975,
     true,
     710,
     {2, 20, "Get Taxpayer's Name", 9, 15}},
    {"line 1",
     kToNamePrompt + toAgeBlindEnd(typedCase()) + " ",
     2000,
     true,
     2000,
     {3, 27, " G R O S S   I N C O M E ", 9, 7}},
    {"worksheet", kToNamePrompt + toAgeBlindEnd(typedCase()) + " {F4}", 2000, false, 0, {}},
    {"page 1 end",
     kToNamePrompt + toPage1End(typedCase()),
     2000,
     true,
     2000,
     {4, 45, "   20,000", 15, 9}},
    {"line change prompt",
     kToNamePrompt + toPage2End(typedCase()) + "{F3}",
     3000,
     true,
     3000,
     {8, 45, "   20,000", 15, 9}},
    {"itemize question", kToNamePrompt + toPage2End(typedCase()) + "{F1}", 4000, false, 0, {}},
    {"page 3 end",
     kToNamePrompt + toPage3End(typedCase()),
     4000,
     true,
     4000,
     {3, 20, " I T E M I Z E D   D E D U C T I O N S ", 9, 7}},
    {"page 4 end",
     kToNamePrompt + toPage4End(typedCase()),
     5000,
     true,
     5000,
     {11, 45, "    2,205", 12, 9}},
};

TEST(HelpFlow, F5OpensHelpWhereThePromptTakesItAndBeepsElsewhere) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.what);
        TempDir dir;
        const Outcome at = run(s.keys);
        ASSERT_EQ(at.context(), s.context) << dump(at.screen());
        const Outcome pressed = run(s.keys + "{F5}");
        EXPECT_EQ(pressed.context(), s.context);  // help keeps the screen it came from
        if (s.helpOpens) {
            EXPECT_EQ(pressed.session->run.helpPage, 1200);
            EXPECT_EQ(pressed.sounds.back(), "tone 550 0.7");
            expectShown(pressed.screen(), {{1, 25, "   HELP   ", 0, 7},
                                           {1, 35, " Page 1 of 3 Pages   ", 15, 9},
                                           {25, 20, "<F1>", 25, 2}});
        } else {
            EXPECT_EQ(pressed.session->run.helpPage, 0);
            EXPECT_EQ(pressed.sounds.size(), at.sounds.size() + 1);
            EXPECT_EQ(pressed.sounds.back(), "beep");
            EXPECT_FALSE(showsAt(pressed.screen(), 1, 25, "   HELP   "));
        }
    }
}

TEST(HelpFlow, F1OnTheLastHelpPageLeadsBackToTheScreenFromItsStart) {
    for (const Screen& s : kScreens) {
        if (!s.helpOpens) continue;
        SCOPED_TRACE(s.what);
        TempDir dir;
        const Outcome out = run(s.keys + "{F5}{F1}{F1}{F1}");
        EXPECT_EQ(out.session->run.helpPage, 0);
        ASSERT_EQ(out.context(), s.contextAfterHelp) << dump(out.screen());
        expectShown(out.screen(), {s.afterHelp});
        EXPECT_FALSE(showsAt(out.screen(), 1, 25, "   HELP   "));
        // The help pages on the way: two page turns, then out.
        const std::vector<std::string> tail(out.sounds.end() - 4, out.sounds.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"tone 550 0.7", "tone 750 0.7", "tone 750 0.7",
                                                  "tone 750 0.7"}));
    }
}

TEST(HelpFlow, AfterHelpTheFunctionKeysTurnFormPagesAgain) {
    TempDir dir;
    const std::string fromPage3 = kToNamePrompt + toPage3End(typedCase()) + "{F5}{F1}{F1}{F1}";
    const Outcome forward = run(fromPage3 + "{F1}");
    EXPECT_EQ(forward.context(), 5000);
    EXPECT_EQ(forward.session->run.helpPage, 0);
    EXPECT_TRUE(showsAt(forward.screen(), 3, 16, " E S T I M A T E D")) << dump(forward.screen());
    const Outcome back = run(fromPage3 + "{F2}");
    EXPECT_EQ(back.context(), 3000);
    EXPECT_TRUE(showsAt(back.screen(), 3, 19, " A D J U S T E D")) << dump(back.screen());
    // A line left unanswered when F5 was pressed is asked again.
    const Outcome line1 = run(kToNamePrompt + toAgeBlindEnd(typedCase()) + " {F5}{F1}{F1}{F1}");
    EXPECT_EQ(line1.session->entry.fieldRow, 4);
    EXPECT_FALSE(line1.session->tc.lineEntered[1]);
}

TEST(HelpFlow, F2BacksUpThroughTheHelpPagesWithoutLeavingThem) {
    TempDir dir;
    const std::string inHelp = kToNamePrompt + toPage3End(typedCase()) + "{F5}{F1}{F1}";
    const Outcome page1 = run(inHelp + "{F2}{F2}{F2}");
    EXPECT_EQ(page1.session->run.helpPage, 1200);
    EXPECT_EQ(page1.context(), 4000);
    EXPECT_TRUE(showsAt(page1.screen(), 3, 6, " SETTING UP THE PASSWORD "));
    EXPECT_EQ(page1.sounds.back(), "tone 700 0.7");
}

}  // namespace
}  // namespace quorvale::testing
