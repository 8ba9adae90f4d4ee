#include "app/dispatcher.h"

#include <gtest/gtest.h>

#include "console/key_script.h"
#include "console/script_console.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

struct Dispatch {
    Target target{};
    bool returned = false;
    std::vector<std::string> sounds;
    std::unique_ptr<ScriptConsole> console;
    std::unique_ptr<Session> s;
};

// Hands the key to the dispatcher in the given screen context (and help page).
Dispatch dispatch(std::uint8_t key, ScreenContext context, int helpPage = 0,
                  void (*setup)(Session&) = nullptr) {
    Dispatch d;
    d.console = std::make_unique<ScriptConsole>(std::vector<ScriptItem>{});
    d.s = std::make_unique<Session>(*d.console);
    d.s->run.screenContext = context;
    d.s->run.helpPage = helpPage;
    d.s->run.endingKey = std::string(1, static_cast<char>(key));
    if (setup) setup(*d.s);
    d.console->setSoundLog([&d](const std::string& line) { d.sounds.push_back(line); });
    try {
        dispatchKey(*d.s);
        d.returned = true;
    } catch (const Transition& t) {
        d.target = t.target;
    }
    return d;
}

using C = ScreenContext;

TEST(Dispatcher, PagesTurnWithF1AndF2) {
    const struct {
        std::uint8_t key;
        C context;
        Screen screen;
        PageEntry entry;
        const char* tone;
    } cases[] = {
        {keys::kF1, C::Page1, Screen::Page2, PageEntry::Top, "tone 750 0.7"},
        {keys::kF1, C::Page2, Screen::Page3, PageEntry::Top, "tone 750 0.7"},
        {keys::kF1, C::Page3, Screen::Page4, PageEntry::Top, "tone 750 0.7"},
        {keys::kF1, C::Page4, Screen::Page4, PageEntry::Top, "tone 750 0.7"},
        {keys::kF2, C::Page1, Screen::Page1, PageEntry::Top, "tone 700 0.7"},
        {keys::kF2, C::Page2, Screen::Page1, PageEntry::Top, "tone 700 0.7"},
        {keys::kF2, C::Page3, Screen::Page2, PageEntry::Top, "tone 700 0.7"},
        {keys::kF2, C::Page4, Screen::Page3, PageEntry::Top, "tone 700 0.7"},
        {keys::kF1, C::PasswordEntry, Screen::FilingStatus, PageEntry::Top, "tone 750 0.7"},
        {keys::kF1, C::Identification, Screen::FilingStatus, PageEntry::Top, "tone 750 0.7"},
        {keys::kF2, C::PasswordEntry, Screen::StartCase, PageEntry::Top, "tone 700 0.7"},
        {keys::kF2, C::Identification, Screen::StartCase, PageEntry::Top, "tone 700 0.7"},
        {keys::kF1, C::RecordList, Screen::StartCase, PageEntry::Top, "tone 750 0.7"},
        {keys::kF5, C::Page3, Screen::Help, PageEntry::Top, "tone 550 0.7"},
        {keys::kF3, C::Page2, Screen::LineChange, PageEntry::Top, "tone 600 0.7"},
    };
    for (const auto& c : cases) {
        const Dispatch d = dispatch(c.key, c.context);
        EXPECT_EQ(d.target.screen, c.screen) << int(c.key) << " in " << code(c.context);
        EXPECT_EQ(d.target.entry, c.entry) << int(c.key) << " in " << code(c.context);
        ASSERT_FALSE(d.sounds.empty());
        EXPECT_EQ(d.sounds.front(), c.tone);
    }
}

