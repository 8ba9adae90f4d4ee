#include "screens/print/estimate.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/dispatcher.h"
#include "console/key_script.h"
#include "console/number_forms.h"
#include "console/script_console.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "screens/store/store_fixtures.h"
#include "support/harness.h"
#include "support/printed_case.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::showsAt;

std::string sp(int n) { return std::string(n, ' '); }
std::string run(char ch, int n) { return std::string(n, ch); }

struct Fixture {
    ScriptConsole console;
    Session s{console};
    explicit Fixture(const std::string& keys = "") : console(parseKeyScript(keys)) {
        testing::fillCase(s, testing::singleFilerCase());
    }
    std::vector<std::string> lines() const { return splitLines(buildEstimateReport(s)); }

    // The report cut at its CR LF pairs; a line end of any other kind fails the test.
    static std::vector<std::string> splitLines(const std::string& report) {
        std::vector<std::string> out;
        std::size_t from = 0;
        while (from < report.size()) {
            const std::size_t crlf = report.find("\r\n", from);
            if (crlf == std::string::npos) {
                ADD_FAILURE() << "report does not end with CR LF";
                break;
            }
            out.push_back(report.substr(from, crlf - from));
            from = crlf + 2;
        }
        for (const std::string& line : out) {
            EXPECT_EQ(line.find_first_of("\r\n\f"), std::string::npos) << line;
        }
        return out;
    }
};

TEST(PrintedEstimate, ReportByteForByte) {
    const std::vector<std::string> expected = {
        sp(44) + "Date 03-15-1991  Time13:05:00",
        "",
        "*************************1990 ESTIMATED TAX LIABILITY**************************",
        "",
        sp(4) + "JANE Q PUBLIC 123-45-6789  <    Single Filer    >",
        sp(4) + run('_', 60),
        sp(4) + "GROSS INCOME",
        "",
        sp(4) + "1. Wages, Salary and Business Income_____$    45,000",
        sp(4) + "2. Interest and Dividend Income __________     1,234",
        sp(4) + "3. Net Capital Gain or (Loss)_____________    -2,500",
        sp(4) + "4. Net Passive Income or (Loss)___________      -150  (Memo Gross $-1500 )",
        sp(4) + "5. Other Income___________________________         0",
        sp(49) + run('-', 10),
        sp(4) + "6. Total Income  (ADD LINES 1-5)_________$    43,584",
        sp(4) + run('_', 43),
        sp(4) + "ADJUSTMENTS",
        "",
        sp(4) + "7. DEDUCT IRA, Keogh, 401(k), other_______$(  2,000)",
        sp(4) + run('-', 55),
        sp(4) + "8. ADJUSTED GROSS INCOME",
        sp(4) + "   (LINE 6 MINUS LINE 7)_________________$    41,584",
        sp(49) + run('=', 10),
        sp(4) + run('_', 55),
        sp(4) + "ITEMIZED DEDUCTIONS",
        sp(4) + " 9. Medical Expenses_____________________$     1,881 Excess of 7.5% Ln 8",
        sp(58) + "(MEMO Gross $ 5000 )",
        sp(4) + "10. Taxes Paid_____________________________    3,000",
        sp(4) + "11. Home Mortgage Interest_________________        0",
        sp(4) + "12. Credit-card/Other personal Interest____      120 10% Gross Amt $ 1200 ",
        sp(4) + "13. Investment Interest Expense____________        0",
        sp(4) + "14. Charitable Contributions_______________      250",
        sp(4) + "15. Casualty Losses________________________        0",
        sp(4) + "16. Miscellaneous Expenses_________________       68 Excess of 2% Of Ln 8",
        sp(58) + "(MEMO Gross $ 900 )",
        sp(4) + "17. Moving Expenses________________________        0",
        sp(49) + run('_', 10),
        "",
        sp(4) + "18. TOTAL DEDUCTIONS______________________$    4,050",
        sp(49) + "Standard Deduction used",
        sp(49) + "+ Ad'l Amt for Elderly/Blind",
        sp(4) + run('_', 55),
        "",
        sp(4) + "19. EXEMPTIONS    11 times $2,050 equals  $    22,550 Audit Flag?",
        sp(4) + run('_', 55),
        "",
        sp(4) + "20. Taxable Income_______________________$    14,984",
        sp(49) + run('=', 10),
        "",
        sp(4) + "21. ESTIMATED 1990 TOTAL TAX LIABILITY___$     2,248",
        "",
        run('=', 79),
        "LINE 20",
        "TAXABLE                                    THIS AMOUNT",
        "INCOME                                     INCLUDED IN ",
        "IS OVER    BUT NOT OVER                    TOTAL ON LINE 21.",
        "~~~~~~~    ~~~~~~~~~~~~  ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~",
        "$ 0" + sp(8) + "$19,450" + sp(7) + "            15% of amount over $ 0 ",
        run('~', 79),
        "          Previously Saved as Record # 0 ",
        "(a-Standard Deduction; Married Filing Jointly $5450, Single Filers $3250, ",
        "",
        "",
        "",
    };
    Fixture f;
    std::string bytes;
    for (const std::string& line : expected) bytes += line + "\r\n";
    EXPECT_EQ(buildEstimateReport(f.s), bytes);
    EXPECT_EQ(f.lines().size(), 64u);
}

