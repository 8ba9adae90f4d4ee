#include "screens/store/identification.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/console.h"
#include "console/number_forms.h"
#include "screens/entry/field_entry.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/case_ops.h"
#include "screens/flow/commands.h"
#include "screens/flow/flow.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"
#include "screens/form/age_blind.h"
#include "screens/store/case_list.h"

namespace quorvale {
namespace {

// The texts of the four filing statuses, by status 1 to 4.
struct StatusTexts {
    const char* key;          // on the status screen
    const char* choice;       // beside the key
    const char* lastInput;    // after "Last Input for " and the name
    const char* screenLabel;  // the label when the status screen set the status
    const char* loadLabel;    // the label after identification or loading
};

constexpr StatusTexts kStatusTexts[] = {
    {" 1 ", "   <Married Filing Jointly", " <-Married Filing Jointly>", "<Married-Joint Return>",
     "Married, Joint Return"},
    {" 2 ", "   <Single Filer          ", " <-Single Filer->", "<    Single Filer    >",
     "Single Filer         "},
    {" 3 ", "   <Married Filing Separately", " <-Married Filing Separately>",
     "<Married- Filing Sep.>", "Married, Filing Separately"},
    {" 4 ", "   <Head of Household", " <-Head of Household>", "< Head of Household  >",
     "Head of Household    "},
};
constexpr int kChoiceRows[] = {9, 12, 14, 16};

const StatusTexts* textsFor(const TaxCase& tc) {
    const FilingStatus status = tc.status();
    return isFilingStatus(status) ? &kStatusTexts[static_cast<int>(status) - 1] : nullptr;
}

const std::string kLeftArrow(1, 27);

void askName(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    for (;;) {
        s.run.cursorShown = true;
        sc.colours(15, 9).at(5, 12).write(std::string(1, static_cast<char>(179)));
        sc.at(5, 49).write(std::string(1, static_cast<char>(179)));
        sc.setColours(14, 9, 9);
        enterAmount(s);
        sc.colours(15, 9, 9).at(7, 2).repeat(' ', 78);
        if (s.run.endingKey == std::string(1, static_cast<char>(keys::kF10)))
            goTo(Screen::ListCases);
        const double number = leadingNumber(s.entry.fieldText);
        if (s.run.passwordOk && number >= 1) retrieveDirect(s, toInt32(std::floor(number)));
        statusLabelAfterLoad(s);
        if (s.entry.fieldText.empty()) continue;
        s.tc.taxpayerName = s.entry.fieldText;
        return;
    }
}

void askSocialSecurityNo(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    const int row = std::min(e.activeProfile + 1, static_cast<int>(e.profiles.size()) - 1);
    e.profiles[row] = profiles::kSocialSecurityNo;  // F6 ends the entry like Enter
    e.activeProfile = row;
    e.fieldColumn = 50;
    e.fieldWidth = 14;
    s.run.screenContext = ScreenContext::SsnEntry;
    do {
        sc.colours(15, 9).at(5, 42).writeLine("SS No.");
        editField(s);
    } while (e.fieldText.empty());
    s.tc.socialSecurityNo = e.fieldText;
    sc.setColours(15, 9, 9);
    s.tc.caseHeading = s.tc.taxpayerName + " " + s.tc.socialSecurityNo + " ";
}

}  // namespace

void statusLabelAfterLoad(Session& s) { statusLabelAfterLoad(s.tc); }

void statusLabelAfterLoad(TaxCase& tc) {
    if (const StatusTexts* t = textsFor(tc)) tc.filingStatusLabel = t->loadLabel;
}

void showIdentification(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.setColours(15, 9, 9);
    s.run.screenContext = ScreenContext::Identification;
    sc.clear();
    sc.colours(15, 9).at(25, 10).write("PRESS ");
    sc.colours(31, 9).write("<F10>");
    sc.colours(15, 9).write(" to list all previous Cases.   PRESS <F2> to Start Over");
    if (!s.run.passwordOk)
        sc.colours(15, 9).at(25, 10).writeLine("  Access to Old files Denied, if needed,");
    sc.colours(9, 15).at(2, 20).write("Get Taxpayer's Name and Social Security No.");
    sc.setColours(15, 9);
    s.entry.fieldRow = 5;
    drawPageFrame(s);
    sc.colours(15, 9).at(7, 13).write("Input Taxpayer's");
    sc.colours(30, 0, 0).write(" NAME");
    sc.setColours(15, 9, 9);
    sc.colours(7, 0).at(5, 13).repeat(' ', 27);
    sc.at(5, 50).repeat(' ', 12);

    askName(s);
    askSocialSecurityNo(s);
    confirmCase(s);
}

void confirmCase(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    tc.shownCaseNo = s.run.recordNumber - 1;
    if (tc.shownCaseNo == -1) {
        tc.shownCaseNo = 0;
        sc.colours(14, 9, 9).at(14, 3).write(
            "Beginning a NEW file.  When finished, remember to SAVE using <F6> if needed");
        sc.at(15, 3).write("for future reference or update.");
    }
    sc.at(25, 10).repeat(' ', 66);
    s.run.cursorShown = false;
    sc.colours(15, 9, 9).at(5, 10).repeat(' ', 70);
    sc.at(5, 10);
    sc.colours(30, 0, 0).write("<F1>");
    sc.colours(15, 9, 9).write(" Proceed #");
    sc.write(plainNumber(static_cast<float>(tc.shownCaseNo)));
    sc.write(tc.taxpayerName).write(" OR ");
    sc.colours(30, 0, 0).write("<F2>");
    sc.colours(15, 9, 9).writeLine(" To Start Over");

    activeProfile(s) = profiles::kConfirmCase;
    sc.setCursorVisible(false);
    readKey(s);
    sc.setColours(15, 9, 9);
    if (s.entry.lastKeyCode == keys::kF1) {
        s.con.tone(functionKey(keys::kF1).toneHz, kKeyToneTicks);
        s.run.cursorShown = false;
        goTo(Screen::FilingStatus);
    }
    // Start over: the case is cleared and untied from the record it may have come from, so the
    // next case is a new one in every respect.
    s.con.tone(functionKey(keys::kF2).toneHz, kKeyToneTicks);
    clearCase(s);
    s.overwriteRecord = 0;
    s.run.caseFileInUse = false;
    s.run.retrievedCase = false;
    s.run.caseNumber = 0;
    tc.recordLoaded = false;
    goTo(Screen::Identification);
}

void chooseFilingStatus(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    // A case from the file keeps its stored status, but the file does not keep the age and
    // blindness increase: the questions of that status come before page 1. A status outside 1
    // to 4 (a damaged or hand-made file) is asked for here like a new case's.
    sc.clear();
    drawPageFrame(s);
    if (s.run.caseFileInUse && textsFor(tc) != nullptr) goTo(Screen::AgeBlindness);
    s.run.screenContext = ScreenContext::FilingStatusEntry;
    if (const StatusTexts* last = textsFor(tc))
        sc.at(20, 5).writeLine("Last Input for " + tc.taxpayerName + last->lastInput);
    sc.colours(9, 15).at(1, 29).write("INDICATE  Marital Status");
    sc.colours(15, 9).at(4, 5).write("Tax Payer     ");
    sc.colours(9, 15).write(tc.taxpayerName);
    sc.colours(15, 9).at(5, 5).write("SOC. SEC. NO. ");
    sc.colours(9, 15).write(tc.socialSecurityNo);
    for (int i = 0; i < 4; ++i) {
        sc.colours(9, 15).at(kChoiceRows[i], 28).write(kStatusTexts[i].key);
        sc.colours(15, 9).write(kStatusTexts[i].choice);
        if (i == 0) sc.at(10, 28).write("      and Qualified Widow(er)s");
    }
    sc.colours(14, 9).at(18, 28).write("<");
    sc.colours(30, 10).write(" Enter" + kLeftArrow);
    sc.colours(14, 9).write(">  ");
    sc.colours(15, 9).write(" 1  2  3 or 4");
    sc.setColours(15, 9);
    if (tc.filingStatus != 0) {
        sc.colours(31, 9, 9).at(23, 18).write("Input");
        sc.colours(15, 0, 0).write(" correct marital status then continue.");
        sc.setColours(15, 9);
    }

    s.entry.profiles[2] = profiles::kFilingStatus;
    s.entry.activeProfile = 2;
    readKey(s);
    drawPageFrame(s);
    s.con.tone(500, 0.7);
    const int status = s.entry.lastKeyCode - '0';
    tc.filingStatus = static_cast<float>(status);
    sc.setColours(15, 9, 9);
    tc.filingStatusLabel = kStatusTexts[status - 1].screenLabel;
    askAgeBlindIncrease(s);
}

}  // namespace quorvale
