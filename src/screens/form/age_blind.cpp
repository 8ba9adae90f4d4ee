#include "screens/form/age_blind.h"

#include "console/console.h"
#include "console/number_forms.h"
#include "domain/standard_deduction.h"
#include "screens/entry/field_entry.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/flow.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

struct Question {
    int row;
    const char* text;
    bool spouse;  // asked on a joint return only
};

constexpr Question kQuestions[] = {
    {15, "Will Taxpayer be age 65 or over on Jan. 1, 1991?             ", false},
    {16, "Will Spouse be age 65 or over on Jan. 1, 1991?               ", true},
    {17, "Does Taxpayer qualify for increase due to blindness?         ", false},
    {18, "Does Spouse qualify for increase due to blindness?           ", true},
};

}  // namespace

void askYesNo(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    s.entry.profiles[2] =
        s.run.screenContext == ScreenContext::AgeBlindness ? profiles::kYesNo : profiles::kNoAnswer;
    s.entry.activeProfile = 2;
    readKey(s);
    const bool yes = s.entry.lastKey == "Y";
    if (yes)
        s.tc.ageBlindIncrease =
            toSingle(static_cast<double>(s.tc.ageBlindIncrease) + ageBlindUnit(s.tc.status()));
    if (yes) {
        s.con.tone(600, 0.7);
        sc.colours(0, 10).at(s.entry.fieldRow, 64).write("  YES   ");
    } else {
        s.con.tone(300, 0.7);
        sc.colours(0, 4).at(s.entry.fieldRow, 64).write("   NO   ");
    }
    sc.setColours(15, 9);
}

void askAgeBlindIncrease(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    s.run.screenContext = ScreenContext::AgeBlindness;
    for (int row = 7; row <= 20; ++row) sc.at(row, 2).repeat(' ', 78);
    sc.colours(9, 15).at(12, 2).repeat(177, 78);
    sc.at(13, 14).write("Increase in standard Deductions for age and blindness");
    sc.setColours(15, 9);
    s.tc.ageBlindIncrease = 0;
    sc.colours(15, 9).at(7, 30).write(s.tc.filingStatusLabel);
    const bool joint = s.tc.jointReturn();
    for (const Question& q : kQuestions) {
        if (q.spouse && !joint) continue;
        s.entry.fieldRow = q.row;
        sc.at(q.row, 3).write(q.text);
        sc.colours(26, 0).write("(Y or N)");
        askYesNo(s);
    }
    sc.colours(14, 9).at(20, 3).write(
        "Total Increase in Standard Deduction due to Age and/or Blindness  $" +
        formatMask(s.tc.ageBlindIncrease, "#,###"));
    sc.colours(9, 15).at(22, 22).write("       Hit any Key to Continue       ");
    sc.setColours(14, 9);
    s.con.waitKey();
    discardTypeAhead(s);
    goToPage(Screen::Page1, PageEntry::Top);
}

}  // namespace quorvale
