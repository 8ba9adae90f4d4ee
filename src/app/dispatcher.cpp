#include "app/dispatcher.h"

#include "console/console.h"
#include "screens/entry/worksheet.h"
#include "screens/flow/case_ops.h"
#include "screens/flow/commands.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "screens/print/estimate.h"
#include "screens/store/case_list.h"

namespace quorvale {
namespace {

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
    const FunctionKey* key = functionKeyFor(static_cast<std::uint8_t>(s.run.endingKeyCode));
    const bool acts =
        key && (key->actsIn == ActsIn::AnyScreen || s.run.screenContext == ScreenContext::Page4);
    if (acts) {
        if (key->toneHz > 0) s.con.tone(key->toneHz, kKeyToneTicks);
        switch (key->command) {
            case Command::NextPage:
                nextPage(s);
            case Command::PriorPage:
                priorPage(s);
            case Command::ChangeLine:
                goTo(Screen::LineChange);  // through the main loop: F3 may come again there
            case Command::Worksheet:
                openWorksheet(s);
                return;  // back to the line's prompt
            case Command::Help:
                goTo(Target{Screen::Help, PageEntry::Top, 1});
            case Command::Save:
                saveCase(s);
                break;
            case Command::NewCase:
                s.run.retrievedCase = false;
                s.changeFingerprint = 0;
                s.savedFingerprint = 0;
                clearCase(s);
                goTo(Screen::RestartNewCase);
            case Command::Exit:
                s.run.keepRunning = false;
                s.con.screen().clear();
                goTo(Screen::TitleScreen);
            case Command::Print:
                printEstimate(s);
                s.con.screen().clear();
                goToPage(Screen::Page4, PageEntry::Top);
        }
    }
    pageRule(s);
}

}  // namespace quorvale
