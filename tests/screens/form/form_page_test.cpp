// What the form pages share: the header, the end-of-page waits, and moving between pages.
#include <gtest/gtest.h>

#include "screens/form/page_setup.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;  // "Run" alone names a member of every test
using Sounds = std::vector<std::string>;

TEST(FormHeader, StampFollowsTheClockUnlessTheCaseIsTiedToTheFile) {
    TempDir dir;
    const struct {
        const char* clock;
        bool tied;
        const char* shown;
    } cases[] = {
        {"1991-03-15T13:05:00", false, "Created/Changed at 1:05 PM 03-15-91"},
        {"1990-12-01T00:15:59", false, "Created/Changed at 0:15 AM 12-01-90"},
        {"1991-01-02T12:30:00", false, "Created/Changed at 12:30 PM 01-02-91"},
        {"1991-03-15T13:05:00", true, "Created/Changed at 9:41 AM 02-28-91"},
    };
    for (const auto& c : cases) {
        RunOptions options;
        options.clock = c.clock;
        const Outcome r = runFrom(
            Target{Screen::Page2},
            [&](Session& s) {
                prepareCase(s);
                s.run.caseFileInUse = c.tied;
                s.tc.stampTime = " 9:41 AM";
                s.tc.stampDate = "02-28-91";
            },
            "", options);
        EXPECT_TRUE(showsAt(r.screen(), 1, 2, c.shown)) << c.clock << "\n" << dump(r.screen());
        EXPECT_TRUE(
            coloursAt(r.screen(), 1, 2, static_cast<int>(std::string(c.shown).size()), 0, 7));
        EXPECT_EQ(r.session->entry.pageNumberText, "2");
    }
}

// At the end of pages 1 to 3 only F1, F2, F3 and F5 to F8 are taken; F4 has no line there.
TEST(PageEndWait, Pages1To3TakeTheirKeysAndRefuseTheRest) {
    TempDir dir;
    const ScreenContext contexts[] = {ScreenContext::Page1, ScreenContext::Page2,
                                      ScreenContext::Page3};
    const Screen pages[] = {Screen::Page1, Screen::Page2, Screen::Page3};
    for (int i = 0; i < 3; ++i) {
        for (bool loaded : {false, true}) {
            auto setup = [&](Session& s) {
                prepareCase(s);
                s.run.screenContext = contexts[i];
                s.tc.recordLoaded = loaded;
            };
            // F6 and Alt-P: F6 is taken and does nothing off page 4; Alt-P is refused.
            const Outcome refused = runFrom(Target{pages[i], PageEntry::End}, setup,
                                            "{F4}{F9}{F10}{Enter}a1{Esc}{BkSp}{Alt-P}{F6}");
            EXPECT_EQ(refused.sounds, Sounds(9, "beep")) << i << " " << loaded;
            EXPECT_EQ(refused.end, "keys exhausted");
            EXPECT_EQ(showsAt(refused.screen(), 3, 64, " Retrieved File "), loaded);
            EXPECT_TRUE(showsAt(refused.screen(), 24, 1, " <F1>Next Page"));
            EXPECT_TRUE(coloursAt(refused.screen(), 24, 1, 5, 29, 9));
            EXPECT_TRUE(coloursAt(refused.screen(), 24, 6, 9, 7, 9));
            const struct {
                const char* key;
                const char* sound;
            } taken[] = {{"{F1}", "tone 750 0.7"}, {"{F2}", "tone 700 0.7"},
                         {"{F3}", "tone 600 0.7"}, {"{F5}", "tone 550 0.7"},
                         {"{F7}", "tone 400 0.7"}, {"{F8}", "tone 500 0.7"}};
            for (const auto& t : taken) {
                const Outcome r = runFrom(Target{pages[i], PageEntry::End}, setup, t.key);
                ASSERT_FALSE(r.sounds.empty()) << t.key;
                EXPECT_EQ(r.sounds.front(), t.sound) << i << " " << t.key;
            }
        }
    }
}

TEST(PageEndWait, Page4TakesDigitsEnterAndItsCommands) {
    TempDir dir;
    for (bool loaded : {false, true}) {
        auto setup = [&](Session& s) {
            prepareCase(s);
            s.run.screenContext = ScreenContext::Page4;
            s.tc.recordLoaded = loaded;
        };
        const Outcome refused =
            runFrom(Target{Screen::Page4, PageEntry::End}, setup, "{F4}{F9}{F10}5a0{Esc}{Alt-X}");
        EXPECT_EQ(refused.sounds, Sounds(8, "beep")) << loaded;
        EXPECT_EQ(showsAt(refused.screen(), 3, 64, " Retrieved File "), loaded);
        const ScreenBuffer& sc = refused.screen();
        EXPECT_TRUE(showsAt(sc, 24, 1, " <F1>Next Page    <F2>Prior Page"));
        EXPECT_TRUE(coloursAt(sc, 24, 1, 18, 7, 9));
        EXPECT_TRUE(coloursAt(sc, 24, 19, 4, 29, 9));
        EXPECT_TRUE(coloursAt(sc, 24, 23, 10, 7, 9));

        // Each taken key reaches the dispatcher: its tone, or none for F6 (saving sounds its
        // own) and Alt-P, never a beep.
        const struct {
            const char* keys;
            const char* tone;
        } taken[] = {
            {"{F1}", "tone 750 0.7"}, {"{F2}", "tone 700 0.7"}, {"{F3}", "tone 600 0.7"},
            {"{F5}", "tone 550 0.7"}, {"{F7}", "tone 400 0.7"}, {"{F8}", "tone 500 0.7"},
            {"{F6}", nullptr},        {"{Alt-P}", nullptr},     {"1{BkSp}{Enter}", nullptr},
        };
        for (const auto& t : taken) {
            const Outcome r = runFrom(Target{Screen::Page4, PageEntry::End}, setup, t.keys);
            if (t.tone) {
                ASSERT_FALSE(r.sounds.empty()) << t.keys;
                EXPECT_EQ(r.sounds.front(), t.tone) << t.keys;
            } else {
                EXPECT_TRUE(r.sounds.empty() || r.sounds.front() != "beep") << t.keys;
            }
        }
    }
}

