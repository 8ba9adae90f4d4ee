#include "screens/print/estimate.h"

#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/number_forms.h"
#include "domain/form_lines.h"
#include "screens/flow/frames.h"
#include "screens/flow/law_texts.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

// Builds the printer's text with a print position, as a line printer of 80 columns takes it:
// a character that would go past column 80 starts a new line first.
class ReportWriter {
public:
    static constexpr int kWidth = 80;

    // To column n; a position already beyond it ends the line first.
    ReportWriter& tab(int n) {
        if (column_ > n) end();
        while (column_ < n) put(' ');
        return *this;
    }
    ReportWriter& skip(int n) {
        for (int i = 0; i < n; ++i) put(' ');
        return *this;
    }
    // A control character would be a command to the printer (a form feed, a line end, an escape
    // sequence): one that a damaged file put into a name or a stamp prints as "?".
    ReportWriter& text(std::string_view t) {
        for (char ch : t) {
            const auto code = static_cast<unsigned char>(ch);
            put(code < 32 || code == 127 ? '?' : ch);
        }
        return *this;
    }
    ReportWriter& repeat(char ch, int n) { return text(std::string(n, ch)); }
    ReportWriter& mask(float value, std::string_view m) { return text(formatMask(value, m)); }
    ReportWriter& plain(float value) { return text(plainNumber(value)); }
    ReportWriter& end() {
        out_ += "\r\n";
        column_ = 1;
        return *this;
    }
    // A line of its own: the text, then the line end.
    ReportWriter& line(std::string_view t = {}) { return text(t).end(); }

    std::string take() { return std::move(out_); }

private:
    void put(char ch) {
        if (column_ > kWidth) end();
        out_ += ch;
        ++column_;
    }

    std::string out_;
    int column_ = 1;
};

constexpr std::string_view kTen = "##,###,###";
constexpr std::string_view kNine = "#,###,###";
constexpr std::string_view kSeven = "###,###";

}  // namespace

std::string buildEstimateReport(const Session& s) {
    return buildEstimateReport(s.tc, s.bracket, s.run.caseNumber);
}

