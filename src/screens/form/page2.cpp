// Page 2: the retirement-plan deduction, line 7, and the adjusted gross income, line 8.
#include "console/console.h"
#include "console/number_forms.h"
#include "domain/form_lines.h"
#include "domain/line_rules.h"
#include "screens/flow/session.h"
#include "screens/form/form_page.h"
#include "screens/form/pages.h"

namespace quorvale {
namespace {

// The sign is dropped from a worksheet total too.
void dropSign(Session& s) { s.tc.retirementDeduction = withoutSign(s.tc.retirementDeduction); }

void inRed(Session& s) { s.con.screen().setColours(4, 9); }

void backToWhite(Session& s) { s.con.screen().setColours(15, 9, 9); }

// The label's blanks between the parentheses cover the amount; a line typed again (a line
// change) shows it there once more, so that the field holds it and Enter keeps it.
void showAmountAgain(Session& s) {
    if (!s.tc.lineEntered[7]) return;
    s.con.screen().colours(4, 9).at(4, 45).write(formatMask(s.tc.retirementDeduction, "#,###,###"));
}

const FormLine kLine7{.number = 7,
                      .row = 4,
                      .label = lineLabel(7),
                      .value = &TaxCase::retirementDeduction,
                      .beforeEntry = showAmountAgain,
                      .atEntry = dropSign,
                      .beforeShow = inRed,
                      .afterShow = backToWhite};

// After a worksheet the page is drawn again without being set up again.
const Target kRedraw{Screen::Page2, PageEntry::Redraw};

[[noreturn]] void line8AndWait(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    tc.adjustedGrossIncome = adjustedGrossIncome(tc.totalIncome, tc.retirementDeduction);
    sc.colours(15, 9, 9).at(5, 2).repeat('_', 78);
    sc.at(7, 3).write(std::string(lineLabel(8)));
    sc.at(8, 3).write(std::string(kFormLineTexts[8].secondRow));
    sc.colours(tc.agiShown ? 15 : 14, 9, 9)
        .at(8, 45)
        .write(formatMask(tc.adjustedGrossIncome, "#,###,###"));
    tc.agiShown = true;
    s.run.cursorShown = false;
    waitAtPageEnd(s);
}

[[noreturn]] void draw(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    drawFormHeader(s);
    sc.at(9, 1).repeat(204, 1).repeat(205, 78).repeat(185, 1);
    const char* notes[] = {
        "*Since 1987, a taxpayer who is not covered by another retirement plan can",
        "make an annual tax-deferred IRA contribution of up to $2000 - $2250 in a",
        "spousal IRA.",
        "Taxpayers who are participants in other retirement plans now have limits",
        "on the amount of their tax-deferred IRA contributions based on their income.",
        "IRA Contributions for 'other plan participants' are limited  for married",
        "couples whose annual adjusted gross income tops $40,000 - $25,000 for a ",
        "single filer.",
        "No deduction is allowed for 'other plan participants' whose annual adjusted",
        "gross income tops $50,000 for a married couple - $35,000 for a single filer.",
    };
    sc.setColours(14, 9, 9);
    for (int i = 0; i < 10; ++i) sc.at(10 + i, 3).write(notes[i]);
    sc.setForeground(13);
    sc.at(20, 3).write("*Tax Publication   590 -  Individual Retirement Arrangements (IRAs) for");
    sc.at(21, 3).write("more complete information on this subject. ");
    sc.setColours(15, 9);
    sc.colours(9, 7).at(3, 19).write(" A D J U S T E D   G R O S S   I N C O M E ");
    sc.setColours(15, 9, 9);
    workLine(s, kLine7, kRedraw);
    line8AndWait(s);
}

}  // namespace

void showAdjustedGrossIncomePage(Session& s, PageEntry entry, int line) {
    switch (entry) {
        case PageEntry::AskLine:
            if (line == kLine7.number) {
                askLine(s, kLine7, kRedraw);
                line8AndWait(s);
            }
            break;
        case PageEntry::End:
            waitAtPageEnd(s);
        case PageEntry::Redraw:
            s.con.screen().setColours(15, 9);  // the header clears to the page's background
            draw(s);
        case PageEntry::Top:
            break;
    }
    setUpFormPage(s, ScreenContext::Page2);
    draw(s);
}

}  // namespace quorvale