TEST(Dispatcher, HelpPagesTurnAndF1OnTheLastLeavesHelp) {
    EXPECT_EQ(dispatch(keys::kF1, C::Page3, 1200).target.detail, 2);
    EXPECT_EQ(dispatch(keys::kF1, C::Page3, 1300).target.detail, 3);
    EXPECT_EQ(dispatch(keys::kF2, C::Page3, 1350).target.detail, 2);
    EXPECT_EQ(dispatch(keys::kF2, C::Page3, 1300).target.detail, 1);
    const struct {
        C context;
        bool retrieved;
        Screen screen;
    } out[] = {
        {C::Page3, false, Screen::Page3},
        {C::Page1, true, Screen::Page1},
        {C::Identification, false, Screen::Identification},
        {C::StartUp, false, Screen::StartCase},
        {C::PasswordEntry, false, Screen::StartCase},
        {C::FilingStatusEntry, true, Screen::RestartAll},
    };
    for (const auto& o : out) {
        void (*retrieved)(Session&) = [](Session& s) { s.run.retrievedCase = true; };
        Dispatch d = dispatch(keys::kF1, o.context, 1350, o.retrieved ? retrieved : nullptr);
        EXPECT_EQ(d.target.screen, o.screen) << code(o.context);
        EXPECT_EQ(d.s->run.helpPage, 0);
    }
}

TEST(Dispatcher, LeavingPage2ForwardWithoutLine7CarriesLine6IntoLine8) {
    Dispatch d = dispatch(keys::kF1, C::Page2, 0, [](Session& s) {
        s.tc.totalIncome = -1200;
        s.tc.adjustedGrossIncome = 55;
        s.tc.retirementDeduction = 0.5f;
    });
    EXPECT_EQ(d.s->tc.adjustedGrossIncome, -1200);
    Dispatch kept = dispatch(keys::kF1, C::Page2, 0, [](Session& s) {
        s.tc.totalIncome = 5000;
        s.tc.adjustedGrossIncome = 3000;
        s.tc.retirementDeduction = 2000;
    });
    EXPECT_EQ(kept.s->tc.adjustedGrossIncome, 3000);
}

TEST(Dispatcher, SaveAndPrintKeysOffPage4GoBackToThePageEndSilently) {
    for (C page : {C::Page1, C::Page2, C::Page3}) {
        for (std::uint8_t key : {keys::kF6, keys::kAltP}) {
            const Dispatch d = dispatch(key, page);
            EXPECT_EQ(d.target.entry, PageEntry::End) << code(page);
            EXPECT_TRUE(d.sounds.empty());
        }
    }
    const Dispatch p1 = dispatch(keys::kF6, C::Page1);
    EXPECT_EQ(p1.s->entry.fieldRow, 22);
    EXPECT_EQ(p1.s->entry.fieldColumn, 3);
    // Off the form pages such a key returns to the prompt that called the dispatcher.
    EXPECT_TRUE(dispatch(keys::kF6, C::Identification).returned);
}

TEST(Dispatcher, NewCaseAndExit) {
    Dispatch f7 = dispatch(keys::kF7, C::Page2, 0, [](Session& s) {
        s.run.retrievedCase = true;
        s.savedFingerprint = 99;
        s.tc.wages = 5;
        s.tc.lineEntered[3] = true;
        s.overwriteRecord = 6;
    });
    EXPECT_EQ(f7.target.screen, Screen::RestartNewCase);
    EXPECT_EQ(f7.sounds, (std::vector<std::string>{"tone 400 0.7"}));
    EXPECT_FALSE(f7.s->run.retrievedCase);
    EXPECT_EQ(f7.s->savedFingerprint, 0);
    EXPECT_EQ(f7.s->tc.wages, 0);
    EXPECT_FALSE(f7.s->tc.lineEntered[3]);
    EXPECT_EQ(f7.s->overwriteRecord, 0);
    EXPECT_EQ(code(f7.s->run.screenContext), 32000);

    Dispatch f8 = dispatch(keys::kF8, C::Page4);
    EXPECT_EQ(f8.target.screen, Screen::TitleScreen);
    EXPECT_FALSE(f8.s->run.keepRunning);
    EXPECT_EQ(f8.sounds, (std::vector<std::string>{"tone 500 0.7"}));
}

}  // namespace
}  // namespace quorvale
