#include "screens/entry/worksheet.h"

#include <string>

#include "console/console.h"
#include "console/number_forms.h"
#include "screens/entry/field_entry.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

constexpr int kLastItem = 99;  // the arrays hold 0 to 100; item 0 is not used

bool onPage4(const Session& s) { return s.run.screenContext == ScreenContext::Page4; }

std::string number(int n) { return plainNumber(static_cast<float>(n)); }

// Profile row 2 for a description: any printable character, and F4 and F9.
void loadDescriptionProfile(Session& s) {
    s.entry.profiles[2] = profiles::kWorksheetDescription;
    s.entry.activeProfile = 2;
}

// Profile row 2 for an amount: digits and the minus sign, and F4 and F9.
void loadAmountProfile(Session& s) { s.entry.profiles[2] = profiles::kWorksheetAmount; }

// The description of the current item; false when it is "END" (the list is summed up).
bool askDescription(Session& s, int row) {
    WorksheetState& w = s.worksheet;
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    for (;;) {
        sc.at(row, 3).write(number(w.itemNo));
        e.fieldRow = row;
        e.fieldColumn = 6;
        e.fieldWidth = 25;
        editField(s);
        if (!e.fieldText.empty()) break;
    }
    w.itemText[w.itemNo] = e.fieldText;
    return w.itemText[w.itemNo] != "END";
}

void sumUp(Session& s, int row) {
    WorksheetState& w = s.worksheet;
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    offerPrintScreen(s);
    s.run.cursorShown = false;
    if (onPage4(s)) {
        sc.at(row, 1).write("     TOTAL EXEMPTIONS");
        sc.at(row, 39).write(formatMask(w.total, "##"));
    } else {
        sc.at(row, 1).write("     TOTAL");
        sc.at(row, 30).write(formatMask(w.total, "$$#,###,###"));
    }
    // A whole line on row 24 would scroll the list; only a full list of 99 items gets there.
    sc.at(row + 1, 33).write("========", row + 1 < ScreenBuffer::kScrollRows);
    e.fieldText = exactNumberText(w.total);
    const int line = toInt32(leadingNumber(e.currentLineLabel.substr(0, 2)));
    if (line >= 1 && line <= 21) s.tc.lineFromWorksheet[line] = true;
    e.fieldRow = w.savedRow;
    e.fieldColumn = w.savedColumn;
    if (w.itemNo >= 0 && w.itemNo < WorksheetState::kItems && w.itemText[w.itemNo] == "END")
        w.itemText[w.itemNo].clear();
    w.itemNo = 0;
    w.total = 0;
    e.currentLineLabel.clear();
    // Only F9 carries the total back.
    // The profile in use, with F9 as its only function key.
    InputProfile& p = e.profiles[2];
    p.lowScan = 0, p.highScan = 0;
    p.extraScans = profiles::kF9Only;
    e.activeProfile = 2;
    do {
        readKey(s);
    } while (!(e.lastKeyExtended && e.lastKeyCode == keys::kF9));
}

}  // namespace

void drawWorksheetScreen(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    const std::string& label = s.entry.currentLineLabel;
    sc.clear();
    sc.colours(9, 0, 0).at(25, 1).repeat('_', 79);
    sc.setColours(14, 9, 9);
    sc.at(1, 1).write("WORKSHEET <-LINE " + label.substr(0, 40));
    sc.setColours(9, 0, 0);
    if (onPage4(s)) {
        sc.at(2, 6).write("List exemptions Name;    ");
        sc.at(2, 35).write("Number        Total");
    } else {
        sc.at(2, 1).write("No.  Item Description  ");
        sc.at(2, 35).write("Amount");
        sc.at(2, 44).write("Cumulative");
    }
    sc.setColours(14, 9, 9);
    const std::string side[] = {" Type 'END'",
                                " TO Sum Up ",
                                "    THEN   ",
                                " Press <F9>",
                                " To Carry  ",
                                " TOTAL Back",
                                " To Line " + label.substr(0, 3),
                                "     ON    ",
                                " Page No. " + s.entry.pageNumberText};
    for (int i = 0; i < 9; ++i) sc.at(2 + i, 65).write(std::string(1, char(186)) + side[i]);
    sc.at(11, 65).write(std::string(1, char(200))).repeat(205, 11);
}

void offerPrintScreen(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    s.con.beep();
    sc.colours(15, 9, 9).at(23, 1).write(
        "Print screen <PrtSc> if hard copy needed or hit any key to continue. ");
    sc.setColours(14, 9, 9);
    s.con.beep();
    s.con.waitKey();
    discardTypeAhead(s);
    s.con.beep();
    sc.at(23, 1).repeat(' ', 79, true);
}

void openWorksheet(Session& s) {
    WorksheetState& w = s.worksheet;
    EntryState& e = s.entry;
    ScreenBuffer& sc = s.con.screen();
    w.savedRow = e.fieldRow;
    w.savedColumn = e.fieldColumn;
    e.fieldText.clear();
    w.total = 0;
    w.itemNo = 0;
    w.rowBase = 0;
    drawWorksheetScreen(s);
    const bool exemptions = onPage4(s);
    const bool status = isFilingStatus(s.tc.status());
    if (exemptions && status) {
        w.itemText[1] = s.tc.jointReturn() ? "SELF AND SPOUSE" : "SELF           ";
        w.itemAmount[1] = s.tc.jointReturn() ? 2.0f : 1.0f;
    }
    for (;;) {
        if (w.itemText[w.itemNo] == "END") break;
        ++w.itemNo;
        loadDescriptionProfile(s);
        s.run.cursorShown = true;
        if (w.itemNo > kLastItem) break;  // the list is full: sum up the 99 items
        if (w.itemNo == 20 || w.itemNo == 40 || w.itemNo == 60 || w.itemNo == 80) {
            w.rowBase = w.itemNo - 1;
            drawWorksheetScreen(s);
        }
        const int row = 2 - w.rowBase + w.itemNo;
        e.fieldRow = row;
        if (exemptions && w.itemNo == 1 && status) {
            sc.at(row, 3).writeLine(number(1));
            sc.at(row, 6).writeLine(w.itemText[1]);
            sc.at(row, 37).writeLine(plainNumber(w.itemAmount[1]));
        } else if (!askDescription(s, row)) {
            continue;
        }
        loadAmountProfile(s);
        e.fieldRow = row;
        e.fieldColumn = 32;
        e.fieldWidth = 8;
        editField(s);
        float amount = toSingle(leadingNumber(e.fieldText));
        // Every name on the exemption list counts one person (the first two on a joint return).
        if (exemptions) amount = w.itemNo == 1 && s.tc.jointReturn() ? 2.0f : 1.0f;
        w.itemAmount[w.itemNo] = amount;
        w.total = toSingle(static_cast<double>(w.total) + amount);
        if (exemptions && w.itemNo > 1) sc.at(row, 6).writeLine(w.itemText[w.itemNo]);
        sc.at(row, 32).writeLine(formatMask(amount, "#,###,###"));
        sc.at(row, 45).writeLine(formatMask(w.total, "#,###,###"));
        if (w.itemNo == 19 || w.itemNo == 39 || w.itemNo == 59 || w.itemNo == 79)
            offerPrintScreen(s);
    }
    sumUp(s, 2 - w.rowBase + w.itemNo);
}

}  // namespace quorvale
