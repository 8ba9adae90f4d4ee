#include "app/spine.h"

#include "console/console.h"
#include "screens/flow/commands.h"
#include "screens/flow/flow.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"
#include "screens/help/help.h"

namespace quorvale {
namespace {

// Step 2 of the program start and everything after it.
[[noreturn]] void startFromTitle(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    s.run.screenContext = ScreenContext::StartUp;
    sc.clear();
    sc.setBackground(9);
    sc.setBorder(9);
    restartNewCase(s);
}

// Every value of the run and of the case back to zero, false or empty.
void clearEverything(Session& s) {
    s.run = RunState{};
    s.tc = TaxCase{};
    s.bracket = BracketResult{};
    s.changeFingerprint = 0;
    s.savedFingerprint = 0;
    s.overwriteRecord = 0;
    s.requestedRecord = 0;
    s.checkingPassword = false;
}

void writeBoxRow(ScreenBuffer& sc, int row, int column, char left, const char* text, char right) {
    sc.at(row, column).write(std::string(1, left) + text + std::string(1, right));
}

}  // namespace

void startProgram(Session& s) {
    clearEverything(s);
    startFromTitle(s);
}

void restartAll(Session& s) {
    clearEverything(s);
    startFromTitle(s);
}

void restartNewCase(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    s.tc.taxpayerName.clear();
    s.tc.socialSecurityNo.clear();
    s.tc.caseHeading.clear();
    s.run.cursorShown = false;
    s.run.keepRunning = true;
    s.run.caseFileInUse = false;
    s.run.listingCases = false;
    s.run.caseSaved = false;
    s.run.caseNumber = 0;
    s.tc.recordLoaded = false;
    s.tc.totalIncomeShown = false;
    s.tc.lineEntered[9] = false;
    s.tc.standardDeductionUsed = false;
    s.run.functionKeyBar = functionKeyBar();
    sc.setCursorShape(8, 0);
    showTitleScreen(s);
    showHelpPage(s, 1);
}

void showTitleScreen(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    if (!s.run.keepRunning) endProgram(s);
    sc.at(1, 1);
    sc.setBackground(9);
    sc.setBorder(9);
    for (int i = 0; i < 26; ++i) sc.repeat(' ', 80, true);
    if (s.run.enteredPassword.empty()) {
        sc.colours(14, 9);
        showInformationPanel(s);
        sc.colours(14, 9);
        drawInfoFrame(s);
    }
    // The title box, yellow on red.
    sc.colours(14, 12, 0);
    sc.setCursorVisible(false);
    const std::string rule(21, static_cast<char>(205));
    writeBoxRow(sc, 3, 9, static_cast<char>(213), rule.c_str(), static_cast<char>(184));
    const char* texts[] = {"      Quorvale       ", "     Version_3.1     ",
                           "    1990 Tax Year    "};
    const std::string blank(21, ' ');
    for (int row = 4; row <= 13; ++row)
        writeBoxRow(sc, row, 9, static_cast<char>(179), row <= 6 ? texts[row - 4] : blank.c_str(),
                    static_cast<char>(179));
    writeBoxRow(sc, 14, 9, static_cast<char>(212), rule.c_str(), static_cast<char>(190));
    // The blue panel inside the box.
    sc.colours(14, 9).at(8, 15).write(std::string(11, ' '));
    sc.colours(12, 9).at(9, 15).write("  P L A Y  ");
    sc.at(10, 15).write(" A Game Of ");
    sc.at(11, 15).write(" What If,, ");
    sc.colours(15, 9).at(12, 15).write(std::string(11, ' '));
    if (!s.run.enteredPassword.empty()) {
        sc.colours(12, 9).at(20, 3).write("Quit Now        PRESS     <Q>");
    } else {
        sc.colours(14, 9).at(16, 3).write("First Time User PRESS <Space Bar> ");
    }
    sc.colours(14, 9).at(18, 3).write("To Start A Case PRESS  <");
    sc.colours(30, 10).write(" Enter").write(std::string(1, 27));
    sc.colours(14, 9).write(">  ");
    sc.setBackground(9);
    sc.setBorder(9);
    sc.at(25, 1).repeat(' ', 80);
    for (;;) {
        const Key key = s.con.waitKey();
        if (!key.extended && key.code == ' ') {
            showDisclaimer(s);
            return;
        }
        if (!key.extended && key.code == keys::kEnter) {
            sc.colours(15, 0, 0);
            startCase(s);
        }
        if (!key.extended && (key.code == 'Q' || key.code == 'q')) endProgram(s);
        discardTypeAhead(s);
    }
}

void startCase(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    sc.setColours(15, 9, 9);
    s.run.screenContext = ScreenContext::CaseStart;
    goTo(s.run.passwordOk ? Screen::Identification : Screen::PasswordPrompt);
}

}  // namespace quorvale
