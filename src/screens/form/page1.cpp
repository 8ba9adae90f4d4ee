// Page 1: the five income lines and their total, line 6.
#include <array>

#include "console/console.h"
#include "console/number_forms.h"
#include "domain/form_lines.h"
#include "domain/line_rules.h"
#include "screens/flow/session.h"
#include "screens/form/form_page.h"
#include "screens/form/pages.h"

namespace quorvale {
namespace {

void noteLongTermGains(Session& s) {
    s.con.screen().colours(14, 9, 9).at(7, 40).write("*Long-term gains now fully taxable.");
    s.con.screen().setColours(15, 9, 9);
}

void notePassiveLosses(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.colours(14, 9, 9).at(9, 40).write("*Loss in line 4 generally limited to");
    sc.at(10, 3).write(
        "10% of amount by which passive losses exceed passive income for investments");
    sc.at(11, 3).write("before Oct 23, 1986; loss still disallowed for those since then.");
    sc.setColours(15, 9, 9);
}

// Line 3: a net capital loss counts up to the limit of the status. A loss the limit cut keeps
// the amount as typed in its memo for as long as the case is in memory, so that the count
// follows the status should it change, and a case from the file that holds a larger loss (or
// was stored under another status) counts as the engine counts it.
void capitalLossRule(Session& s) { applyCapitalLossRule(s.tc, s.tc.capitalGainLoss); }

void countCapitalLoss(Session& s) {
    TaxCase& tc = s.tc;
    applyCapitalLossRule(tc, capitalLossCut(tc) ? tc.capitalLossGross : tc.capitalGainLoss);
}

// Over the label, as line 4's memo: the loss as typed and the limit that cut it.
void showCapitalLossMemo(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    const TaxCase& tc = s.tc;
    if (!capitalLossCut(tc)) return;
    sc.setColours(15, 9);
    sc.at(6, 5).write("Loss Typed $ " + plainNumber(tc.capitalLossGross) + "Limit $" +
                      plainNumber(static_cast<float>(capitalLossLimit(tc.status()))));
}

void line3Notes(Session& s) {
    showCapitalLossMemo(s);
    notePassiveLosses(s);
}

void placeBesideLine4(Session& s) { s.con.screen().at(8, 55); }

void passiveLossRule(Session& s) { applyPassiveLossRule(s.tc, s.tc.passiveIncomeLoss); }

void showPassiveLossMemo(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    sc.setColours(15, 9);
    if (tc.passiveIncomeLoss < 0) {
        tc.passiveLossGross = passiveLossMemo(tc.passiveIncomeLoss);
        sc.at(8, 5).write("Loss Memo Gross Amt $ " + plainNumber(tc.passiveLossGross));
    }
    sc.at(8, 55).repeat(' ', 16);
}

const std::array<FormLine, 5> kLines = {{
    {.number = 1, .row = 4, .label = lineLabel(1), .value = &TaxCase::wages},
    {.number = 2,
     .row = 5,
     .label = lineLabel(2),
     .value = &TaxCase::interestDividends,
     .afterShow = noteLongTermGains},
    {.number = 3,
     .row = 6,
     .label = lineLabel(3),
     .value = &TaxCase::capitalGainLoss,
     .atEntry = capitalLossRule,
     .beforeShow = countCapitalLoss,
     .afterShow = line3Notes},
    // A loss carried back from a worksheet is cut to one tenth like a typed one.
    {.number = 4,
     .row = 8,
     .label = lineLabel(4),
     .value = &TaxCase::passiveIncomeLoss,
     .beforeEntry = placeBesideLine4,
     .atEntry = passiveLossRule,
     .afterShow = showPassiveLossMemo},
    {.number = 5, .row = 12, .label = lineLabel(5), .value = &TaxCase::otherIncome},
}};

const Target kTop{Screen::Page1, PageEntry::Top};

[[noreturn]] void totalAndWait(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    tc.totalIncome = totalIncome(tc);
    sc.at(13, 2).repeat(196, 78);
    s.entry.fieldRow = 15;
    sc.colours(15, 9, 9).at(15, 3).write(std::string(lineLabel(6)));
    s.run.cursorShown = false;
    sc.colours(tc.totalIncomeShown ? 15 : 14, 9, 9)
        .at(15, 45)
        .write(formatMask(tc.totalIncome, "#,###,###"));
    tc.totalIncomeShown = true;
    s.entry.fieldRow = 22;
    s.entry.fieldColumn = 3;
    waitAtPageEnd(s);
}

[[noreturn]] void workFrom(Session& s, std::size_t first) {
    for (std::size_t i = first; i < kLines.size(); ++i) workLine(s, kLines[i], kTop);
    totalAndWait(s);
}

[[noreturn]] void drawFromTop(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    setUpFormPage(s, ScreenContext::Page1);
    sc.setBorder(9);
    drawFormHeader(s);
    sc.setColours(15, 9);
    const char* references[] = {
        "    Refer To      * -525   Taxable And Non-Taxable Income",
        "     These        * -544   Sales And Other Dispositions Of Assets",
        "  I N C O M E     * -550   Investment Income And Expenses",
        "     T A X        * -564   Mutual Fund Distributions",
        "  Publications    * -575   Pension And Annuity Income",
    };
    for (int i = 0; i < 5; ++i) sc.at(17 + i, 3).write(references[i]);
    sc.at(16, 1).repeat(204, 1).repeat(205, 78).repeat(185, 1);
    sc.colours(9, 7).at(3, 27).write(" G R O S S   I N C O M E ");
    sc.setColours(15, 9, 9);
    workFrom(s, 0);
}

}  // namespace

void showGrossIncomePage(Session& s, PageEntry entry, int line) {
    enterLinePage(s, kLines, kTop, entry, line, drawFromTop, workFrom);
}

}  // namespace quorvale
