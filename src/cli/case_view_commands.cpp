#include "cli/case_view_commands.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calc/case_transfer.h"
#include "calc/csv.h"
#include "calc/number_field.h"
#include "calc/shown_text.h"
#include "cli/case_report.h"
#include "cli/command_line.h"
#include "cli/guarded_cases.h"
#include "cli/password_source.h"
#include "cli/terminal_charset.h"
#include "console/number_forms.h"
#include "domain/case_file.h"
#include "domain/password_code.h"
#include "domain/rate_schedule.h"
#include "domain/tax_case.h"

namespace quorvale {
namespace {

void flushed(std::ostream& out) {
    errno = 0;
    if (!out.flush()) throw runFailure(cannotWrite("standard output", lastSystemReason()));
}

// --- show ----------------------------------------------------------------------------------

struct ShowArgs {
    std::optional<std::string> caseNo;
    std::string file = kCaseFileName;
    std::string format = "text";
};

// The printer's lines as a terminal takes them: LF line ends, the code page's letters in the
// locale's character set.
std::string terminalText(const std::string& report, Charset charset) {
    std::string out;
    for (std::size_t from = 0; from < report.size();) {
        std::size_t end = report.find("\r\n", from);
        if (end == std::string::npos) end = report.size();
        out += shownCp437(std::string_view(report).substr(from, end - from), charset);
        out += '\n';
        from = end + 2;
    }
    return out;
}

int showCase(const ShowArgs& a, std::ostream& out) {
    if (a.format != "text" && a.format != "json")
        throw usageError("--format must be text or json, not " + a.format);
    if (!a.caseNo) throw usageError("--case is needed");
    const double number = numberValue("--case", *a.caseNo);
    if (std::floor(number) != number)
        throw usageError("--case needs a whole number, not " + *a.caseNo);
    if (number < 1) throw usageError("--case counts from 1");
    if (a.file.empty()) throw usageError("an empty file name");

    // Nothing waits under the lock: the password is asked for first, and the record is copied
    // aside under the shared lock, which goes before anything is computed or written.
    const std::string word = obtainPassword(a.file);
    CaseRecord stored;
    {
        int records = 0;
        CaseFile file = openGuarded(a.file, word, records);
        if (number + 1 > records)
            throw usageError("case " + messageNumber(number) + " is not in " + a.file +
                             " (it holds " +
                             (records > 1 ? "cases 1 to " + std::to_string(records - 1)
                                          : std::string("no cases")) +
                             ")");
        const int caseNo = static_cast<int>(number);
        if (!file.readRecords(caseNo + 1, 1, &stored)) throw runFailure(file.problem());
    }
    const int caseNo = static_cast<int>(number);
    if (a.format == "json") {
        CaseExporter exporter(out, TransferFormat::Json, false);
        exporter.begin();
        exporter.add(caseNo, stored);
        exporter.end();
    } else {
        out << terminalText(calledUpEstimate(stored, caseNo), terminalCharset());
    }
    flushed(out);
    return kExitDone;
}

// --- list ----------------------------------------------------------------------------------

struct ListArgs {
    std::string file = kCaseFileName;
    std::string format = "text";
};

// The schedule's name of the status, or what a damaged record holds instead.
std::string statusName(FilingStatus status) {
    const RateSchedule* schedule = rateScheduleFor(status);
    return schedule ? std::string(schedule->name) : std::string("no filing status");
}

// An amount as the pages show it, without the mask's leading blanks.
std::string shownAmount(float value) {
    const std::string masked = formatMask(value, "###,###,###");
    const std::size_t first = masked.find_first_not_of(' ');
    return first == std::string::npos ? masked : masked.substr(first);
}

std::string padded(const std::string& shown, std::size_t width, bool right) {
    const std::size_t w = shownWidth(shown);
    const std::string room(w >= width ? 0 : width - w, ' ');
    return right ? room + shown : shown + room;
}

constexpr std::size_t kNumberWidth = 6, kStatusWidth = 25, kAmountWidth = 13;

std::string withoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// A text cell a spreadsheet would take for a formula gets a leading apostrophe.
std::string spreadsheetSafe(std::string text) {
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@'))
        text.insert(0, "'");
    return text;
}

class CaseLister {
public:
    CaseLister(std::ostream& out, const std::string& format, Charset charset)
        : out_(out), format_(format), charset_(charset) {}

    void begin() {
        if (format_ == "text") {
            buffer_ += padded("case", kNumberWidth, true) + "  " +
                       padded("name", kNameWidth, false) + "  " +
                       padded("filing status", kStatusWidth, false) +
                       padded("AGI", kAmountWidth, true) +
                       padded("taxable income", kAmountWidth + 2, true) +
                       padded("tax", kAmountWidth, true) + "\n";
        } else if (format_ == "csv") {
            buffer_ += csvRecord({"caseNumber", "taxpayerName", "filingStatus",
                                  "adjustedGrossIncome", "taxableIncome", "taxLiability"});
        } else {
            buffer_ += "[";
        }
    }