// The index of the first line that starts with `label` after the indent of column 5.
std::size_t lineOf(const std::vector<std::string>& lines, const std::string& label) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].compare(0, 4 + label.size(), sp(4) + label) == 0) return i;
    ADD_FAILURE() << "no line " << label;
    return 0;
}

TEST(PrintedEstimate, WithoutStandardDeductionTheReportTakes62Lines) {
    Fixture f;
    f.s.tc.standardDeductionUsed = false;
    const std::vector<std::string> lines = f.lines();
    ASSERT_EQ(lines.size(), 62u);
    const std::size_t line18 = lineOf(lines, "18. TOTAL");
    EXPECT_EQ(lines[line18 + 1], sp(4) + run('_', 55));
    EXPECT_EQ(lines[57], "          Previously Saved as Record # 0 ");
    for (std::size_t i = 58; i < 62; ++i) EXPECT_EQ(lines[i], "");
}

TEST(PrintedEstimate, StandardDeductionWithoutIncreaseHasNoElderlyLine) {
    Fixture f;
    f.s.tc.ageBlindIncrease = 0;
    const std::vector<std::string> lines = f.lines();
    ASSERT_EQ(lines.size(), 63u);
    const std::size_t line18 = lineOf(lines, "18. TOTAL");
    EXPECT_EQ(lines[line18 + 1], sp(49) + "Standard Deduction used");
    EXPECT_EQ(lines[line18 + 2], sp(4) + run('_', 55));
    EXPECT_EQ(lines[59].substr(0, 3), "(a-");
}

TEST(PrintedEstimate, NoPassiveLossNoMemo) {
    Fixture f;
    f.s.tc.passiveIncomeLoss = 300;
    f.s.tc.passiveLossGross = -1500;  // left over from an earlier loss: not printed
    const std::vector<std::string> lines = f.lines();
    const std::size_t line4 = lineOf(lines, "4. Net Passive");
    EXPECT_EQ(lines[line4], sp(4) + "4. Net Passive Income or (Loss)___________       300");
    EXPECT_EQ(lines[line4 + 1].substr(4, 15), "5. Other Income");
}

TEST(PrintedEstimate, AuditFlagOnlyAboveTenPersons) {
    Fixture f;
    f.s.tc.exemptionPersons = 10;
    f.s.tc.exemptionAmount = 20500;
    const std::vector<std::string> lines = f.lines();
    EXPECT_EQ(lines[lineOf(lines, "19. EXEMPTIONS")],
              sp(4) + "19. EXEMPTIONS    10 times $2,050 equals  $    20,500");
}

