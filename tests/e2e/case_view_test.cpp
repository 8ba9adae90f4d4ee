// `quorvale show` and `quorvale list`: the figures of page 4 for every case of a small case
// file, the printed estimate as Alt-P on page 4 prints it, and the password guard.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <charconv>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "calc/csv.h"
#include "calc/shown_text.h"
#include "cli/case_view_commands.h"
#include "cli/terminal_charset.h"
#include "console/cp437.h"
#include "console/number_forms.h"
#include "domain/case_file.h"
#include "domain/tax_case.h"
#include "e2e/binary_run.h"
#include "e2e/flow_scripts.h"
#include "screens/print/estimate.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

std::vector<TaxCase> table() {
    return {
        storedCaseWith("SINGLE STANDARD", 2, 1, {30000}),
        storedCaseWith("JOINT ITEMIZED", 1, 4,
                       {90000, 1200, -2500, -800, 700, 2000, 9000, 4000, 12000, 300, 500, 2500, 700,
                        6000, 300}),
        storedCaseWith("SEPARATE TOP BAND", 3, 1, {260000}),
        storedCaseWith("HEAD BAND 3", 4, 3, {120000, 0, 0, 0, 0, 1000}),
        storedCaseWith("NO TAXABLE INCOME", 2, 1, {4000}),
        storedCaseWith("FRACTIONS", 2, 2,
                       {33333.5f, 7.25f, 0.1f, -0.5f, 0, 0.75f, 5001, 1, 1, 1.9f, 1, 1, 1, 999, 1}),
        storedCaseWith("\x8E\x99\x9A NAMES", 3, 2, {61000.25f}),
    };
}

struct Ran {
    int status = -1;
    std::string out, err;
};

Ran run(const Command& command, const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out, err;
    CommandIo io{in, out, err};
    Ran r;
    r.status = runReported(command, args, io);
    r.out = out.str();
    r.err = err.str();
    return r;
}

class WithPassword {
public:
    explicit WithPassword(const char* word = "OPENSAFE") { ::setenv("QUORVALE_PASSWORD", word, 1); }
    ~WithPassword() { ::unsetenv("QUORVALE_PASSWORD"); }
};

// The printer's text as a terminal gets it: LF line ends, the code page in the locale's
// character set.
std::string onTerminal(const std::string& report) {
    std::string out;
    for (std::size_t from = 0; from < report.size();) {
        const std::size_t end = report.find("\r\n", from);
        out += shownCp437(report.substr(from, end - from), terminalCharset()) + "\n";
        from = end + 2;
    }
    return out;
}

float single(const std::string& text) {
    float x = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), x);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return x;
}

bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(CaseView, ShowAndListGiveWhatPage4HoldsForEachCase) {
    TempDir dir;
    const std::vector<TaxCase> cases = table();
    writeCaseFile(cases);
    Ran csv, json;
    {
        WithPassword password;
        csv = run(listEntry(), {"--format", "csv"});
        json = run(listEntry(), {"--format", "json"});
    }
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(json.status, 0) << json.err;
    const std::vector<std::vector<std::string>> rows = [&] {
        std::vector<std::vector<std::string>> out;
        std::istringstream in(csv.out);
        CsvReader reader(in);
        for (std::vector<std::string> r; reader.next(r);) out.push_back(r);
        return out;
    }();
    ASSERT_EQ(rows.size(), cases.size() + 1);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"caseNumber", "taxpayerName", "filingStatus",
                                        "adjustedGrossIncome", "taxableIncome", "taxLiability"}));
    const nlohmann::json listed = nlohmann::json::parse(json.out);
    ASSERT_EQ(listed.size(), cases.size());

    for (std::size_t k = 1; k <= cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        const std::string answers = cases[k - 1].jointReturn() ? "NNNN " : "NN ";
        const testing::Run r =
            runScript(kToNamePrompt + std::to_string(k) + "{Enter}{F1}" + answers + "{F1}{F1}{F1}");
        ASSERT_EQ(r.context(), 5000) << dump(r.screen());
        const TaxCase& page4 = r.session->tc;

        // list: the row's figures are page 4's, and its line 21 is the one the page shows.
        const std::vector<std::string>& row = rows[k];
        EXPECT_EQ(row[0], std::to_string(k));
        EXPECT_EQ(row[1], shownCp437(page4.taxpayerName, terminalCharset()));
        EXPECT_TRUE(same(single(row[3]), page4.adjustedGrossIncome)) << row[3];
        EXPECT_TRUE(same(single(row[4]), page4.taxableIncome)) << row[4];
        EXPECT_TRUE(same(single(row[5]), page4.taxLiability)) << row[5];
        EXPECT_TRUE(showsAt(r.screen(), 11, 45, formatMask(single(row[5]), "#,###,###")));
        EXPECT_EQ(listed[k - 1]["caseNumber"], k);
        EXPECT_EQ(listed[k - 1]["taxLiability"].get<float>(), page4.taxLiability);

        // show: the estimate Alt-P prints there, line for line.
        Ran shown;
        {
            WithPassword password;
            shown = run(showEntry(), {"--case", std::to_string(k)});
        }
        ASSERT_EQ(shown.status, 0) << shown.err;
        EXPECT_EQ(shown.out, onTerminal(buildEstimateReport(*r.session)));
        EXPECT_EQ(shown.out.find('\r'), std::string::npos);

        // show --format json: the case as export writes it.
        Ran asJson;
        {
            WithPassword password;
            asJson = run(showEntry(), {"--case", std::to_string(k), "--format", "json"});
        }
        ASSERT_EQ(asJson.status, 0) << asJson.err;
        const nlohmann::json doc = nlohmann::json::parse(asJson.out);
        ASSERT_EQ(doc["cases"].size(), 1u);
        EXPECT_EQ(doc["cases"][0]["caseNumber"], k);
        EXPECT_TRUE(same(single(doc["cases"][0]["taxableIncome"].dump()), page4.taxableIncome));
        EXPECT_EQ(doc["cases"][0]["standardDeductionUsed"].get<bool>(),
                  page4.standardDeductionUsed);
    }
}