    void add(int caseNo, const CaseRecord& record) {
        const CalledUpCase c = calledUpCase(record);
        const TaxCase& tc = c.tc;
        if (format_ == "text") {
            buffer_ += padded(std::to_string(caseNo), kNumberWidth, true) + "  " +
                       padded(shownCp437(tc.taxpayerName, charset_), kNameWidth, false) + "  " +
                       padded(statusName(tc.status()), kStatusWidth, false) +
                       padded(shownAmount(tc.adjustedGrossIncome), kAmountWidth, true) +
                       padded(shownAmount(tc.taxableIncome), kAmountWidth + 2, true) +
                       padded(shownAmount(tc.taxLiability), kAmountWidth, true) + "\n";
        } else if (format_ == "csv") {
            buffer_ += csvRecord(
                {std::to_string(caseNo), spreadsheetSafe(shownCp437(tc.taxpayerName, charset_)),
                 shortestDecimal(tc.filingStatus), shortestDecimal(tc.adjustedGrossIncome),
                 shortestDecimal(tc.taxableIncome), shortestDecimal(tc.taxLiability)});
        } else {
            // The name as export writes it; \u escapes where the terminal takes ASCII only.
            const nlohmann::json name = utf8FromCp437(withoutTrailingBlanks(tc.taxpayerName));
            buffer_ += first_ ? "\n  {" : ",\n  {";
            buffer_ += "\"caseNumber\": " + std::to_string(caseNo) +
                       ", \"taxpayerName\": " + name.dump(-1, ' ', charset_ == Charset::Ascii) +
                       ", \"filingStatus\": " + number(tc.filingStatus) +
                       ", \"adjustedGrossIncome\": " + number(tc.adjustedGrossIncome) +
                       ", \"taxableIncome\": " + number(tc.taxableIncome) +
                       ", \"taxLiability\": " + number(tc.taxLiability) + "}";
        }
        first_ = false;
        if (buffer_.size() >= (1u << 16)) flush();
    }

    void end() {
        if (format_ == "json") buffer_ += first_ ? "]\n" : "\n]\n";
        flush();
    }

private:
    static std::string number(float x) { return std::isfinite(x) ? shortestDecimal(x) : "null"; }
    void flush() {
        out_ << buffer_;
        buffer_.clear();
    }

    std::ostream& out_;
    std::string format_;
    Charset charset_;
    bool first_ = true;
    std::string buffer_;
};

int listCases(const ListArgs& a, std::ostream& out) {
    if (a.format != "text" && a.format != "csv" && a.format != "json")
        throw usageError("--format must be text, csv or json, not " + a.format);
    if (a.file.empty()) throw usageError("an empty file name");

    // As export: the password first, the records copied aside under the shared lock, then the
    // rows written once the lock is gone.
    const std::string word = obtainPassword(a.file);
    RecordSpool spool(a.file);
    if (!spool.ok()) throw runFailure(spool.problem());
    spoolCases(a.file, word, spool);
    CaseLister lister(out, a.format, terminalCharset());
    lister.begin();
    forEachSpooled(spool, [&](int caseNo, const CaseRecord& r) { lister.add(caseNo, r); });
    lister.end();
    flushed(out);
    return kExitDone;
}

const char* const kPasswordFooter =
    R"(The password comes from QUORVALE_PASSWORD, or is asked on the terminal.

Exit status: 0 done; 1 the case file cannot be read, or the password is wrong or missing;
2 a bad argument.
)";

}  // namespace

const Command& showEntry() {
    static const Command command = [] {
        Command c;
        c.name = "show";
        c.summary = "one stored case, every line as the printed estimate shows it";
        c.description =
            R"(Writes stored case N of the case file as a fresh run shows it once called up and
taken to page 4 (no age or blindness increase): as text, the estimate Alt-P on page 4 prints;
as JSON, its stored and derived fields as export writes them.
)";
        c.footer = kPasswordFooter;
        c.options = {
            valueOption("--case", "N", &ShowArgs::caseNo,
                        "the stored case, counted from 1 as the case list counts them"),
            valueOption("--file", "PATH", &ShowArgs::file,
                        "the case file (default TAXCASES in the current folder)", Values::Files),
            choiceOption("--format", &ShowArgs::format, {"text", "json"},
                         "text (the default): the printed estimate; JSON: the case as export "
                         "writes it"),
        };
        c.options.front().required = true;
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<ShowArgs>(
                showEntry(), args, io,
                [](const ShowArgs& a, CommandIo& run) { return showCase(a, run.out); });
        };
        return c;
    }();
    return command;
}

const Command& listEntry() {
    static const Command command = [] {
        Command c;
        c.name = "list";
        c.summary = "every stored case: number, name, filing status, AGI, taxable income, tax";
        c.description =
            R"(Writes one row for each case of the case file, in file order: its number, the
taxpayer's name, the filing status, and the AGI (line 8), taxable income (line 20) and tax
(line 21) the program computes for it.
)";
        c.footer = kPasswordFooter;
        c.options = {
            valueOption("--file", "PATH", &ListArgs::file,
                        "the case file (default TAXCASES in the current folder)", Values::Files),
            choiceOption("--format", &ListArgs::format, {"text", "csv", "json"},
                         "text (the default): aligned columns; CSV: one header row, then one row "
                         "per case; JSON: a list of objects, named as export names them"),
        };
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<ListArgs>(
                listEntry(), args, io,
                [](const ListArgs& a, CommandIo& run) { return listCases(a, run.out); });
        };
        return c;
    }();
    return command;
}

}  // namespace quorvale
