#include "cli/whatif_command.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "calc/number_field.h"
#include "calc/whatif.h"
#include "cli/password_source.h"
#include "cli/provenance.h"
#include "domain/case_file.h"
#include "domain/line_rules.h"
#include "domain/password_code.h"
#include "domain/rate_schedule.h"
#include "domain/tax_case.h"
#include "domain/tool_files.h"

namespace quorvale {
namespace {

struct Failure {
    int status;
    std::string what;
};

struct Arguments {
    int caseNo = 0;
    int line = 0;
    double from = 0, to = 0, step = 0;
    std::string file = kCaseFileName;
    std::optional<std::string> svgFile;
    bool help = false;
};

double numberArgument(const std::string& option, const std::string& text) {
    const std::optional<double> v = readNumberField(text);
    if (!v || trimmedField(text).empty())
        throw Failure{2, option + " needs a number, not \"" + text + "\""};
    if (!(std::fabs(*v) <= kLargestAmount))
        throw Failure{2, option + " " + text + " is beyond the largest amount, 1e9"};
    return *v;
}

int wholeArgument(const std::string& option, const std::string& text) {
    const double v = numberArgument(option, text);
    if (std::floor(v) != v) throw Failure{2, option + " needs a whole number, not " + text};
    return static_cast<int>(v);
}

Arguments parse(const std::vector<std::string>& args) {
    Arguments a;
    bool haveCase = false, haveLine = false, haveFrom = false, haveTo = false, haveStep = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& o = args[i];
        if (o == "--help") {
            a.help = true;
            return a;
        }
        const bool takesValue = o == "--case" || o == "--line" || o == "--from" || o == "--to" ||
                                o == "--step" || o == "--file" || o == "--svg";
        if (!takesValue) throw Failure{2, "unknown argument " + o};
        if (i + 1 == args.size()) throw Failure{2, o + " needs a value"};
        const std::string& v = args[++i];
        if (o == "--case") {
            a.caseNo = wholeArgument(o, v);
            haveCase = true;
        } else if (o == "--line") {
            a.line = wholeArgument(o, v);
            haveLine = true;
        } else if (o == "--from") {
            a.from = numberArgument(o, v);
            haveFrom = true;
        } else if (o == "--to") {
            a.to = numberArgument(o, v);
            haveTo = true;
        } else if (o == "--step") {
            a.step = numberArgument(o, v);
            haveStep = true;
        } else if (o == "--file") {
            a.file = v;
        } else {
            a.svgFile = v;
        }
    }
    if (!haveCase || !haveLine || !haveFrom || !haveTo || !haveStep)
        throw Failure{2, "--case, --line, --from, --to and --step are all needed"};
    if (a.caseNo < 1) throw Failure{2, "--case counts from 1"};
    if (!whatif::isSweepLine(a.line))
        throw Failure{2, "--line " + std::to_string(a.line) +
                             " is not a typed line (1 to 5, 7, 10 to 15, 17, or 19)"};
    if (!(a.step > 0)) throw Failure{2, "--step must be above 0"};
    if (a.from > a.to) throw Failure{2, "--from must not be above --to"};
    if (const std::optional<std::string> problem = whatif::sweepProblem(a.from, a.to, a.step))
        throw Failure{2, *problem};
    if (whatif::countsPersons(a.line) &&
        (std::floor(a.from) != a.from || std::floor(a.step) != a.step))
        throw Failure{2, "line 19 counts persons: --from and --step must be whole numbers"};
    return a;
}

// The schedule's name of a status 1 to 4 (the sweep has refused any other).
std::string statusName(int status) { return std::string(rateScheduleFor(status)->name); }

bool finite(const TaxReturn& r) {
    for (float v :
         {r.wages, r.interestDividends, r.capitalGainLoss, r.passiveIncomeLoss, r.otherIncome,
          r.retirementDeduction, r.medicalGross, r.taxesPaid, r.mortgageInterest,
          r.personalInterest, r.investmentInterest, r.charitableContributions, r.casualtyLosses,
          r.miscGross, r.movingExpenses, r.exemptionPersons})
        if (!std::isfinite(v)) return false;
    return true;
}

// The case file at `path` open under its shared lock, or the reason it cannot be.
CaseFile openForReading(const std::string& path) {
    CaseFile file = openCaseFile(FileLock::Shared, path, IfMissing::Report);
    if (file.missing()) throw Failure{1, "cannot open " + path + ": no such case file"};
    if (!file.readable()) throw Failure{1, file.problem()};
    return file;
}

int sweepCase(const Arguments& a, std::ostream& out) {
    // Nothing waits under the lock: the file is looked at, the password asked for and the chart
    // opened first; the two records are read under the shared lock, which goes before anything
    // is computed or written.
    if (openForReading(a.file).countRecords() < 1)
        throw Failure{1, a.file + " holds no password and no cases"};
    std::string problem;
    const std::optional<std::string> word = obtainPassword(a.file, problem);
    if (!word) throw Failure{1, problem};
    std::optional<OutputFile> chart;
    if (a.svgFile) {
        chart.emplace(*a.svgFile);
        if (!chart->ok()) throw Failure{1, "cannot write " + *a.svgFile + ": " + chart->reason()};
    }
    CaseRecord first, stored;
    long records = 0;
    {
        CaseFile file = openForReading(a.file);
        records = file.countRecords();
        if (records < 1) throw Failure{1, a.file + " holds no password and no cases"};
        if (!file.readRecords(1, 1, &first)) throw Failure{1, file.problem()};
        if (!passwordMatches(first, *word)) throw Failure{1, a.file + ": wrong password"};
        if (a.caseNo + 1 > records)
            throw Failure{2, "case " + std::to_string(a.caseNo) + " is not in " + a.file +
                                 " (it holds " +
                                 (records > 1 ? "cases 1 to " + std::to_string(records - 1)
                                              : std::string("no cases")) +
                                 ")"};
        if (!file.readRecords(a.caseNo + 1, 1, &stored)) throw Failure{1, file.problem()};
    }
    TaxCase tc;
    loadCase(tc, stored);
    const TaxReturn base = taxReturnOf(tc);
    if (base.filingStatus < 1 || !finite(base))
        throw Failure{1, "case " + std::to_string(a.caseNo) + " in " + a.file +
                             " is damaged: it holds no filing status or an amount that is no "
                             "number"};
    if (whatif::countsPersons(a.line)) {
        for (double persons :
             {a.from,
              a.from + a.step * static_cast<double>(whatif::sweepCount(a.from, a.to, a.step) - 1)})
            if (checkExemptionCount(static_cast<float>(base.filingStatus), persons) !=
                CountCheck::Accepted)
                throw Failure{2, "line 19 of a " + statusName(base.filingStatus) +
                                     " return takes " +
                                     (base.filingStatus == 1 ? "2 to 30" : "1 to 30") +
                                     " persons, not " + messageNumber(persons)};
    }

    const std::vector<whatif::Point> points = whatif::sweep(base, a.line, a.from, a.to, a.step);
    const std::string title = "Case " + std::to_string(a.caseNo) + " " + tc.taxpayerName + ", " +
                              statusName(base.filingStatus) + ": line " + std::to_string(a.line) +
                              " from " + messageNumber(a.from) + " to " + messageNumber(a.to) +
                              " by " + messageNumber(a.step);
    out << provenanceLine() << "\n# " << title << "\n" << whatif::table(points, a.line);
    if (!out.flush()) throw Failure{1, "the table cannot be written"};
    if (chart) {
        chart->stream() << whatif::svg(points, whatif::bandMarks(base, a.line, points), a.line,
                                       title);
        if (!chart->commit())
            throw Failure{1, "cannot write " + *a.svgFile + ": " + chart->reason()};
    }
    return 0;
}

}  // namespace