TEST(CaseView, TheTextListIsAlignedAndNamesEveryColumn) {
    TempDir dir;
    writeCaseFile({storedCaseWith("JOHN DOE", 2, 1, {30000, 0, -8000}),
                   storedCaseWith("A", 1, 2, {1234567})});
    WithPassword password;
    const Ran r = run(listEntry(), {});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u);
    for (const char* word : {"case", "name", "filing status", "AGI", "taxable income", "tax"})
        EXPECT_NE(lines[0].find(word), std::string::npos) << word;
    // The line-3 loss counts 3,000: AGI 27,000, and the tax taxsim gives for the row.
    EXPECT_NE(lines[1].find("JOHN DOE"), std::string::npos);
    EXPECT_NE(lines[1].find("Single Filer"), std::string::npos);
    EXPECT_NE(lines[1].find("27,000"), std::string::npos);
    EXPECT_NE(lines[1].find("3,548"), std::string::npos);
    // Every row ends in the same column, as the heading does.
    EXPECT_EQ(lines[1].size(), lines[0].size());
    EXPECT_EQ(lines[2].size(), lines[0].size());
    EXPECT_EQ(lines[2].substr(0, 6), "     2");
}

TEST(CaseView, AWrongOrMissingPasswordPrintsNothing) {
    TempDir dir;
    writeCaseFile({storedCase("JOHN DOE", 2, 30000)});
    const std::vector<std::vector<std::string>> commands = {
        {"show", "--case", "1"},
        {"show", "--case", "1", "--format", "json"},
        {"list"},
        {"list", "--format", "csv"},
        {"list", "--format", "json"}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        for (const char* env : {"QUORVALE_PASSWORD=WRONG", ""}) {
            ProgramIo io;
            io.out = "out.txt";
            io.err = "err.txt";
            if (*env) {
                io.set = {env};
            } else {
                io.unset = {"QUORVALE_PASSWORD"};  // and standard input is no terminal
            }
            const Exit e = runProgram(args, io);
            EXPECT_EQ(e.status, 1) << env;
            EXPECT_EQ(readFile("out.txt"), "") << env;
            EXPECT_NE(readFile("err.txt").find(*env ? "wrong password" : "no password"),
                      std::string::npos)
                << readFile("err.txt");
        }
    }
    // The right word shows the case.
    ProgramIo io;
    io.out = "out.txt";
    io.set = {"QUORVALE_PASSWORD=OPENSAFE"};
    EXPECT_EQ(runProgram({"show", "--case", "1"}, io).status, 0);
    EXPECT_NE(readFile("out.txt").find("JOHN DOE"), std::string::npos);
}