TEST(PrintedEstimate, CaseNumberOfASavedCase) {
    Fixture f;
    f.s.run.caseNumber = 12;
    EXPECT_EQ(f.lines()[59], "          Previously Saved as Record # 12 ");
}

TEST(PrintedEstimate, TooLongForTheMaskIsPrintedWhole) {
    Fixture f;
    f.s.tc.taxesPaid = 12345678;
    const std::vector<std::string> lines = f.lines();
    EXPECT_EQ(lines[lineOf(lines, "10. Taxes Paid")],
              sp(4) + "10. Taxes Paid_____________________________%12,345,678");
}

TEST(PrintedEstimate, MaskedAmountsEndAtColumn56) {
    Fixture f;
    TaxCase& tc = f.s.tc;
    tc.exemptionPersons = 3;
    struct Amount {
        const char* label;
        float value;
        const char* mask;
    };
    const Amount amounts[] = {
        {"1. Wages", tc.wages, "##,###,###"},
        {"2. Interest", tc.interestDividends, "##,###,###"},
        {"3. Net Capital", tc.capitalGainLoss, "##,###,###"},
        {"4. Net Passive", tc.passiveIncomeLoss, "##,###,###"},
        {"5. Other", tc.otherIncome, "##,###,###"},
        {"6. Total", tc.totalIncome, "##,###,###"},
        {"   (LINE 6", tc.adjustedGrossIncome, "##,###,###"},
        {" 9. Medical", tc.medicalDeduction, "##,###,###"},
        {"10. Taxes", tc.taxesPaid, "#,###,###"},
        {"11. Home", tc.mortgageInterest, "#,###,###"},
        {"12. Credit", tc.personalInterest, "#,###,###"},
        {"13. Investment", tc.investmentInterest, "#,###,###"},
        {"14. Charitable", tc.charitableContributions, "#,###,###"},
        {"15. Casualty", tc.casualtyLosses, "#,###,###"},
        {"16. Misc", tc.miscDeduction, "#,###,###"},
        {"17. Moving", tc.movingExpenses, "#,###,###"},
        {"18. TOTAL", tc.totalDeductions, "#,###,###"},
        {"19. EXEMPTIONS", tc.exemptionAmount, "#,###,###"},
        {"20. Taxable", tc.taxableIncome, "#,###,###"},
        {"21. ESTIMATED", tc.taxLiability, "#,###,###"},
    };
    const std::vector<std::string> lines = f.lines();
    for (const Amount& a : amounts) {
        const std::string shown = formatMask(a.value, a.mask);
        const std::string& line = lines[lineOf(lines, a.label)];
        ASSERT_GE(line.size(), 56u) << a.label;
        EXPECT_EQ(line.substr(56 - shown.size(), shown.size()), shown) << a.label;
    }
    // Line 7 puts its smaller mask between "$(" and ")".
    EXPECT_EQ(lines[lineOf(lines, "7. DEDUCT")].substr(46, 10), "$(  2,000)");
}

TEST(PrintedEstimate, ALineNeverRunsPastColumn80) {
    Fixture f;
    f.s.tc.medicalGross = 9999999;
    const std::vector<std::string> lines = f.lines();
    const std::size_t memo = lineOf(lines, " 9. Medical") + 1;
    EXPECT_EQ(lines[memo], sp(58) + "(MEMO Gross $ 9999999 ");
    EXPECT_EQ(lines[memo + 1], ")");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u);
}

