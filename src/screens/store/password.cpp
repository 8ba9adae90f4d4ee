#include "screens/store/password.h"

#include <optional>

#include "console/console.h"
#include "console/number_forms.h"
#include "domain/case_file.h"
#include "domain/case_store.h"
#include "domain/password_code.h"
#include "screens/entry/field_entry.h"
#include "screens/flow/flow.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"
#include "screens/flow/stamp.h"

namespace quorvale {
namespace {

void pressAnyKeyToStart(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.colours(30, 0, 0).at(25, 24).write(" Press");
    sc.colours(14, 0).write(" Any Key To Start A Case ");
    s.con.waitKey();
}

// The end of every way through the prompt that does not restart: on to the name prompt.
[[noreturn]] void leavePrompt(Session& s) {
    s.entry.fieldText.clear();  // the word typed is kept nowhere in the clear
    s.run.caseFileInUse = false;
    s.run.listingCases = false;
    s.checkingPassword = false;
    s.run.recordNumber = 0;
    goTo(Screen::Identification);
}

// TAXCASES cannot be used at all: say why, and go on without access to the stored cases.
[[noreturn]] void leaveWithoutAccess(Session& s, const std::string& problem) {
    ScreenBuffer& sc = s.con.screen();
    sc.colours(14, 9, 9).at(17, 3).write(problem + ".");
    sc.colours(15, 9).at(18, 3).write(
        "Stored cases cannot be called up; a new case can still be worked.");
    pressAnyKeyToStart(s);
    sc.setColours(14, 9, 9);
    leavePrompt(s);
}

// The set-up found a password record that another run wrote while this one waited at the
// prompt: say so, and ask for the password again.
[[noreturn]] void setUpByAnotherRun(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.at(10, 27).repeat(' ', 33, true);
    sc.colours(15, 9).at(11, 27).writeLine("PASSWORD NOT SET UP.");
    sc.at(12, 1).repeat(' ', 960);
    drawPasswordFrame(s);
    sc.colours(14, 9, 9).at(17, 3).write("Another run set up a password for " +
                                         s.settings.caseFile + " meanwhile.");
    sc.colours(15, 9).at(18, 3).write(
        "Yours was not saved; the password prompt follows: type the password in force.");
    pressAnyKeyToStart(s);
    sc.setColours(14, 9, 9);
    s.entry.fieldText.clear();
    s.run.enteredPassword.clear();
    goTo(Screen::PasswordPrompt);
}

constexpr const char* kSetUpText[] = {
    "  1> Unauthorized access to stored data is denied unless the correct pass-",
    "     word is used.   To set up your own password, now,  simply type in any",
    "     eight letter word.   Write down your password  since  it will only be",
    "     readable when it is confirmed (at set up time).  Hit the <Esc> key to",
    "     make corrections when setting up the password.  Do this prior to hit-",
    "     ting <Enter>.   The password is needed only to access stored data.",
    "",
    "  2> If you have NOT <Entered> a password, on this or the prior screen and",
    "     if you elect to NOT set up a password NOW, simply hit <Enter>.  Hence",
    "     forth you have only to hit  <Enter>  when prompted for a password and",
    nullptr,  // names the default word
    "     the data file will be allowed.   If you need to start over, hit <F8>.",
};

}  // namespace

FileOutcome checkPassword(Session& s) {
    s.checkingPassword = true;
    CaseFile file = openCaseFile(FileLock::Shared, s.settings.caseFile);
    const std::optional<CaseRecord> record = file.readRecord(1);
    file.close();
    if (!record) return {false, file.problem()};
    if (passwordMatches(*record, s.run.enteredPassword, s.entry.fieldText)) s.run.passwordOk = true;
    return {};
}

void askPassword(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    s.run.screenContext = ScreenContext::PasswordEntry;
    drawPasswordFrame(s);
    s.checkingPassword = false;
    s.run.recordNumber = 1;
    s.entry.fieldColumn = 36;
    s.entry.fieldRow = 10;
    s.run.enteredPassword.clear();
    sc.colours(14, 9, 9).at(10, 26).write(" Type in             Hit <");
    sc.colours(30, 10).write(" Enter").write(std::string(1, 27));
    sc.colours(14, 9).write(">");
    sc.setBackground(9);
    sc.setBorder(9);
    sc.at(10, 36).writeLine(s.settings.defaultPassword);

    enterAmount(s);
    s.run.enteredPassword = encodePassword(s.entry.fieldText);

    CaseFile file = openCaseFile(FileLock::Shared, s.settings.caseFile);
    if (!file.readable()) leaveWithoutAccess(s, file.problem());
    if (file.tooShort()) leaveWithoutAccess(s, file.shortProblem());
    s.run.recordCount = file.countRecords();
    file.close();
    if (s.run.recordCount == 0) setUpPassword(s);
    const FileOutcome checked = checkPassword(s);
    if (!checked.ok) leaveWithoutAccess(s, checked.problem);
    leavePrompt(s);
}

void setUpPassword(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.colours(14, 9).at(5, 29).writeLine("Set Up Personal 'PASSWORD'");
    sc.at(12, 1);
    for (const char* line : kSetUpText) {
        if (line) {
            sc.writeLine(line);
        } else {
            sc.writeLine("     the program will default to '" + s.settings.defaultPassword +
                         "', as printed above.   Access to");
        }
    }

    enterAmount(s);
    makeStamp(s);
    // Only an empty file is set up: another run may have set up its password while this one
    // waited at the prompt, and that password stays.
    const SetUpOutcome setUp =
        quorvale::setUpPassword(s.settings.caseFile, passwordRecord(s.tc, s.entry.fieldText));
    if (setUp.result == SetUpResult::SetUpMeanwhile) setUpByAnotherRun(s);
    const FileOutcome written{setUp.result == SetUpResult::Done, setUp.problem};
    if (written.ok) {
        // The writer is the save's: the restart below clears what it set.
        s.run.screenContext = ScreenContext::AfterSave;
        s.run.caseSaved = true;
    }

    sc.at(10, 27).repeat(' ', 33, true);
    sc.colours(15, 9).at(11, 27).write("PASSWORD ");
    sc.colours(0, 7).write(s.entry.fieldText);
    sc.colours(15, 9).writeLine(written.ok ? " CONFIRMED." : " NOT SAVED.");
    sc.at(12, 1).repeat(' ', 960);
    drawPasswordFrame(s);
    if (!written.ok) {
        sc.colours(14, 9, 9).at(17, 3).write(written.problem + ".");
        sc.colours(15, 9).at(18, 3).write(
            "No password is set up; a new case can still be worked, stored cases cannot.");
    }
    pressAnyKeyToStart(s);
    sc.setColours(14, 9, 9);
    if (!written.ok) leavePrompt(s);
    s.entry.fieldText.clear();
    goTo(Screen::RestartAll);
}

}  // namespace quorvale