// After Enter at page 4's end the row shows 85 and a field waits; Enter there opens the list
// of exemption names, a function key goes to the dispatcher.
TEST(PageEndWait, EnterAtPage4EndLeadsToTheExemptionNames) {
    TempDir dir;
    auto setup = [](Session& s) {
        prepareCase(s);
        s.run.screenContext = ScreenContext::Page4;
    };
    const Outcome waiting = runFrom(Target{Screen::Page4, PageEntry::End}, setup, "3{Enter}");
    EXPECT_TRUE(showsAt(waiting.screen(), 23, 45, "      85 ")) << dump(waiting.screen());
    EXPECT_EQ(waiting.session->entry.fieldRow, 23);
    EXPECT_EQ(waiting.session->entry.fieldWidth, 2);
    EXPECT_TRUE(waiting.sounds.empty());

    const Outcome names =
        runFrom(Target{Screen::Page4, PageEntry::End}, setup, "{Enter}x{BkSp}{Enter}");
    EXPECT_TRUE(showsAt(names.screen(), 1, 1, "WORKSHEET <-LINE 19. EXEMPTIONS")) << names.end;
    EXPECT_EQ(names.session->entry.currentLineLabel, "19. EXEMPTIONS____________________________");

    const Outcome back = runFrom(Target{Screen::Page4, PageEntry::End}, setup, "{Enter}{F2}");
    EXPECT_EQ(back.sounds, Sounds{"tone 700 0.7"});
    EXPECT_EQ(back.context(), 4000);  // page 3, asking whether to itemize
}

// Going back and forth recomputes lines 6, 8, 9, 16 and 18 from the values the lines hold.
TEST(PageFlow, TotalsFollowTheLinesBackAndForth) {
    TempDir dir;
    auto setup = [](Session& s) {
        prepareCase(s);
        for (int line = 1; line <= 4; ++line) s.tc.lineEntered[line] = true;
        for (int line = 9; line <= 17; ++line) s.tc.lineEntered[line] = true;
        s.tc.wages = 50000;
        s.tc.totalIncome = 50000;  // as the last showing of line 6 left it
        s.tc.medicalGross = 5000;
        s.tc.taxesPaid = 3000;
        s.tc.miscGross = 1000;
    };
    // Line 5 and line 7 left unanswered with F1: line 8 takes line 6 as it is.
    const Outcome first = runFrom(Target{Screen::Page1}, setup, "{F1}{F1}");
    ASSERT_EQ(first.context(), 4000);
    EXPECT_EQ(first.session->tc.adjustedGrossIncome, 50000);
    EXPECT_TRUE(showsAt(first.screen(), 4, 45, "    1,250")) << dump(first.screen());
    EXPECT_TRUE(showsAt(first.screen(), 11, 45, "        0"));
    EXPECT_TRUE(showsAt(first.screen(), 15, 46, "    4,250"));

    // Back to page 1 for line 5, forward through page 2 for line 7, on to page 3.
    const Outcome second =
        runFrom(Target{Screen::Page1}, setup, "{F1}{F1}{F2}{F2}1000{Enter}{F1}2000{Enter}{F1}");
    ASSERT_EQ(second.context(), 4000);
    const TaxCase& tc = second.session->tc;
    EXPECT_EQ(tc.totalIncome, 51000);
    EXPECT_EQ(tc.adjustedGrossIncome, 49000);
    EXPECT_NEAR(tc.medicalDeduction, 1325, 0.001);
    EXPECT_NEAR(tc.miscDeduction, 20, 0.001);
    EXPECT_NEAR(tc.totalDeductions, 4345, 0.001);
    EXPECT_TRUE(showsAt(second.screen(), 4, 45, "    1,325"));
    EXPECT_TRUE(showsAt(second.screen(), 11, 45, "       20"));
    EXPECT_TRUE(showsAt(second.screen(), 15, 46, "    4,345"));

    // And back to page 2, which shows line 8 from the current line 6.
    const Outcome third =
        runFrom(Target{Screen::Page1}, setup, "{F1}{F1}{F2}{F2}1000{Enter}{F1}2000{Enter}{F1}{F2}");
    ASSERT_EQ(third.context(), 3000);
    EXPECT_TRUE(showsAt(third.screen(), 8, 45, "   49,000"));
    EXPECT_TRUE(coloursAt(third.screen(), 8, 45, 9, 15, 9));
}

}  // namespace
}  // namespace quorvale::testing
