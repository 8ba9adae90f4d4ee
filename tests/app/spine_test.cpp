#include "app/spine.h"

#include <gtest/gtest.h>

#include "console/key_script.h"
#include "console/script_console.h"
#include "screens/flow/flow.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"
#include "screens/store/case_list.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::coloursAt;
using testing::showsAt;

TEST(RecordNumberGuard, BeyondTheFileEndsTheProgramAndZeroOrLessStartsACase) {
    const struct {
        int recordNumber, recordCount;
        bool returns;
        Screen screen;
        bool keepRunning;
    } cases[] = {
        {7, 6, false, Screen::TitleScreen, false}, {6, 6, true, Screen::ProgramStart, true},
        {2, 6, true, Screen::ProgramStart, true},  {1, 6, false, Screen::StartCase, true},
        {0, 6, false, Screen::StartCase, true},    {2, 1, false, Screen::TitleScreen, false},
    };
    for (const auto& c : cases) {
        ScriptConsole console({});
        Session s(console);
        std::vector<std::string> sounds;
        console.setSoundLog([&](const std::string& l) { sounds.push_back(l); });
        s.run.keepRunning = true;
        s.run.recordNumber = c.recordNumber;
        s.run.recordCount = c.recordCount;
        Target target{};
        bool returned = false;
        try {
            checkRecordNumber(s);
            returned = true;
        } catch (const Transition& t) {
            target = t.target;
        }
        EXPECT_EQ(returned, c.returns) << c.recordNumber;
        EXPECT_EQ(target.screen, c.screen) << c.recordNumber;
        EXPECT_EQ(s.run.keepRunning, c.keepRunning) << c.recordNumber;
        EXPECT_EQ(sounds.size(), c.returns ? 0u : 1u) << c.recordNumber;
    }
}

TEST(Pause, PressAnyKeyBlinksAtRow25ThenClearsAndDropsTypeAhead) {
    ScriptConsole console(parseKeyScript("{Burst}abc{/Burst}"));
    Session s(console);
    ScreenBuffer& sc = console.screen();
    sc.setColours(14, 9);
    sc.at(10, 10).write("old");
    pressAnyKey(s);
    EXPECT_EQ(console.keysRead(), 3);  // the burst's other keys are dropped
    EXPECT_FALSE(showsAt(sc, 10, 10, "old"));
    EXPECT_EQ(sc.cursorRow(), 3);
    EXPECT_EQ(sc.cursorColumn(), 1);
    EXPECT_EQ(sc.foreground(), 15);
    EXPECT_EQ(sc.background(), 9);
}

TEST(Frames, DoubleLineFramesAtTheirPlaces) {
    ScriptConsole console({});
    Session s(console);
    ScreenBuffer& sc = console.screen();
    sc.setColours(14, 9);
    drawPageFrame(s);
    EXPECT_EQ(sc.charAt(1, 1), 201);
    EXPECT_EQ(sc.charAt(1, 80), 187);
    EXPECT_EQ(sc.charAt(23, 1), 200);
    EXPECT_EQ(sc.charAt(23, 80), 188);
    EXPECT_EQ(sc.charAt(12, 1), 186);
    EXPECT_EQ(sc.charAt(22, 80), 186);
    EXPECT_TRUE(coloursAt(sc, 23, 1, 80, 14, 9));  // the bottom keeps the caller's colours
    EXPECT_TRUE(coloursAt(sc, 1, 1, 80, 15, 9));
    EXPECT_EQ(sc.charAt(24, 80), ' ');  // the bars end without scrolling
    drawPasswordFrame(s);
    EXPECT_EQ(sc.charAt(5, 20), 201);
    EXPECT_EQ(sc.charAt(5, 61), 187);
    EXPECT_EQ(sc.charAt(15, 20), 200);
    EXPECT_EQ(sc.charAt(15, 61), 188);
    EXPECT_EQ(sc.charAt(10, 61), 186);
}

}  // namespace
}  // namespace quorvale
