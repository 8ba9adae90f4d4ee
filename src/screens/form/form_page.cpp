#include "screens/form/form_page.h"

#include <exception>
#include <string>

#include "console/console.h"
#include "console/number_forms.h"
#include "domain/case_file.h"
#include "screens/entry/field_entry.h"
#include "screens/entry/key_profiles.h"
#include "screens/flow/commands.h"
#include "screens/flow/dispatch.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"
#include "screens/flow/stamp.h"

namespace quorvale {
namespace {

std::string pageNumberFor(ScreenContext c) {
    switch (c) {
        case ScreenContext::Page1:
            return "1";
        case ScreenContext::Page2:
            return "2";
        case ScreenContext::Page3:
            return "3";
        case ScreenContext::Page4:
            return "4";
        default:
            return "";
    }
}

float& amount(Session& s, float TaxCase::*field) { return s.tc.*field; }

void retrievedBanner(Session& s) {
    s.con.screen().colours(0, 4).at(3, 64).write(" Retrieved File ");
    s.con.screen().setColours(15, 9);
}

float shownAmount(Session& s, const FormLine& line) {
    return amount(s, line.shown ? line.shown : line.value);
}

// The amount as it stands at column 45 after the line's label, written again from column 3 for
// the entry, has covered its first columns. Blanks of the label are passed over: line 7's
// parentheses hold blanks, and its entry draws the amount between them again.
std::string overlaid(std::string amountText, std::string_view label) {
    const std::size_t labelEnd = 2 + label.size();  // the last column of the label
    for (std::size_t column = 45; column <= labelEnd && column - 45 < amountText.size(); ++column)
        if (label[column - 3] != ' ') amountText[column - 45] = label[column - 3];
    return amountText;
}

// The label of a line asked, written again: where it reaches into the amount field (lines 10 to
// 18 end at its first column, line 7 runs through it), a text typed there before the line was
// left stays, so that Enter reads what was typed.
void writeLabelAroundTyped(ScreenBuffer& sc, const FormLine& line) {
    sc.colours(15, 9, 9).at(line.row, 3);
    const std::size_t beforeField = 45 - 3;
    sc.write(std::string(line.label.substr(0, beforeField)));
    for (std::size_t i = beforeField; i < line.label.size(); ++i) {
        const int column = static_cast<int>(3 + i);
        const Cell& cell = sc.cell(line.row, column);
        if (cell.fg == 0 && cell.bg == 7) continue;  // typed: black on white
        sc.at(line.row, column).write(std::string(1, line.label[i]));
    }
}

}  // namespace

void setUpFormPage(Session& s, ScreenContext page) {
    s.run.screenContext = page;
    s.con.screen().setColours(15, 9);
    s.entry.fieldColumn = 45;
    s.run.cursorShown = true;
}

void drawFormHeader(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    drawPageFrame(s);
    s.entry.pageNumberText = pageNumberFor(s.run.screenContext);
    if (!s.run.caseFileInUse) makeStamp(s);
    sc.colours(7, 9, 0).at(25, 1).write(s.run.functionKeyBar[1]);
    sc.colours(7, 9, 0).at(24, 1).write(s.run.functionKeyBar[0]);
    sc.setColours(15, 9, 9);
    sc.at(1, 53).repeat(222, 1);
    sc.at(1, 78).repeat(221, 1);
    sc.at(2, 53).repeat(223, 26);
    sc.colours(0, 7).at(1, 2).write("Created/Changed at" + s.tc.stampTime + " " + s.tc.stampDate);
    sc.colours(9, 0, 0).at(1, 45).write("Page " + s.entry.pageNumberText);
    sc.colours(14, 9, 9).at(1, 54).write("*Signifigant 1990 notes");
    sc.colours(15, 9).at(2, 3).write(s.tc.caseHeading + s.tc.filingStatusLabel);
    if (s.tc.recordLoaded)
        sc.at(2, 69).write(" Rec. #" + plainNumber(static_cast<float>(s.tc.shownCaseNo)));
    sc.at(3, 2).repeat(176, 78);
    sc.at(25, 1);
}

bool fieldShowsDrawn(const Session& s, const std::string& drawn) {
    if (!s.entry.fieldUnchanged) return false;
    // The field holds the columns fieldColumn to fieldColumn + fieldWidth, trailing blanks aside.
    std::string inField = drawn.substr(0, static_cast<std::size_t>(s.entry.fieldWidth) + 1);
    while (!inField.empty() && inField.back() == ' ') inField.pop_back();
    return s.entry.fieldText == inField;
}

void workLine(Session& s, const FormLine& line, Target afterWorksheet) {
    s.entry.fieldRow = line.row;
    if (s.tc.lineFromWorksheet[line.number] || s.tc.lineEntered[line.number]) {
        s.con.screen().at(line.row, 3).write(line.label);
        showLine(s, line);
        return;
    }
    askLine(s, line, afterWorksheet);
}

void askLine(Session& s, const FormLine& line, Target afterWorksheet) {
    ScreenBuffer& sc = s.con.screen();
    s.entry.fieldRow = line.row;
    s.entry.currentLineLabel = std::string(line.label);
    writeLabelAroundTyped(sc, line);
    if (line.beforeEntry) line.beforeEntry(s);
    try {
        enterAmount(s, FieldUse::Line);
    } catch (const Transition&) {
        if (line.abandoned) line.abandoned(s);
        throw;
    }
    s.tc.lineEntered[line.number] = true;
    // Enter on the amount the page drew there (a line change) keeps the amount as it is: the
    // field shows it grouped with commas, which would read as its first group only. Anything
    // else the field shows (a text typed before the line was left) is read as typed.
    const std::string drawn = overlaid(formatMask(shownAmount(s, line), "#,###,###"), line.label);
    if (!fieldShowsDrawn(s, drawn)) {
        amount(s, line.value) = toSingle(leadingNumber(s.entry.fieldText));
        if (line.atEntry) line.atEntry(s);
    }
    if (s.tc.lineFromWorksheet[line.number]) goTo(afterWorksheet);
    showLine(s, line);
}

void showLine(Session& s, const FormLine& line) {
    ScreenBuffer& sc = s.con.screen();
    if (line.beforeShow) line.beforeShow(s);
    const float value = shownAmount(s, line);
    sc.at(line.row, 45).write(formatMask(value, "#,###,###"));
    sc.setColours(15, 9);
    if (line.afterShow) line.afterShow(s);
}

void waitAtPageEnd(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    for (;;) {
        // F1 on the key bar blinks.
        const FunctionKey& next = functionKey(keys::kF1);
        sc.colours(29, 9).at(24, 1).write(std::string(" ").append(next.label));
        sc.colours(7, 9).write(next.caption);
        sc.setColours(15, 9, 9);
        e.activeProfile = 1;
        e.fieldColumn = 1;
        e.fieldRow = 22;
        // F4 has no line to work on here, whatever case is in memory.
        e.profiles[1] = profiles::kPageEnd;
        if (s.tc.recordLoaded) retrievedBanner(s);
        e.fieldWidth = 1;
        sc.setCursorVisible(false);
        editField(s);
        if (!s.run.endingKey.empty()) handKeyToDispatcher(s);
    }
}

bool waitAtPage4End(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    EntryState& e = s.entry;
    // F2 on the key bar blinks.
    const FunctionKey& next = functionKey(keys::kF1);
    const FunctionKey& prior = functionKey(keys::kF2);
    sc.colours(7, 9).at(24, 1).write(functionKeyBar()[0].substr(0, 1 + next.barWidth));
    sc.colours(29, 9, 0).write(prior.label);
    sc.colours(7, 9).write(prior.caption);
    e.activeProfile = 1;
    e.fieldRow = 23;
    e.fieldColumn = 45;
    e.fieldWidth = 2;
    // F4 works only in a line field. A case read from the file, called up or not, takes the
    // same keys.
    if (s.tc.recordLoaded) {
        e.profiles[1] = profiles::kPage4EndLoaded;
        retrievedBanner(s);
    } else {
        e.profiles[1] = profiles::kPage4EndNew;
    }
    // Once, after printing: where the estimate went.
    if (!s.run.page4Note.empty()) {
        sc.colours(14, 9).at(22, 3).write(s.run.page4Note);
        s.run.page4Note.clear();
    }
    sc.setCursorVisible(false);
    sc.setColours(14, 9, 9);
    editField(s);
    if (s.run.endingKey.empty()) return true;
    sc.at(23, 1).repeat(' ', 60);
    handKeyToDispatcher(s);
    return false;
}

void enterLinePage(Session& s, std::span<const FormLine> lines, const Target& top, PageEntry entry,
                   int line, void (*drawFromTop)(Session&),
                   void (*workFrom)(Session&, std::size_t)) {
    if (entry == PageEntry::AskLine) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].number != line) continue;
            askLine(s, lines[i], top);
            workFrom(s, i + 1);
        }
    } else if (entry == PageEntry::End) {
        waitAtPageEnd(s);
    }
    drawFromTop(s);
    std::terminate();  // the page's steps end in another screen
}

}  // namespace quorvale
