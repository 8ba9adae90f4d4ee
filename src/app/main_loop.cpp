#include "app/main_loop.h"

#include "app/dispatcher.h"
#include "app/spine.h"
#include "console/console.h"
#include "screens/entry/line_change.h"
#include "screens/flow/session.h"
#include "screens/form/age_blind.h"
#include "screens/form/pages.h"
#include "screens/help/help.h"
#include "screens/store/case_list.h"
#include "screens/store/identification.h"
#include "screens/store/password.h"

namespace quorvale {

void endProgram(Session& s) {
    s.con.screen().clear();
    throw ProgramEnded{};
}

namespace {

[[noreturn]] void run(Session& s, const Target& t) {
    switch (t.screen) {
        case Screen::ProgramStart:
            startProgram(s);
        case Screen::RestartAll:
            restartAll(s);
        case Screen::RestartNewCase:
            restartNewCase(s);
        case Screen::TitleScreen:
            showTitleScreen(s);
            showHelpPage(s, 1);
        case Screen::StartCase:
            startCase(s);
        case Screen::PasswordPrompt:
            askPassword(s);
        case Screen::Identification:
            showIdentification(s);
        case Screen::FilingStatus:
            chooseFilingStatus(s);
        case Screen::ListCases:
            listCases(s);
        case Screen::LineChange:
            changeLine(s);
        case Screen::Help:
            showHelpPage(s, t.detail);
        case Screen::AgeBlindness:
            askAgeBlindIncrease(s);
        case Screen::Page1:
            showGrossIncomePage(s, t.entry, t.detail);
        case Screen::Page2:
            showAdjustedGrossIncomePage(s, t.entry, t.detail);
        case Screen::Page3:
            showItemizedDeductionsPage(s, t.entry, t.detail);
        case Screen::Page4:
            showPage4(s, t.entry, t.detail);
    }
    startProgram(s);
}

}  // namespace

void runFlow(Session& s) { runFlow(s, Target{Screen::ProgramStart}); }

void runFlow(Session& s, Target target) {
    s.dispatcher = dispatchKey;
    for (;;) {
        try {
            run(s, target);
        } catch (const Transition& next) {
            target = next.target;
        } catch (const ProgramEnded&) {
            return;
        }
    }
}

}  // namespace quorvale