// A name or stamp from a damaged TAXCASES may hold any byte. Its control characters used to go
// to the printer as they were: a line end broke the report's lines and a form feed ejected a
// sheet. They print as "?" now; the PC's characters from 128 up still go as they are.
TEST(PrintedEstimate, RegressionControlCodesOfADamagedNameReachedThePrinter) {
    Fixture f;
    f.s.tc.caseHeading = std::string("JO\r\nE\x0c\x1b[0\x00\x7f\xe9 123-45-6789 ", 25);
    f.s.tc.stampTime = "\x07 1:05 PM";
    const std::vector<std::string> lines = f.lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], sp(44) + "Date 03-15-1991  Time? 1:05 PM");
    EXPECT_EQ(lines[4], sp(4) + "JO??E??[0??\xe9 123-45-6789  <    Single Filer    >");
    EXPECT_EQ(lines.size(), f.lines().size());
}

// printEstimate itself, on a console with a key script and a printer destination.
struct Printing : Fixture {
    testing::TempDir dir;
    explicit Printing(const std::string& keys, const std::string& printer) : Fixture(keys) {
        console.setPrinter(PrinterDestination::parse(printer));
    }
};

TEST(PrintedEstimate, PromptThenTheReportGoesToThePrinter) {
    Printing p("x", "report.txt");
    printEstimate(p.s);
    const ScreenBuffer& sc = p.console.screen();
    EXPECT_TRUE(showsAt(sc, 5, 22, "When printer is ready hit any <Key>."));
    EXPECT_TRUE(testing::coloursAt(sc, 5, 22, 36, 9, 15));
    EXPECT_EQ(testing::readFile(p.dir.path() / "report.txt"), buildEstimateReport(p.s));
    EXPECT_EQ(p.console.keysRead(), 1);
}

TEST(PrintedEstimate, KeysTypedWhileWaitingAreNotPassedOn) {
    Printing p("{Burst}{Esc}12{F1}{/Burst}y", "report.txt");
    printEstimate(p.s);
    EXPECT_EQ(p.console.keysRead(), 4);
    EXPECT_EQ(p.console.waitKey(), Key::character('y'));
    EXPECT_FALSE(testing::readFile(p.dir.path() / "report.txt").empty());
}

TEST(PrintedEstimate, APipedCommandReceivesTheReport) {
    Printing p("x", "|cat > piped.txt");
    printEstimate(p.s);
    EXPECT_EQ(testing::readFile(p.dir.path() / "piped.txt"), buildEstimateReport(p.s));
}

struct FailureCase {
    const char* printer;
    const char* problem;  // the start of what the screen says
};

TEST(PrintedEstimate, AFailingPrinterIsReportedAndTheCaseKept) {
    const FailureCase cases[] = {
        {"|exit 3", "The printer command failed (status 3)"},
        {"|quorvale-no-such-printer-command", "The printer command was not found"},
        {"missing-folder/estimate.txt", "Cannot open missing-folder/estimate.txt"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.printer);
        Printing p("x{Burst}yz{/Burst}w", c.printer);
        printEstimate(p.s);
        const ScreenBuffer& sc = p.console.screen();
        EXPECT_TRUE(showsAt(sc, 7, 22, " The estimate was NOT printed. ")) << testing::dump(sc);
        EXPECT_TRUE(showsAt(sc, 9, 3, c.problem)) << testing::dump(sc);
        EXPECT_TRUE(showsAt(sc, 11, 22, "Hit any <Key> to return to Page 4."));
        // One key started the printing, one left the notice; the keys after it were dropped.
        EXPECT_EQ(p.console.keysRead(), 3);
        EXPECT_EQ(p.console.waitKey(), Key::character('w'));
        EXPECT_EQ(p.s.tc.taxLiability, 2247.6f);
    }
}

