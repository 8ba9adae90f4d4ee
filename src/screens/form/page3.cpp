// Page 3: the itemized deductions, lines 9 to 17, and their total against the standard
// deduction, line 18.
#include <array>

#include "console/console.h"
#include "console/number_forms.h"
#include "domain/form_lines.h"
#include "domain/line_rules.h"
#include "domain/standard_deduction.h"
#include "screens/flow/frames.h"
#include "screens/flow/session.h"
#include "screens/form/form_page.h"
#include "screens/form/pages.h"

namespace quorvale {
namespace {

void yellow(ScreenBuffer& sc) { sc.setColours(14, 9, 9); }
void white(ScreenBuffer& sc) { sc.setColours(15, 9, 9); }

template <float TaxCase::*Field>
void notNegative(Session& s) {
    s.tc.*Field = notBelowZero(s.tc.*Field);
}

// Lines 9 and 16: typed at 100%, counted above a floor of line 8.
struct FlooredLine {
    int row;
    float TaxCase::*gross;
    float TaxCase::*deduction;
    double rate;
    const char* hint;
    const char* rule;
};

constexpr FlooredLine kMedical{4,
                               &TaxCase::medicalGross,
                               &TaxCase::medicalDeduction,
                               kMedicalFloorRate,
                               "Insert 100% of Expenses  ",
                               "Excess of 7.5% of Line 8"};
constexpr FlooredLine kMisc{11,
                            &TaxCase::miscGross,
                            &TaxCase::miscDeduction,
                            kMiscFloorRate,
                            "Insert 100% Msc Expenses",
                            "Excess of 2% of Line 8  "};

void recompute(Session& s, const FlooredLine& f) {
    s.tc.*f.deduction = aboveFloor(s.tc.*f.gross, s.tc.adjustedGrossIncome, f.rate);
}

template <const FlooredLine& F>
void hint(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    yellow(sc);
    sc.at(F.row, 55).write(F.hint);
    white(sc);
}

template <const FlooredLine& F>
void floorAtEntry(Session& s) {
    yellow(s.con.screen());
    recompute(s, F);
    s.con.screen().at(F.row, 55).write(F.rule);
}

template <const FlooredLine& F>
void floorAndMemo(Session& s) {
    recompute(s, F);
    s.con.screen().at(F.row, 24).write("(MEMO GROSS $" + plainNumber(s.tc.*F.gross) + ")");
}

template <const FlooredLine& F>
void ruleText(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    yellow(sc);
    sc.at(F.row, 55).write(F.rule);
    white(sc);  // so that the next line is white when it is only shown
}

void mortgageNotes(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    yellow(sc);
    sc.at(7, 40).write("*Generally unlimited for mortgages");
    sc.at(8, 3).write(
        "obtained before Oct. 14, 1987; thereafter, limited to interest on lesser of");
    sc.at(9, 3).write(
        "$1,100,000 or amount outstanding on debt used to acquire and improve a home");
    sc.at(10, 3).write("plus $100,000.");
    white(sc);
}

void personalInterestNotes(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.at(7, 40).repeat(' ', 39);
    for (int row = 8; row <= 10; ++row) sc.at(row, 3).repeat(' ', 77);
    yellow(sc);
    sc.at(8, 40).write("*Generally limited to 10% of total paid.");
    sc.at(9, 10).write("(Insert 100% of amount paid.  Will be deducted at 10%)");
    white(sc);
}

// Line 12's memo is written again at each entry and showing; a shorter one must not leave the
// end of the longer one before it.
void clearMemoOfLine12(ScreenBuffer& sc) { sc.colours(15, 9).at(7, 55).repeat(' ', 25); }

void tenthAtEntry(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    clearMemoOfLine12(sc);
    yellow(sc);
    sc.at(7, 55).writeLine("10% of Gross amt @ $" + s.entry.fieldText);
    s.tc.personalInterest = personalInterestTenth(s.tc.personalInterest);
}

void clearPersonalInterestNotes(Session& s) {
    s.con.screen().at(8, 40).repeat(' ', 40);
    s.con.screen().at(9, 3).repeat(' ', 77);
    notNegative<&TaxCase::personalInterest>(s);
}

void personalInterestMemoShown(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    s.tc.personalInterestMemo = personalInterestMemo(s.tc.personalInterest);
    clearMemoOfLine12(sc);
    yellow(sc);
    sc.at(7, 55).write("10% of Gross Amt $" +
                       plainNumber(static_cast<float>(s.tc.personalInterestMemo)));
    white(sc);
}

void investmentInterestNotes(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    yellow(sc);
    sc.at(9, 3).write("                                *Generally deductible only to the extent ");
    sc.at(10, 3).write("of investment income.  However, 10% of interest expense in excess of in- ");
    sc.at(11, 3).write("vestment income, up to $1000, is generally allowed in 1990.");
    white(sc);
}

void clearInvestmentInterestNotes(Session& s) {
    for (int row = 9; row <= 11; ++row) s.con.screen().at(row, 2).repeat(' ', 77);
}

template <int Number>
void leftWhileAsked(Session& s);

void casualtySign(Session& s) { s.tc.casualtyLosses = withoutSign(s.tc.casualtyLosses); }

const std::array<FormLine, 9> kLines = {{
    {.number = 9,
     .row = 4,
     .label = lineLabel(9),
     .value = &TaxCase::medicalGross,
     .beforeEntry = hint<kMedical>,
     .atEntry = floorAtEntry<kMedical>,
     .beforeShow = floorAndMemo<kMedical>,
     .shown = &TaxCase::medicalDeduction,
     .afterShow = ruleText<kMedical>,
     .abandoned = leftWhileAsked<9>},
    {.number = 10,
     .row = 5,
     .label = lineLabel(10),
     .value = &TaxCase::taxesPaid,
     .beforeShow = notNegative<&TaxCase::taxesPaid>,
     .afterShow = mortgageNotes,
     .abandoned = leftWhileAsked<10>},
    {.number = 11,
     .row = 6,
     .label = lineLabel(11),
     .value = &TaxCase::mortgageInterest,
     .beforeShow = notNegative<&TaxCase::mortgageInterest>,
     .afterShow = personalInterestNotes,
     .abandoned = leftWhileAsked<11>},
    {.number = 12,
     .row = 7,
     .label = lineLabel(12),
     .value = &TaxCase::personalInterest,
     .atEntry = tenthAtEntry,
     .beforeShow = clearPersonalInterestNotes,
     .afterShow = personalInterestMemoShown,
     .abandoned = leftWhileAsked<12>},
    {.number = 13,
     .row = 8,
     .label = lineLabel(13),
     .value = &TaxCase::investmentInterest,
     .beforeEntry = investmentInterestNotes,
     .beforeShow = notNegative<&TaxCase::investmentInterest>,
     .afterShow = clearInvestmentInterestNotes,
     .abandoned = leftWhileAsked<13>},
    {.number = 14,
     .row = 9,
     .label = lineLabel(14),
     .value = &TaxCase::charitableContributions,
     .beforeShow = notNegative<&TaxCase::charitableContributions>,
     .abandoned = leftWhileAsked<14>},
    // The sign goes at entry, so a worksheet total loses it too.
    {.number = 15,
     .row = 10,
     .label = lineLabel(15),
     .value = &TaxCase::casualtyLosses,
     .atEntry = casualtySign,
     .beforeShow = notNegative<&TaxCase::casualtyLosses>,
     .abandoned = leftWhileAsked<15>},
    {.number = 16,
     .row = 11,
     .label = lineLabel(16),
     .value = &TaxCase::miscGross,
     .beforeEntry = hint<kMisc>,
     .atEntry = floorAtEntry<kMisc>,
     .beforeShow = floorAndMemo<kMisc>,
     .shown = &TaxCase::miscDeduction,
     .afterShow = ruleText<kMisc>,
     .abandoned = leftWhileAsked<16>},
    {.number = 17,
     .row = 12,
     .label = lineLabel(17),
     .value = &TaxCase::movingExpenses,
     .beforeShow = notNegative<&TaxCase::movingExpenses>,
     .abandoned = leftWhileAsked<17>},
}};

const Target kTop{Screen::Page3, PageEntry::Top};

bool answered(const Session& s, const FormLine& line) {
    return s.tc.lineEntered[line.number] || s.tc.lineFromWorksheet[line.number];
}

// An answered line drawn again as its show step draws it, without the notes that a line shown
// puts up for the line after it.
void drawAnswered(Session& s, const FormLine& line) {
    ScreenBuffer& sc = s.con.screen();
    white(sc);
    sc.at(line.row, 3).write(line.label);
    FormLine plain = line;
    if (plain.afterShow == mortgageNotes || plain.afterShow == personalInterestNotes ||
        plain.afterShow == clearInvestmentInterestNotes)
        plain.afterShow = nullptr;
    showLine(s, plain);
}

// A line left while it is asked (for another page or a line change): the notes shown for it
// (lines 11 to 13) covered the lines below, and its label, written again, the first column of
// its amount. The rows below are blanked and the answered lines drawn again as they stood; a
// text typed in the field of a line not yet answered stays, to be read when it is asked again.
template <int Number>
void leftWhileAsked(Session& s) {
    constexpr std::size_t at = Number - 9;
    ScreenBuffer& sc = s.con.screen();
    for (std::size_t i = at + 1; i < kLines.size(); ++i)
        sc.colours(15, 9).at(kLines[i].row, 2).repeat(' ', 78);
    for (std::size_t i = at; i < kLines.size(); ++i)
        if (answered(s, kLines[i])) drawAnswered(s, kLines[i]);
    white(sc);
}

void askItemize(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.at(11, 18).repeat('_', 44);
    for (;;) {
        sc.colours(14, 9).at(10, 18).write("Do you wish to itemize deductions?  (Y or N)");
        s.run.cursorShown = false;
        const Key key = s.con.waitKey();
        discardTypeAhead(s);
        const int answer = key.extended ? 0 : key.code;
        if (answer == 'Y' || answer == 'y') {
            s.con.tone(250, 0.7);
            s.run.cursorShown = true;
            break;
        }
        if (answer == 'N' || answer == 'n') {
            for (int line = 9; line <= 17; ++line) s.tc.lineEntered[line] = true;
            break;
        }
        s.con.beep();
    }
    sc.at(10, 18).repeat(' ', 50);
    sc.at(11, 18).repeat(' ', 44);
}

[[noreturn]] void line18AndWait(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    tc.totalDeductions = itemizedTotal(tc);
    s.entry.fieldRow = 13;
    sc.colours(15, 9, 9).at(13, 2).repeat('_', 78);
    applyStandardDeduction(s);
    sc.colours(15, 9, 9).at(15, 3).write(std::string(lineLabel(18)));
    sc.colours(tc.totalDeductionsShown ? 15 : 14, 9, 9)
        .write(formatMask(tc.totalDeductions, "#,###,###"));
    tc.totalDeductionsShown = true;
    // The wait shows no field, the first time as every later time.
    s.run.cursorShown = false;
    sc.colours(15, 9, 9).at(16, 1).repeat(204, 1).repeat(205, 78).repeat(185, 1);
    const char* references[] = {
        "    Refer To      * -502   Medical and Dental Expenses",
        "     These        * -521   Moving Expenses",
        "  I N C O M E     * -526   Charitable Contributions",
        "     T A X        * -529   Miscellaneous Deductions",
        "  Publications    * -545   Interest Expense  -963 Home Mortgage Interest",
    };
    for (int i = 0; i < 5; ++i) sc.at(17 + i, 2).write(references[i]);
    waitAtPageEnd(s);
}

[[noreturn]] void workFrom(Session& s, std::size_t first) {
    for (std::size_t i = first; i < kLines.size(); ++i) workLine(s, kLines[i], kTop);
    line18AndWait(s);
}

[[noreturn]] void drawFromTop(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    setUpFormPage(s, ScreenContext::Page3);
    drawFormHeader(s);
    sc.colours(9, 7).at(3, 20).write(" I T E M I Z E D   D E D U C T I O N S ");
    sc.setColours(15, 9, 9);
    if (!s.tc.lineEntered[9]) {
        askItemize(s);
        sc.setColours(15, 9, 9);
    }
    workFrom(s, 0);
}

}  // namespace

// Line 18: keeps the larger of the itemized total and the standard deduction plus the increase,
// and says so on rows 14 and 15 (the page has fieldRow at 13).
void applyStandardDeduction(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    TaxCase& tc = s.tc;
    const DeductionChoice choice =
        chooseDeduction(tc.status(), tc.totalDeductions, tc.ageBlindIncrease);
    tc.standardDeductionUsed = choice.standardUsed;
    tc.totalDeductions = choice.total;
    const int messageRow = s.entry.fieldRow + 2;
    if (choice.standardUsed) {
        sc.colours(30, 0, 0).at(messageRow, 56).write("Standard ");
        sc.colours(14, 9, 9).write(" deduction used");
        if (tc.ageBlindIncrease > 0) {
            sc.colours(9, 15).at(messageRow - 1, 78).write("  ");
            sc.at(messageRow - 1, 2)
                .write(" Standard Deduction includes Additional Amount for Elderly or Blind of $" +
                       joinedNumber(tc.ageBlindIncrease));
        }
        return;
    }
    // A line change can bring the itemized total above the standard amount while the page still
    // shows the messages of its last drawing.
    sc.colours(15, 9, 9).at(messageRow, 56).repeat(' ', 24);
    sc.at(messageRow - 1, 2).repeat(' ', 78);
}

void showItemizedDeductionsPage(Session& s, PageEntry entry, int line) {
    enterLinePage(s, kLines, kTop, entry, line, drawFromTop, workFrom);
}

}  // namespace quorvale
