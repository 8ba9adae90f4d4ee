#include "cli/whatif_command.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "calc/number_field.h"
#include "calc/whatif.h"
#include "cli/command_line.h"
#include "cli/password_source.h"
#include "cli/provenance.h"
#include "cli/reform_option.h"
#include "cli/terminal_charset.h"
#include "domain/case_file.h"
#include "domain/line_rules.h"
#include "domain/password_code.h"
#include "domain/rate_schedule.h"
#include "domain/tax_case.h"
#include "domain/tool_files.h"

namespace quorvale {
namespace {

// The options as typed; the numbers are read once all are in.
struct WhatifArgs {
    std::optional<std::string> caseNo, line, from, to, step;
    std::string file = kCaseFileName;
    std::optional<std::string> svgFile;
    bool chart = false;
    std::optional<std::string> reform;
};

// The sweep asked for.
struct Arguments {
    int caseNo = 0;
    int line = 0;
    double from = 0, to = 0, step = 0;
    std::string file = kCaseFileName;
    std::optional<std::string> svgFile;
    bool chart = false;
    std::optional<std::string> reform;
};

int wholeArgument(const std::string& option, const std::string& text) {
    const double v = numberValue(option, text);
    if (std::floor(v) != v) throw usageError(option + " needs a whole number, not " + text);
    return static_cast<int>(v);
}

// The typed lines a sweep may vary, in order, as the calculator tells them.
std::vector<int> typedLines() {
    std::vector<int> lines;
    for (int line = 1; line <= 99; ++line)
        if (whatif::isSweepLine(line)) lines.push_back(line);
    return lines;
}

// "1 to 5, 7, 9 to 17, or 19": the typed lines, as the messages and the help name them.
std::string typedLinesText() {
    std::vector<std::string> parts;
    const std::vector<int> lines = typedLines();
    for (std::size_t i = 0; i < lines.size();) {
        std::size_t j = i;
        while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
        if (j - i >= 2) {
            parts.push_back(std::to_string(lines[i]) + " to " + std::to_string(lines[j]));
        } else {
            for (std::size_t k = i; k <= j; ++k) parts.push_back(std::to_string(lines[k]));
        }
        i = j + 1;
    }
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? ", or " : ", ") + parts[i];
    return text;
}

Arguments parse(const WhatifArgs& given) {
    Arguments a;
    a.file = given.file;
    a.svgFile = given.svgFile;
    a.chart = given.chart;
    a.reform = given.reform;
    if (given.caseNo) a.caseNo = wholeArgument("--case", *given.caseNo);
    if (given.line) a.line = wholeArgument("--line", *given.line);
    if (given.from) a.from = numberValue("--from", *given.from);
    if (given.to) a.to = numberValue("--to", *given.to);
    if (given.step) a.step = numberValue("--step", *given.step);
    if (!given.caseNo || !given.line || !given.from || !given.to || !given.step)
        throw usageError("--case, --line, --from, --to and --step are all needed");
    if (a.caseNo < 1) throw usageError("--case counts from 1");
    if (!whatif::isSweepLine(a.line))
        throw usageError("--line " + std::to_string(a.line) + " is not a typed line (" +
                         typedLinesText() + ")");
    if (!(a.step > 0)) throw usageError("--step must be above 0");
    if (a.from > a.to) throw usageError("--from must not be above --to");
    if (const std::optional<std::string> problem = whatif::sweepProblem(a.from, a.to, a.step))
        throw usageError(*problem);
    if (whatif::countsPersons(a.line) &&
        (std::floor(a.from) != a.from || std::floor(a.step) != a.step))
        throw usageError("line 19 counts persons: --from and --step must be whole numbers");
    return a;
}

// The schedule's name of a status 1 to 4 (the sweep has refused any other).
std::string statusName(FilingStatus status) { return std::string(rateScheduleFor(status)->name); }

bool finite(const TaxReturn& r) {
    for (const FormLineField& f : kFormLineFields)
        if (f.typed() && !std::isfinite(r.*f.inReturn)) return false;
    return true;
}

// The case file at `path` open under its shared lock, or the reason it cannot be.
CaseFile openForReading(const std::string& path) {
    CaseFile file = openCaseFile(FileLock::Shared, path, IfMissing::Report);
    if (file.missing()) throw runFailure(cannotOpen(path, systemReason(ENOENT)));
    if (!file.readable()) throw runFailure(file.problem());
    return file;
}

int sweepCase(const Arguments& a, std::ostream& out) {
    // Nothing waits under the lock: the file is looked at, the password asked for and the chart
    // opened first; the two records are read under the shared lock, which goes before anything
    // is computed or written. A reform is read and checked before all that.
    std::optional<LoadedReform> reform;
    if (a.reform) reform.emplace(loadReform(*a.reform));
    const TaxLaw& law = lawOf(reform);
    if (openForReading(a.file).countRecords() < 1)
        throw runFailure(a.file + " holds no password and no cases");
    const std::string word = obtainPassword(a.file);
    std::optional<OutputFile> chart;
    if (a.svgFile) {
        chart.emplace(*a.svgFile);
        if (!chart->ok()) throw runFailure(cannotWrite(*a.svgFile, chart->reason()));
    }
    CaseRecord first, stored;
    {
        CaseFile file = openForReading(a.file);
        const long records = file.countRecords();
        if (records < 1) throw runFailure(a.file + " holds no password and no cases");
        if (!file.readRecords(1, 1, &first)) throw runFailure(file.problem());
        if (!passwordMatches(first, word)) throw runFailure(a.file + ": wrong password");
        if (a.caseNo + 1 > records)
            throw usageError("case " + std::to_string(a.caseNo) + " is not in " + a.file +
                             " (it holds " +
                             (records > 1 ? "cases 1 to " + std::to_string(records - 1)
                                          : std::string("no cases")) +
                             ")");
        if (!file.readRecords(a.caseNo + 1, 1, &stored)) throw runFailure(file.problem());
    }
    TaxCase tc;
    loadCase(tc, stored);
    const TaxReturn base = taxReturnOf(tc);
    if (!isFilingStatus(base.filingStatus) || !finite(base))
        throw runFailure("case " + std::to_string(a.caseNo) + " in " + a.file +
                         " is damaged: it holds no filing status or an amount that is no "
                         "number");
    if (whatif::countsPersons(a.line)) {
        for (double persons :
             {a.from,
              a.from + a.step * static_cast<double>(whatif::sweepCount(a.from, a.to, a.step) - 1)})
            if (checkExemptionCount(base.filingStatus, persons) != CountCheck::Accepted)
                throw usageError(
                    "line 19 of a " + statusName(base.filingStatus) + " return takes " +
                    (base.filingStatus == FilingStatus::MarriedJointly ? "2 to 30" : "1 to 30") +
                    " persons, not " + messageNumber(persons));
    }

    // The sweep's values, and the values between them where the tax turns.
    const std::vector<whatif::Point> points = whatif::withSlopeChanges(
        base, a.line, whatif::sweep(base, a.line, a.from, a.to, a.step, law), law);
    // The name as the terminal shows it (no control character gets through), and in UTF-8 in
    // the chart.
    const auto titleWith = [&](const std::string& name) {
        return "Case " + std::to_string(a.caseNo) + " " + name + ", " +
               statusName(base.filingStatus) + ": line " + std::to_string(a.line) + " from " +
               messageNumber(a.from) + " to " + messageNumber(a.to) + " by " +
               messageNumber(a.step);
    };
    const Charset charset = terminalCharset();
    const std::string title = titleWith(shownCp437(tc.taxpayerName, charset));
    out << provenanceWith(reform) << "\n# " << title << "\n" << whatif::table(points, a.line);
    const std::vector<whatif::BandMark> marks = a.chart || chart
                                                    ? whatif::bandMarks(base, a.line, points, law)
                                                    : std::vector<whatif::BandMark>{};
    if (a.chart) out << "\n" << whatif::textChart(points, marks, a.line, title, charset);
    errno = 0;
    if (!out.flush()) throw runFailure(cannotWrite("standard output", lastSystemReason()));
    if (chart) {
        chart->stream() << whatif::svg(points, marks, a.line,
                                       titleWith(shownCp437(tc.taxpayerName, Charset::Utf8)));
        if (!chart->commit()) throw runFailure(cannotWrite(*a.svgFile, chart->reason()));
    }
    return 0;
}

}  // namespace