std::string buildEstimateReport(const TaxCase& tc, const BracketResult& bracket, int caseNumber) {
    ReportWriter w;
    w.tab(45).text("Date ").text(tc.stampDate).text("  Time").text(tc.stampTime).end();
    w.line();
    w.line("*************************1990 ESTIMATED TAX LIABILITY**************************");
    w.line();
    w.tab(5).text(tc.caseHeading).text(" ").text(tc.filingStatusLabel).end();
    w.tab(5).repeat('_', 60).end();
    w.tab(5).text("GROSS INCOME").end();
    w.line();
    w.tab(5).text(printedLineLabel(1)).mask(tc.wages, kTen).end();
    w.tab(5).text(printedLineLabel(2)).mask(tc.interestDividends, kTen).end();
    w.tab(5).text(printedLineLabel(3)).mask(tc.capitalGainLoss, kTen).end();
    w.tab(5).text(printedLineLabel(4)).mask(tc.passiveIncomeLoss, kTen);
    if (tc.passiveIncomeLoss < 0)
        w.tab(59).text("(Memo Gross $").plain(tc.passiveLossGross).text(")");
    w.end();
    w.tab(5).text(printedLineLabel(5)).mask(tc.otherIncome, kTen).end();
    w.tab(50).repeat('-', 10).end();
    w.tab(5).text(printedLineLabel(6)).mask(tc.totalIncome, kTen).end();
    w.tab(5).repeat('_', 43).end();
    w.tab(5).text("ADJUSTMENTS").end();
    w.line();
    w.tab(5).text(printedLineLabel(7)).mask(tc.retirementDeduction, kSeven).text(")").end();
    w.tab(5).repeat('-', 55).end();
    w.tab(5).text(printedLineLabel(8)).end();
    w.tab(5).text(kFormLineTexts[8].secondRow).mask(tc.adjustedGrossIncome, kTen).end();
    w.tab(50).repeat('=', 10).end();
    w.tab(5).repeat('_', 55).end();
    w.tab(5).text("ITEMIZED DEDUCTIONS").end();
    w.tab(5)
        .text(printedLineLabel(9))
        .mask(tc.medicalDeduction, kTen)
        .text(" Excess of 7.5% Ln 8")
        .end();
    w.tab(59).text("(MEMO Gross $").plain(tc.medicalGross).text(")").end();
    w.tab(5).text(printedLineLabel(10)).mask(tc.taxesPaid, kNine).end();
    w.tab(5).text(printedLineLabel(11)).mask(tc.mortgageInterest, kNine).end();
    w.tab(5)
        .text(printedLineLabel(12))
        .mask(tc.personalInterest, kNine)
        .text(" 10% Gross Amt $")
        .plain(toSingle(static_cast<double>(tc.personalInterest) * 10))
        .end();
    w.tab(5).text(printedLineLabel(13)).mask(tc.investmentInterest, kNine).end();
    w.tab(5).text(printedLineLabel(14)).mask(tc.charitableContributions, kNine).end();
    w.tab(5).text(printedLineLabel(15)).mask(tc.casualtyLosses, kNine).end();
    w.tab(5)
        .text(printedLineLabel(16))
        .mask(tc.miscDeduction, kNine)
        .text(" Excess of 2% Of Ln 8")
        .end();
    w.tab(59).text("(MEMO Gross $").plain(tc.miscGross).text(")").end();
    w.tab(5).text(printedLineLabel(17)).mask(tc.movingExpenses, kNine).end();
    w.tab(50).repeat('_', 10).end();
    w.line();
    w.tab(5).text(printedLineLabel(18)).mask(tc.totalDeductions, kNine).end();
    if (tc.standardDeductionUsed) {
        w.tab(50).text("Standard ").text("Deduction used").end();
        if (tc.ageBlindIncrease > 0) w.tab(50).text("+ Ad'l Amt for Elderly/Blind").end();
    }
    w.tab(5).repeat('_', 55).end();
    w.line();
    w.tab(5)
        .text(printedLineLabel(19))
        .skip(2)
        .plain(tc.exemptionPersons)
        .text("times " + exemptionEachText() + " equals ")
        .text(" $ ")
        .mask(tc.exemptionAmount, kNine);
    if (tc.exemptionPersons > 10) w.text(" Audit Flag?");
    w.end();
    w.tab(5).repeat('_', 55).end();
    w.line();
    w.tab(5).text(printedLineLabel(20)).mask(tc.taxableIncome, kNine).end();
    w.tab(50).repeat('=', 10).end();
    w.line();
    w.tab(5).text(printedLineLabel(21)).mask(tc.taxLiability, kNine).end();
    w.line();
    w.repeat('=', 79).end();
    w.line("LINE 20");
    w.line("TAXABLE                                    THIS AMOUNT");
    w.line("INCOME                                     INCLUDED IN ");
    w.line("IS OVER    BUT NOT OVER                    TOTAL ON LINE 21.");
    w.line("~~~~~~~    ~~~~~~~~~~~~  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    w.text(bracket.beginsText).tab(12).text(bracket.endsText);
    w.tab(26).text(bracket.description).end();
    w.repeat('~', 79).end();
    w.text("          Previously Saved as Record #").plain(static_cast<float>(caseNumber)).end();
    int closingLines = 4;
    if (tc.standardDeductionUsed) {
        w.text("(a-").text(standardDeductionNoteText()).end();
        closingLines = 3;
    }
    for (int i = 0; i < closingLines; ++i) w.line();
    return w.take();
}

namespace {

// The printer refused the report: the case stays in memory and the user is told why.
void reportPrintProblem(Session& s, const PrintOutcome& outcome) {
    ScreenBuffer& sc = s.con.screen();
    sc.colours(15, 4).at(7, 22).write(" The estimate was NOT printed. ");
    sc.colours(14, 9).at(9, 3).write(outcome.problem.substr(0, 76));
    // The command's own words (for lp without a default destination, "lp: Error - No default
    // destination."), and the way round it.
    if (!outcome.message.empty()) sc.at(10, 3).write(outcome.message.substr(0, 76));
    if (outcome.fromCommand)
        sc.colours(15, 9).at(13, 3).write(
            "To print the estimate to a file, start Quorvale with "
            "--printer FILE.");
    sc.colours(9, 15).at(11, 22).writeLine("Hit any <Key> to return to Page 4.");
    s.con.waitKey();
    discardTypeAhead(s);
}

}  // namespace

void printEstimate(Session& s) {
    ScreenBuffer& sc = s.con.screen();
    sc.clear();
    sc.colours(9, 15).at(5, 22).writeLine("When printer is ready hit any <Key>.");
    s.con.waitKey();
    discardTypeAhead(s);
    const PrintOutcome outcome = s.con.print(buildEstimateReport(s));
    if (!outcome.ok) {
        reportPrintProblem(s, outcome);
    } else if (s.con.printer().kind == PrinterDestination::Kind::File) {
        s.run.page4Note = addedToFileNote(s.con.printer().target);
    }
}

std::string addedToFileNote(std::string_view path) {
    constexpr std::string_view kAdded = "Estimate added to ";
    constexpr std::size_t kRoom = kPage4NoteWidth - kAdded.size();
    constexpr std::string_view kCut = "...";
    // The path's characters as the screen shows them: a character the code page lacks, a
    // control character or a byte that is no UTF-8 shows as "?".
    std::string shown;
    for (std::size_t i = 0; i < path.size();) {
        char32_t cp = 0;
        const std::size_t length = cp437::decodeUtf8(path, i, cp);
        const auto byte = length > 0 ? cp437::fromUnicode(cp) : std::nullopt;
        shown.push_back(byte && *byte >= 32 && *byte != 127 ? static_cast<char>(*byte) : '?');
        i += length > 0 ? length : 1;
    }
    if (shown.size() > kRoom) {
        // The end of the path says most: it is kept, from a folder's start where one falls
        // within it.
        std::string tail = shown.substr(shown.size() - (kRoom - kCut.size()));
        const auto slash = tail.find('/');
        if (slash != std::string::npos && slash + 1 < tail.size()) tail.erase(0, slash);
        shown = std::string(kCut) + tail;
    }
    return std::string(kAdded) + shown;
}

}  // namespace quorvale