// The standard output and error of this process go to files while the object lives.
class CapturedOutput {
public:
    CapturedOutput() {
        std::fflush(nullptr);
        for (int fd : {1, 2}) {
            saved_[fd - 1] = ::dup(fd);
            const int to =
                ::open(fd == 1 ? "stdout.txt" : "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(to, fd);
            ::close(to);
        }
    }
    ~CapturedOutput() {
        std::fflush(nullptr);
        for (int fd : {1, 2}) {
            ::dup2(saved_[fd - 1], fd);
            ::close(saved_[fd - 1]);
        }
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

private:
    int saved_[2] = {-1, -1};
};

// A printer command that failed said why only on the terminal, behind the screen, where it was
// left after the program ended ("lp: Error - No default destination."): the screen shows the
// first line of it, with the way to print to a file instead.
TEST(PrintedEstimate, RegressionAFailingPrinterCommandSaidWhyOnTheTerminalNotOnTheScreen) {
    Printing p("xy",
               "|echo 'lp: Error - No default destination.' >&2; echo second line >&2; exit 1");
    {
        CapturedOutput captured;
        printEstimate(p.s);
    }
    const ScreenBuffer& sc = p.console.screen();
    EXPECT_TRUE(showsAt(sc, 9, 3, "The printer command failed (status 1)")) << testing::dump(sc);
    EXPECT_TRUE(showsAt(sc, 10, 3, "lp: Error - No default destination." + std::string(10, ' ')))
        << testing::dump(sc);
    EXPECT_TRUE(showsAt(sc, 11, 22, "Hit any <Key> to return to Page 4."));
    EXPECT_TRUE(
        showsAt(sc, 13, 3, "To print the estimate to a file, start Quorvale with --printer FILE."));
    EXPECT_EQ(testing::readFile(p.dir.path() / "stderr.txt"), "");

    // A command that says nothing shows no line of its own; a file names no command to mend.
    Printing silent("xy", "|exit 3");
    printEstimate(silent.s);
    EXPECT_EQ(testing::textAt(silent.console.screen(), 10, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(showsAt(silent.console.screen(), 13, 3, "To print the estimate to a file"));
    Printing file("xy", "missing-folder/estimate.txt");
    printEstimate(file.s);
    EXPECT_EQ(testing::textAt(file.console.screen(), 13, 1, 80), std::string(80, ' '));
}

// A printer file that filled up part-way through a report used to keep the part written: the
// next report was appended after half a sheet.
TEST(PrintedEstimate, RegressionAPrinterFileThatFilledUpKeptHalfAReport) {
    Printing p("xy", "report.txt");
    testing::writeFile(p.dir.path() / "report.txt", "an earlier report\r\n");
    {
        testing::FileSizeLimit limit(1000);
        printEstimate(p.s);
    }
    EXPECT_TRUE(showsAt(p.console.screen(), 9, 3, "Cannot write report.txt: File too large"))
        << testing::dump(p.console.screen());
    EXPECT_EQ(testing::readFile(p.dir.path() / "report.txt"), "an earlier report\r\n");
}

// A printer command killed by a signal used to be reported with the raw wait status, which read
// like an exit status.
TEST(PrintedEstimate, RegressionAPrinterCommandStoppedByASignalReadAsAnExitStatus) {
    Printing p("xy", "|kill -9 $$");
    printEstimate(p.s);
    EXPECT_TRUE(showsAt(p.console.screen(), 9, 3, "The printer command was stopped by signal 9"))
        << testing::dump(p.console.screen());
}

TEST(PrintedEstimate, TheFailureNoticeWaitsForAKey) {
    Printing p("x", "|exit 1");
    EXPECT_THROW(printEstimate(p.s), ScriptExhausted);
}

TEST(PrintedEstimate, AltPOnPage4PrintsThenPage4IsDrawnAgain) {
    Printing p("xy", "|exit 2");
    p.s.run.screenContext = ScreenContext::Page4;
    p.s.run.endingKey = std::string(1, static_cast<char>(keys::kAltP));
    try {
        dispatchKey(p.s);
        ADD_FAILURE() << "the dispatcher returned";
    } catch (const Transition& t) {
        EXPECT_EQ(t.target.screen, Screen::Page4);
        EXPECT_EQ(t.target.entry, PageEntry::Top);
    }
    EXPECT_EQ(p.console.keysRead(), 2);
}

}  // namespace
}  // namespace quorvale
