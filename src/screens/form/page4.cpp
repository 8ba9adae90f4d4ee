// Page 4: the persons claimed (line 19), the taxable income (line 20) and the tax (line 21),
// with the bracket, the schedule extract and the notes about saving and printing.
#include <string>

#include "console/console.h"
#include "console/number_forms.h"
#include "domain/form_lines.h"
#include "domain/line_rules.h"
#include "domain/rate_schedule.h"
#include "screens/entry/field_entry.h"
#include "screens/entry/key_profiles.h"
#include "screens/entry/worksheet.h"
#include "screens/flow/dispatch.h"
#include "screens/flow/frames.h"
#include "screens/flow/law_texts.h"
#include "screens/flow/session.h"
#include "screens/form/form_page.h"
#include "screens/form/pages.h"

namespace quorvale {
namespace {

constexpr std::string_view kLine19Label = lineLabel(19);

// Why a count was refused, carried through a redraw of the page when the count came from the
// exemption worksheet (whose screen is still up).
enum Refusal : int { kNone = 0, kTooMany = 1, kTooFew = 2 };

Refusal refusalOf(CountCheck check) {
    switch (check) {
        case CountCheck::TooMany:
            return kTooMany;
        case CountCheck::TooFew:
            return kTooFew;
        case CountCheck::Accepted:
            break;
    }
    return kNone;
}

void showResaveReminder(Session& s, float before, float now) {
    if (before == now) return;
    ScreenBuffer& sc = s.con.screen();
    sc.colours(7, 9).at(25, 19).write("<F6>");
    sc.colours(14, 4).write("RESAVE ");
    sc.colours(29, 9).write("Changes");
    sc.setColours(15, 9, 9);
}

[[noreturn]] void pageEnd(Session& s);

[[noreturn]] void computing(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    tc.exemptionAmount = exemptionAmount(tc.exemptionPersons);
    if (tc.exemptionPersons > 10) {
        s.con.beep();
        sc.colours(16, 12).at(4, 56).write(std::string(1, 27) + "Possible Audit Flag");
        sc.setColours(15, 9, 9);
    }
    sc.at(4, 17).write(plainNumber(tc.exemptionPersons) + "times " + exemptionEachText() +
                       " equals " + "    $ ");
    sc.at(5, 50).repeat(' ', 28);
    sc.at(4, 45).write(formatMask(tc.exemptionAmount, "#,###,###"));
    s.run.cursorShown = false;
    sc.at(5, 2).repeat('_', 78);
    tc.taxableIncome =
        taxableIncome(tc.adjustedGrossIncome, tc.totalDeductions, tc.exemptionAmount);
    s.entry.fieldRow = 7;
    sc.colours(11, 9, 9).at(7, 3).write(std::string(lineLabel(20)));
    sc.colours(11, 9).at(7, 45).write(formatMask(tc.taxableIncome, "#,###,###"));
    sc.setColours(15, 9);
    // The schedules leave the rate alone for no taxable income; it is the lowest bracket.
    if (tc.taxableIncome == 0) s.bracket.rate = 15;
    if (const std::optional<TaxDue> due =
            computeTax(tc.status(), tc.taxableIncome, tc.exemptionPersons)) {
        if (due->tax) tc.taxLiability = *due->tax;
        s.bracket.take(due->bracket);
    }
    s.entry.fieldRow = 8;
    sc.at(8, 2).repeat('_', 78);
    if (tc.taxableIncome == 0) tc.taxLiability = 0;
    sc.colours(12, 9).at(11, 3).write(std::string(lineLabel(21)));
    sc.colours(12, 9).at(11, 45).write(formatMask(tc.taxLiability, "#,###,###"));
    sc.setColours(15, 9);
    // The note is written again over the one before (a changed line 19): the longest limit,
    // " at $162,770", ends at column 70.
    sc.colours(15, 9).at(7, 59).repeat(' ', 12);
    sc.colours(11, 9).at(6, 59).write(plainNumber(s.bracket.rate) + "% BRACKET BEGINS");
    sc.at(7, 59).write(" at " + s.bracket.beginsText);
    sc.setColours(15, 9);
    sc.at(12, 1).repeat(204, 1).repeat(205, 78).repeat(185, 1);
    if (s.run.caseNumber < 0) s.run.caseNumber = s.run.recordCount;
    if (s.run.caseSaved) {
        sc.at(21, 45).repeat(' ', 33);
    } else if (tc.shownCaseNo == 0) {
        sc.colours(15, 9).at(21, 3).write("This is a ");
        sc.colours(30, 0).write(" NEW");
        sc.colours(14, 9).write(" File.  For future reference, 'SAVE' using <F6>.");
    }
    sc.colours(14, 9).at(11, 60).write("<Alt-");
    sc.colours(18, 0).write("P");
    sc.colours(14, 9).write("> to Print All");
    sc.setColours(15, 9);
    sc.at(14, 3).write("LINE 20");
    sc.at(15, 3).write("TAXABLE                                    THIS AMOUNT");
    sc.at(16, 3).write("INCOME                                     INCLUDED IN ");
    sc.at(17, 3).write("IS OVER    BUT NOT OVER                    TOTAL ON LINE 21.");
    sc.at(18, 3).write(
        "~~~~~~~    ~~~~~~~~~~~~  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    // Up to column 79, where the longest description ends, so that a shorter one written after
    // it (a changed line 19) leaves nothing of it.
    sc.at(19, 2).repeat(' ', 78);
    sc.setColours(14, 9);
    sc.at(19, 3).write(s.bracket.beginsText);
    sc.at(19, 12).write("  " + s.bracket.endsText);
    sc.at(19, 28).write(s.bracket.description);
    sc.setColours(15, 9);
    sc.at(20, 2).repeat('~', 78);
    s.entry.fieldRow = 23;
    s.entry.fieldColumn = 45;
    sc.at(22, 3);
    s.changeFingerprint = caseFingerprint(tc);
    if (s.savedFingerprint > 0) showResaveReminder(s, s.savedFingerprint, s.changeFingerprint);
    s.savedFingerprint = s.changeFingerprint;
    pageEnd(s);
}

// The line 19 question. `pending` is a refusal of a count that came from the worksheet.
[[noreturn]] void enterExemptions(Session& s, Refusal pending = kNone) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    bool refused = pending != kNone;  // the field now shows a refused count or a refusal
    for (;;) {
        std::string each = "*";
        each += exemptionEachText();
        each += " each exemption.";
        sc.colours(14, 9).at(4, 56).write(each);
        sc.at(5, 25).write("See Tax Publication -501 For Information on Exemptions");
        sc.setColours(15, 9);
        Refusal refusal = kNone;
        for (;;) {
            s.entry.currentLineLabel = kLine19Label;
            sc.colours(15, 9, 9).at(4, 3).write(kLine19Label);
            sc.at(4, 19).write("(No. Persons)");
            bool keep = false;
            double persons = tc.exemptionPersons;
            if (pending != kNone) {
                refusal = pending;
                pending = kNone;
            } else {
                s.entry.fieldRow = 4;
                enterAmount(s, FieldUse::Line);
                // Enter on the amount the page drew there keeps the count; after a refusal the
                // field holds the refused count or the refusal, and a count typed before the line
                // was left is what it shows: those are read again.
                keep = !refused && fieldShowsDrawn(s, formatMask(exemptionAmount(toSingle(persons)),
                                                                 "#,###,###"));
                if (!keep) persons = leadingNumber(s.entry.fieldText);
                refusal = keep ? kNone : refusalOf(checkExemptionCount(tc.status(), persons));
                // A worksheet's refused count is shown on the page, drawn again.
                if (refusal != kNone && tc.lineFromWorksheet[19])
                    goToPage(Screen::Page4, PageEntry::Redraw, refusal);
            }
            if (refusal != kNone) refused = true;
            if (refusal == kTooMany) {
                s.con.beep();
                // The whole field too: a digit left of a refused "100" would join the next count.
                sc.at(4, 40).repeat(' ', 14);
                break;  // asked again from its note
            }
            sc.setColours(15, 9);
            if (refusal == kTooFew) {
                s.con.beep();
                // The refused count goes from the field, or the next digit would join it.
                sc.at(4, 45).repeat(' ', tc.jointReturn() ? 4 : 5);
                if (tc.jointReturn()) {
                    sc.at(4, 50).repeat(' ', 26);
                    sc.colours(0, 4).at(4, 49).write("At least claim self & spouse ");
                    sc.setColours(14, 9);
                } else {
                    sc.at(4, 50).repeat(' ', 27);
                    sc.colours(0, 4, 0).at(4, 52).write("At least claim self         ");
                    sc.setColours(14, 9, 9);
                }
                continue;
            }
            // Only a count that passed the checks is kept, so that leaving the page while it is
            // asked again cannot keep a refused one.
            tc.exemptionPersons = toSingle(persons);
            tc.lineEntered[19] = true;
            sc.at(5, 25).repeat(' ', 54);
            sc.at(4, 45).repeat(' ', 35);
            if (tc.lineFromWorksheet[19]) goToPage(Screen::Page4, PageEntry::Redraw);
            sc.setColours(14, 9, 9);
            computing(s);
        }
    }
}

// Enter at the page end leads to the list of exemption names, as F4 on line 19 would.
[[noreturn]] void exemptionWorksheet(Session& s) {
    TaxCase& tc = s.tc;
    s.entry.currentLineLabel = kLine19Label;
    openWorksheet(s);
    const double persons = leadingNumber(s.entry.fieldText);
    tc.lineFromWorksheet[19] = true;
    const Refusal refusal = refusalOf(checkExemptionCount(tc.status(), persons));
    if (refusal == kNone) {
        tc.exemptionPersons = toSingle(persons);
        tc.lineEntered[19] = true;
    }
    goToPage(Screen::Page4, PageEntry::Redraw, refusal);
}

[[noreturn]] void pageEnd(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    for (;;) {
        sc.setColours(14, 9, 9);
        if (!waitAtPage4End(s)) continue;
        sc.at(23, 45).repeat(' ', 5).write(plainNumber(85));
        // Any printable character, with the keys of the wait before.
        e.profiles[1] = s.tc.recordLoaded ? profiles::kPage4NoteLoaded : profiles::kPage4NoteNew;
        e.activeProfile = 1;
        e.fieldRow = 23;
        e.fieldColumn = 45;
        e.fieldWidth = 2;
        editField(s);
        if (s.run.endingKey.empty()) exemptionWorksheet(s);
        handKeyToDispatcher(s);
    }
}

// Without a filing status there is no schedule and no least number of persons. The message
// stays until a key is pressed: the status screen would replace it at once.
[[noreturn]] void askForFilingStatus(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    s.con.beep();
    sc.at(4, 50).repeat(' ', 27);
    sc.colours(0, 4, 0).at(4, 52).write("Get Marital Status    ");
    sc.setColours(15, 9, 9);
    s.con.waitKey();
    discardTypeAhead(s);
    goTo(Screen::FilingStatus);
}

[[noreturn]] void drawPage4(Session& s, Refusal refusal) {
    ScreenBuffer& sc = s.con.screen();
    drawFormHeader(s);
    sc.colours(9, 7).at(3, 16).write(" E S T I M A T E D   T A X    L I A B I L I T Y ");
    sc.setColours(15, 9);
    if (!isFilingStatus(s.tc.status())) askForFilingStatus(s);
    s.entry.fieldRow = 4;
    if (refusal == kNone && (s.tc.lineFromWorksheet[19] || s.tc.lineEntered[19])) {
        sc.colours(15, 9, 9).at(4, 3).write(kLine19Label);
        computing(s);
    }
    enterExemptions(s, refusal);
}

}  // namespace

void showPage4(Session& s, PageEntry entry, int detail) {
    switch (entry) {
        case PageEntry::AskLine:
            enterExemptions(s);
        case PageEntry::End:
            pageEnd(s);
        case PageEntry::Redraw:
            drawPage4(s, detail == kTooMany ? kTooMany : detail == kTooFew ? kTooFew : kNone);
        case PageEntry::Top:
            break;
    }
    setUpFormPage(s, ScreenContext::Page4);
    drawPage4(s, kNone);
}

}  // namespace quorvale