// A name that holds ESC and BEL (an escape sequence that would clear the screen) and an é
// (byte 0x82 of the code page), through every tool that prints names.
TEST(CaseView, NoControlByteReachesTheTerminalAndLettersComeInTheLocalesCharacters) {
    TempDir dir;
    TaxCase tc = storedCaseWith("JOS\x82 \x1B[2J\x07X", 2, 1, {30000});
    writeCaseFile({tc});
    const std::vector<std::vector<std::string>> commands = {
        {"show", "--case", "1"},
        {"list"},
        {"list", "--format", "csv"},
        {"list", "--format", "json"},
        {"whatif", "--case", "1", "--line", "1", "--from", "0", "--to", "50000", "--step", "10000",
         "--chart", "--svg", "chart.svg"},
    };
    const struct {
        const char* locale;
        std::string letter;
    } locales[] = {{"LC_ALL=C.UTF-8", "JOS\xC3\xA9"}, {"LC_ALL=C", "JOSe"}};
    for (const auto& l : locales) {
        for (const std::vector<std::string>& args : commands) {
            SCOPED_TRACE(std::string(l.locale) + " " + args[0] + " " + args.back());
            ProgramIo io;
            io.out = "out.txt";
            io.err = "err.txt";
            io.set = {"QUORVALE_PASSWORD=OPENSAFE", l.locale};
            ASSERT_EQ(runProgram(args, io).status, 0) << readFile("err.txt");
            const std::string out = readFile("out.txt");
            for (std::size_t i = 0; i < out.size(); ++i)
                EXPECT_TRUE(out[i] == '\n' || static_cast<unsigned char>(out[i]) >= 32 ||
                            out.compare(i, 2, "\r\n") == 0)  // a CSV record's end
                    << int(out[i]);
            EXPECT_EQ(out.find('\x7F'), std::string::npos);
            if (args.back() == "json") {
                // JSON escapes: the name as export writes it, \u escapes where ASCII is all.
                EXPECT_NE(
                    out.find(std::string(l.locale) == "LC_ALL=C" ? "JOS\\u00e9" : "JOS\xC3\xA9"),
                    std::string::npos)
                    << out;
            } else {
                EXPECT_NE(out.find(l.letter + " ?[2J?X"), std::string::npos) << out;
            }
            // Outside UTF-8, plain ASCII throughout.
            if (std::string(l.locale) == "LC_ALL=C") {
                for (char c : out) EXPECT_LT(static_cast<unsigned char>(c), 128) << out;
            }
            // The terminal chart after the table: 80 columns at most.
            if (args[0] == "whatif") {
                const std::size_t chart = out.find("\n\n");
                ASSERT_NE(chart, std::string::npos);
                std::istringstream rows(out.substr(chart + 2));
                int n = 0;
                for (std::string row; std::getline(rows, row); ++n) {
                    std::size_t columns = 0;
                    for (char c : row) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                    EXPECT_LE(columns, 80u) << row;
                }
                EXPECT_GT(n, 20);
            }
            // Valid UTF-8 throughout: no byte of the code page as it is.
            for (std::size_t i = 0; i < out.size();) {
                char32_t cp = 0;
                const std::size_t length = cp437::decodeUtf8(out, i, cp);
                ASSERT_GT(length, 0u) << "at " << i;
                i += length;
            }
        }
        // The chart carries the name in UTF-8, whatever the locale, and no control character.
        const std::string svg = readFile("chart.svg");
        EXPECT_NE(svg.find("JOS\xC3\xA9 ?[2J?X"), std::string::npos);
        for (char c : svg) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32);
    }
}

// A message that quotes what was given (an argument, a field of an input file) shows its control
// characters as '?', whichever command writes it.
TEST(CaseView, MessagesQuoteInputWithoutItsControlCharacters) {
    TempDir dir;
    writeCaseFile({storedCase("JOHN DOE", 2, 30000)});
    writeFile("bad.csv", "taxpayerName,filingStatus,wa\x1B]0;owned\x07ges\r\nX,2,1\r\n");
    const std::vector<std::vector<std::string>> commands = {
        {"show", "--case", "1\x1B[2J\x07"},
        {"list", "--format", "\x1B[31m"},
        {"whatif", "--case", "1", "--line", "1", "--from", "0\x1B", "--to", "1", "--step", "1"},
        {"import", "bad.csv"},
        {"--sound", "\x1B[2J"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0]);
        ProgramIo io;
        io.err = "err.txt";
        io.set = {"QUORVALE_PASSWORD=OPENSAFE", "LC_ALL=C.UTF-8"};
        EXPECT_EQ(runProgram(args, io).status, 2);
        const std::string err = readFile("err.txt");
        EXPECT_FALSE(err.empty());
        for (char c : err) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << err;
    }
}

}  // namespace
}  // namespace quorvale::testing