const Command& whatifEntry() {
    static const Command command = [] {
        Command c;
        c.name = "whatif";
        c.summary = "a stored case with one typed line varied, as a table and a chart";
        c.description =
            R"(Takes stored case N of the case file (TAXCASES in the current folder, or PATH), varies its line
L from A to B inclusive by S and prints, for each value, the line's value, AGI, taxable income,
tax, the marginal rate (the change in tax when the line grows by 100 dollars, in percent) and
the average rate (tax in percent of AGI), with a row more wherever the tax turns between the
values (a band limit, a floor, the switch to the standard deduction, the capital-loss limit),
found to the cent. L is a typed line: )" +
            typedLinesText() + R"(
(the persons claimed; the marginal column then gives the change for one more person). A value
is taken as typed on its page: a loss on line 3 counts up to the limit, a loss on line 4 one
tenth, line 12 its tenth, lines 9 and 16 are the gross amounts before their floors, and lines
7 and 15 lose their sign.
)";
        c.footer =
            R"(The password of the case file comes from QUORVALE_PASSWORD or, when standard input is a
terminal, is asked for there. The age and blindness increase is not kept in the case file and
counts as 0.

Exit status: 0 done; 1 the case file cannot be read, the password is wrong or missing, the
case is damaged, or the chart cannot be written; 2 a bad argument or reform file.
)";
        std::vector<std::string> lines;
        for (int line : typedLines()) lines.push_back(std::to_string(line));
        c.options = {
            valueOption("--case", "N", &WhatifArgs::caseNo,
                        "the stored case, counted from 1 as the case list counts them"),
            choiceOption("--line", &WhatifArgs::line, lines,
                         "the typed line to vary: " + typedLinesText()),
            valueOption("--from", "A", &WhatifArgs::from, "the first value of the line"),
            valueOption("--to", "B", &WhatifArgs::to, "the last value (at most)"),
            valueOption("--step", "S", &WhatifArgs::step, "the step from one value to the next"),
            valueOption("--file", "PATH", &WhatifArgs::file,
                        "the case file (default TAXCASES in the current folder)", Values::Files),
            valueOption("--svg", "FILE", &WhatifArgs::svgFile,
                        "also draw tax and marginal rate against the value as an SVG chart, with "
                        "the band limits of the rate schedule marked",
                        Values::Files),
            flagOption("--chart", &WhatifArgs::chart,
                       "also draw the chart in the terminal after the table, 80 columns wide "
                       "(braille dots, or plain ASCII where the locale is not UTF-8)"),
            reformOption(&WhatifArgs::reform),
        };
        for (std::size_t i = 0; i < 5; ++i) c.options[i].required = true;
        // The synopsis and the help name the line L; the completions offer its values.
        c.options[1].valueName = "L";
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<WhatifArgs>(
                whatifEntry(), args, io,
                [](const WhatifArgs& a, CommandIo& run) { return sweepCase(parse(a), run.out); });
        };
        return c;
    }();
    return command;
}

int runWhatif(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CommandIo io{std::cin, out, err};
    return runReported(whatifEntry(), args, io);
}

}  // namespace quorvale
