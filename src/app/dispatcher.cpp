#include "app/dispatcher.h"

#include "console/console.h"
#include "core/case_ops.h"
#include "core/flow.h"
#include "core/session.h"
#include "entry/worksheet.h"
#include "print/estimate.h"
#include "store/case_list.h"

namespace quorvale {
namespace {

constexpr double kShortTone = 0.7;

Screen pageScreen(ScreenContext c) {
    switch (c) {
        case ScreenContext::Page1:
            return Screen::Page1;
        case ScreenContext::Page2:
            return Screen::Page2;
        case ScreenContext::Page3:
            return Screen::Page3;
        default:
            return Screen::Page4;
    }
}

[[noreturn]] void priorPage(const Session& s) {
    if (s.run.helpPage == kHelpPage2) goTo(Target{Screen::Help, PageEntry::Top, 1});
    if (s.run.helpPage == kHelpPage3) goTo(Target{Screen::Help, PageEntry::Top, 2});
    switch (s.run.screenContext) {
        case ScreenContext::Page1:
        case ScreenContext::Page2:
            goToPage(Screen::Page1, PageEntry::Top);
        case ScreenContext::Page3:
            goToPage(Screen::Page2, PageEntry::Top);
        case ScreenContext::Page4:
            goToPage(Screen::Page3, PageEntry::Top);
        default:
            goTo(Screen::StartCase);  // "Start Over" on the case screens
    }
}

[[noreturn]] void nextPage(Session& s) {
    if (s.run.helpPage == kHelpPage1) goTo(Target{Screen::Help, PageEntry::Top, 2});
    if (s.run.helpPage == kHelpPage2) goTo(Target{Screen::Help, PageEntry::Top, 3});
    const ScreenContext c = s.run.screenContext;
    if (s.run.helpPage == kHelpPage3) {
        s.run.helpPage = 0;
        if (isFormPage(c)) goToPage(pageScreen(c), PageEntry::Top);
        if (c == ScreenContext::Identification) goTo(Screen::Identification);
        goTo(s.run.retrievedCase ? Screen::RestartAll : Screen::StartCase);
    }
    switch (c) {
        case ScreenContext::PasswordEntry:
        case ScreenContext::Identification:
            goTo(Screen::FilingStatus);
        case ScreenContext::Page1:
            goToPage(Screen::Page2, PageEntry::Top);
        case ScreenContext::Page2:
            // Leaving page 2 forward with no retirement deduction carries line 6 into line 8.
            if (s.tc.retirementDeduction < 1) s.tc.adjustedGrossIncome = s.tc.totalIncome;
            goToPage(Screen::Page3, PageEntry::Top);
        case ScreenContext::Page3:
        case ScreenContext::Page4:
            goToPage(Screen::Page4, PageEntry::Top);
        default:
            priorPage(s);
    }
}

// The end of the dispatcher: on a form page the flow goes on at the page's end-of-page wait.
void pageRule(Session& s) {
    switch (s.run.screenContext) {
        case ScreenContext::Page1:
            s.entry.fieldRow = 22;
            s.entry.fieldColumn = 3;
            goToPage(Screen::Page1, PageEntry::End);
        case ScreenContext::Page2:
            goToPage(Screen::Page2, PageEntry::End);
        case ScreenContext::Page3:
            goToPage(Screen::Page3, PageEntry::End);
        case ScreenContext::AfterSave:
            s.run.screenContext = ScreenContext::Page4;
            goToPage(Screen::Page4, PageEntry::End);
        case ScreenContext::Page4:
            goToPage(Screen::Page4, PageEntry::End);
        default:
            return;
    }
}

}  // namespace

void dispatchKey(Session& s) {
    s.run.endingKeyCode =
        s.run.endingKey.empty() ? 0 : static_cast<unsigned char>(s.run.endingKey[0]);
    const bool onPage4 = s.run.screenContext == ScreenContext::Page4;
    switch (s.run.endingKeyCode) {
        case keys::kF1:
            s.con.tone(750, kShortTone);
            nextPage(s);
        case keys::kF2:
            s.con.tone(700, kShortTone);
            priorPage(s);
        case keys::kF3:
            s.con.tone(600, kShortTone);
            goTo(Screen::LineChange);  // through the main loop: F3 may come again at its prompt
        case keys::kF4:
            s.con.tone(650, kShortTone);
            openWorksheet(s);
            return;
        case keys::kF5:
            s.con.tone(550, kShortTone);
            goTo(Target{Screen::Help, PageEntry::Top, 1});
        case keys::kF6:
            if (onPage4) saveCase(s);  // sounds its own two tones
            break;
        case keys::kF7:
            s.con.tone(400, kShortTone);
            s.run.retrievedCase = false;
            s.changeFingerprint = 0;
            s.savedFingerprint = 0;
            clearCase(s);
            goTo(Screen::RestartNewCase);
        case keys::kF8:
            s.con.tone(500, kShortTone);
            s.run.keepRunning = false;
            s.con.screen().clear();
            goTo(Screen::TitleScreen);
        case keys::kAltP:
            if (onPage4) {
                printEstimate(s);
                s.con.screen().clear();
                goToPage(Screen::Page4, PageEntry::Top);
            }
            break;
        default:
            break;
    }
    pageRule(s);
}

}  // namespace quorvale