std::string whatifUsage() {
    return R"(Usage: quorvale whatif --case N --line L --from A --to B --step S
                      [--file PATH] [--svg FILE]

Takes stored case N of the case file (TAXCASES in the current folder, or PATH), varies its line
L from A to B inclusive by S and prints, for each value, the line's value, AGI, taxable income,
tax, the marginal rate (the change in tax when the line grows by 100 dollars, in percent) and
the average rate (tax in percent of AGI). L is a typed line: 1 to 5, 7, 10 to 15, 17, or 19
(the persons claimed; the marginal column then gives the change for one more person). A value
is taken as typed on its page: a loss on line 4 counts one tenth, line 12 its tenth, and lines
7 and 15 lose their sign.

  --svg FILE   also draw tax and marginal rate against the value as an SVG chart, with the
               band limits of the rate schedule marked
  --help       this text

The password of the case file comes from QUORVALE_PASSWORD or, when standard input is a
terminal, is asked for there. The age and blindness increase is not kept in the case file and
counts as 0.

Exit status: 0 done; 1 the case file cannot be read, the password is wrong or missing, the
case is damaged, or the chart cannot be written; 2 a bad argument.
)";
}

int runWhatif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        const Arguments a = parse(args);
        if (a.help) {
            out << whatifUsage();
            return 0;
        }
        return sweepCase(a, out);
    } catch (const Failure& f) {
        err << "quorvale whatif: " << f.what << "\n";
        if (f.status == 2) err << "Try 'quorvale whatif --help'.\n";
        return f.status;
    }
}

int whatifCommand(int argc, char** argv) {
    return runWhatif(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
}

}  // namespace quorvale
