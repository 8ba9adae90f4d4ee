#include "screens/entry/line_change.h"

#include <gtest/gtest.h>

#include "app/dispatcher.h"
#include "console/key_script.h"
#include "console/script_console.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::coloursAt;
using testing::showsAt;

struct Change {
    Target target{};
    std::vector<std::string> sounds;
    std::unique_ptr<ScriptConsole> console;
    std::unique_ptr<Session> s;
};

// Runs the line change on the given page with the keys typed at its prompt.
Change change(ScreenContext page, const std::string& keys) {
    Change c;
    c.console = std::make_unique<ScriptConsole>(parseKeyScript(keys));
    c.s = std::make_unique<Session>(*c.console);
    c.s->dispatcher = dispatchKey;
    c.s->run.screenContext = page;
    c.console->setSoundLog([&c](const std::string& line) { c.sounds.push_back(line); });
    try {
        changeLine(*c.s);
    } catch (const Transition& t) {
        c.target = t.target;
    } catch (const ScriptExhausted&) {
        c.target = Target{Screen::ProgramStart};  // still at the prompt
    }
    return c;
}

TEST(LineChange, ALineTypedOnThePageIsEnteredAgainAtItsAskStep) {
    const struct {
        ScreenContext page;
        int line;
        Screen screen;
    } cases[] = {
        {ScreenContext::Page1, 3, Screen::Page1},  {ScreenContext::Page1, 1, Screen::Page1},
        {ScreenContext::Page2, 7, Screen::Page2},  {ScreenContext::Page3, 9, Screen::Page3},
        {ScreenContext::Page3, 17, Screen::Page3}, {ScreenContext::Page4, 19, Screen::Page4},
    };
    for (const auto& k : cases) {
        const Change c = change(k.page, std::to_string(k.line) + "{Enter}");
        EXPECT_EQ(c.target.screen, k.screen) << k.line;
        EXPECT_EQ(c.target.entry, PageEntry::AskLine);
        EXPECT_EQ(c.target.detail, k.line);
        EXPECT_EQ(c.s->entry.changeLineNo, 0);
        EXPECT_EQ(c.s->entry.lineChangeUsed, 10000);
        EXPECT_TRUE(c.sounds.empty()) << k.line;
        // The message stays on row 23 while the line is typed again.
        EXPECT_TRUE(showsAt(c.console->screen(), 23, 1, "If you are sure, hit <Esc> to erase No."));
        EXPECT_TRUE(coloursAt(c.console->screen(), 23, 1, 39, 9, 0));
    }
}

TEST(LineChange, OtherNumbersAreRefusedWithABeepAndThePromptComesBack) {
    const struct {
        ScreenContext page;
        const char* refused;
    } cases[] = {
        {ScreenContext::Page1, "0"}, {ScreenContext::Page1, "20"}, {ScreenContext::Page1, "6"},
        {ScreenContext::Page2, "8"}, {ScreenContext::Page3, "18"}, {ScreenContext::Page4, "21"},
        {ScreenContext::Page1, "7"}, {ScreenContext::Page4, "1"},  {ScreenContext::Page2, ""},
    };
    for (const auto& k : cases) {
        const Change c = change(k.page, std::string(k.refused) + "{Enter}");
        EXPECT_EQ(c.sounds, (std::vector<std::string>{"beep"})) << k.refused;
        EXPECT_TRUE(showsAt(c.console->screen(), 23, 28, "<Enter> Line No.")) << k.refused;
    }
}

TEST(LineChange, PromptTextsAndColours) {
    const Change c = change(ScreenContext::Page2, "");
    const ScreenBuffer& sc = c.console->screen();
    EXPECT_TRUE(showsAt(sc, 23, 1,
                        "                           <Enter> Line No.   "
                        "       of amount to change       "));
    EXPECT_TRUE(coloursAt(sc, 23, 1, 43, 9, 7));
    EXPECT_EQ(sc.cursorRow(), 23);
    EXPECT_EQ(sc.cursorColumn(), 45);
}

TEST(LineChange, ChangingAnIncomeLineShowsLines9And16OnPage3) {
    const Change c = change(ScreenContext::Page1, "2{Enter}");
    EXPECT_TRUE(c.s->tc.lineEntered[9]);
    EXPECT_TRUE(c.s->tc.lineEntered[16]);
    const Change d = change(ScreenContext::Page3, "10{Enter}");
    EXPECT_FALSE(d.s->tc.lineEntered[9]);
}

TEST(LineChange, AFunctionKeyAtThePromptGoesToTheDispatcher) {
    const Change c = change(ScreenContext::Page3, "{F4}{F2}");
    EXPECT_EQ(c.target.screen, Screen::Page2);
    EXPECT_EQ(c.sounds, (std::vector<std::string>{"beep", "tone 700 0.7"}));
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

// Regression: F3 at the line-change prompt started the command again from inside it, so holding
// F3 down grew the stack until the program crashed.
TEST(LineChange, F3AgainAndAgainAtItsPromptRunsInConstantStack) {
    testing::TempDir dir;
    std::string keys;
    for (int i = 0; i < 50000; ++i) keys += "{F3}";
    const auto run = testing::runFrom(
        Target{Screen::Page1, PageEntry::End},
        [](Session& s) {
            s.run.screenContext = ScreenContext::Page1;
            for (int line = 1; line <= 5; ++line) s.tc.lineEntered[line] = true;
        },
        keys + "2{Enter}");
    EXPECT_EQ(run.end, "keys exhausted");
    EXPECT_EQ(run.session->entry.fieldRow, 5);  // line 2 asked again
}

}  // namespace
}  // namespace quorvale
