#include "cli/taxsim_command.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "calc/csv.h"
#include "calc/number_field.h"
#include "calc/taxsim.h"
#include "calc/taxsim_output.h"
#include "cli/command_line.h"
#include "cli/provenance.h"
#include "domain/tool_files.h"

namespace quorvale {
namespace {

using taxsim::Column;

// A field as a message quotes it: control characters and bytes above 126 as '?', at most 40
// characters, so that no input can write escape sequences onto the terminal.
std::string shown(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += u >= 32 && u < 127 ? c : '?';
    }
    if (text.size() > 40) out += "...";
    return out;
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The columns of the header: the column each field feeds, or none for a name this calculator
// does not read.
struct Header {
    std::vector<std::optional<Column>> columns;
    std::vector<std::string> names;
    std::optional<std::size_t> idField;
};

Header readHeader(const std::vector<std::string_view>& fields, long line) {
    Header h;
    std::vector<bool> seen(taxsim::kColumnCount, false);
    std::set<std::string> names;
    const std::string where = "header (line " + std::to_string(line) + ")";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string_view text = fields[i];
        // A spreadsheet may begin the file with a byte order mark.
        if (i == 0 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        const std::string name = lowered(trimmedField(text));
        if (name.empty())
            throw inputError(where + ": field " + std::to_string(i + 1) + " has no column name");
        if (!names.insert(name).second)
            throw inputError(where + ": the column " + shown(name) + " is twice");
        const std::optional<Column> c = taxsim::columnNamed(name);
        if (c) {
            seen[*c] = true;
            if (*c == taxsim::TaxsimId) h.idField = i;
        }
        h.columns.push_back(c);
        h.names.push_back(name);
    }
    if (fields.size() == 1 && !h.columns.front())
        throw inputError(where + ": the line has no commas: the input must be comma-separated, " +
                         "a header of column names and then one row per return");
    for (Column required : {taxsim::Year, taxsim::Mstat})
        if (!seen[required])
            throw inputError(where + ": the column " + std::string(taxsim::columnName(required)) +
                             " is required");
    return h;
}

// A field of up to 11 digits (an optional minus first), read at once: within the largest amount.
inline bool shortWholeNumber(std::string_view text, double& value) {
    const std::size_t from = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= from || text.size() > from + 11) return false;
    long long n = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (d > 9) return false;
        n = n * 10 + d;
    }
    value = static_cast<double>(from ? -n : n);
    return true;
}

class Run {
public:
    Run(std::istream& in, std::ostream& out, bool provenance, taxsim::Precision precision)
        : reader_(in), out_(out), provenance_(provenance), precision_(precision) {}

    // Writes what the rows so far have given; on a failure the run stops after the row.
    void flushWhileWaiting() {
        if (!buffer_.empty() && !flush()) outputFailed_ = true;
    }

    // Throws CommandError or CsvError, after the rows before the bad one are written; returns
    // false when the output failed.
    bool all() {
        try {
            return rows();
        } catch (...) {
            flush();
            throw;
        }
    }

private:
    bool rows() {
        if (!reader_.next(fields_))
            throw inputError("the input is empty: a header row of column names comes first");
        const Header header = readHeader(fields_, reader_.line());
        if (provenance_) buffer_ += provenanceLine() + "\r\n";
        long rowNo = 0;
        double idtl = 0;
        taxsim::Row row;
        while (reader_.next(fields_)) {
            ++rowNo;
            readRow(header, rowNo, row);
            // The first row chooses the output of every row.
            if (rowNo == 1) {
                idtl = row[taxsim::Idtl];
                if (idtl != 5) writeHeader(idtl == 2);
            }
            const taxsim::Results results = taxsim::computeRow(row, precision_);
            if (idtl == 5)
                taxsim::appendReport(buffer_, row, results, taxsim::dollarMore(row, precision_));
            else
                taxsim::appendOutputRow(buffer_, row, results, idtl == 2);
            if (outputFailed_ || (buffer_.size() >= kFlushAt && !flush())) return false;
        }
        if (rowNo == 0) writeHeader(false);
        return flush();
    }

    static constexpr std::size_t kFlushAt = 1 << 16;

    void writeHeader(bool detail) { buffer_ += taxsim::outputHeader(detail); }

    bool flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
        return static_cast<bool>(out_.flush());
    }

    // Where a bad row is: "row 3 (taxsimid 103, line 4)". Built only for a message.
    std::string whereRow(const Header& header, long rowNo) const {
        std::string where = "row " + std::to_string(rowNo) + " (";
        if (header.idField && *header.idField < fields_.size())
            if (readNumberField(fields_[*header.idField]))  // as it was given
                where += "taxsimid " + shown(trimmedField(fields_[*header.idField])) + ", ";
        return where + "line " + std::to_string(reader_.line()) + ")";
    }

    void readRow(const Header& header, long rowNo, taxsim::Row& row) {
        if (fields_.size() != header.columns.size())
            throw inputError(whereRow(header, rowNo) + ": " + std::to_string(fields_.size()) +
                             " fields, the header has " + std::to_string(header.columns.size()));
        row = taxsim::Row{};
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            // Most fields are short whole numbers: read at once, any other through the reader.
            double value = 0;
            if (!shortWholeNumber(fields_[i], value)) {
                const std::optional<double> read = readNumberField(fields_[i]);
                if (!read || !(std::fabs(*read) <= taxsim::kLargestRowAmount))
                    throw inputError(whereRow(header, rowNo) + ", column " +
                                     shown(header.names[i]) + ": " +
                                     fieldProblem(fields_[i], read));
                value = *read;
            }
            if (header.columns[i])
                row[*header.columns[i]] = value;
            else if (value != 0)
                throw inputError(whereRow(header, rowNo) + ", column " + shown(header.names[i]) +
                                 ": " + fieldProblem(fields_[i], value));
        }
        if (const auto problem = taxsim::checkRow(row)) {
            std::string what = problem->what;
            // A taxsimid that is no whole number is quoted as it was given.
            if (problem->column == taxsim::TaxsimId && header.idField)
                what = "taxsimid \"" + shown(trimmedField(fields_[*header.idField])) +
                       "\" is not a whole number";
            throw inputError(whereRow(header, rowNo) + ", column " +
                             std::string(taxsim::columnName(problem->column)) + ": " + what);
        }
    }

    static std::string fieldProblem(std::string_view text, std::optional<double> value) {
        if (!value) return "\"" + shown(text) + "\" is not a number";
        if (!(std::fabs(*value) <= taxsim::kLargestRowAmount))
            return shown(trimmedField(text)) +
                   " is too large: amounts up to 100,000,000,000 are accepted (beyond them the "
                   "tax in double precision no longer keeps its cents)";
        return "this calculator does not read the column; a value other than 0 would be ignored";
    }

    CsvReader reader_;
    std::ostream& out_;
    bool provenance_;
    taxsim::Precision precision_;
    bool outputFailed_ = false;
    std::vector<std::string_view> fields_;
    std::string buffer_;
};

// Standard input read straight from its descriptor: before a read that would wait for more
// input, what the rows so far have given is written out, so that a program that feeds one row
// at a time and waits for its answer gets it.
class WaitingInput : public std::streambuf {
public:
    WaitingInput(int fd, std::function<void()> beforeWaiting)
        : fd_(fd), beforeWaiting_(std::move(beforeWaiting)) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        pollfd ready{fd_, POLLIN, 0};
        int polled;
        do polled = ::poll(&ready, 1, 0);
        while (polled < 0 && errno == EINTR);
        if (polled == 0) beforeWaiting_();
        ssize_t n;
        do n = ::read(fd_, buffer_, sizeof buffer_);
        while (n < 0 && errno == EINTR);
        if (n < 0) throw std::ios_base::failure("the input cannot be read");
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    int fd_;
    std::function<void()> beforeWaiting_;
    char buffer_[1 << 16];
};

struct TaxsimArgs {
    std::optional<std::string> provenance;
    bool single = false;
    std::vector<std::string> files;
};

int runRows(const TaxsimArgs& a, CommandIo& io) {
    if (a.files.size() > 1) throw usageError("one input file only");
    std::ifstream opened;
    std::istream* input = &io.in;
    if (!a.files.empty() && a.files.front() != "-") {
        const std::string& file = a.files.front();
        std::error_code ec;
        if (std::filesystem::is_directory(file, ec))
            throw inputError(cannotRead(file, "it is a folder"));
        errno = 0;
        opened.open(file, std::ios::binary);
        if (!opened) throw inputError(cannotOpen(file, lastSystemReason()));
        input = &opened;
    }
    if (a.provenance) {
        errno = 0;
        // Under the rules of every file a tool writes: no other user's link, private, in place
        // only when complete.
        OutputFile p(*a.provenance);
        if (p.ok()) p.stream() << provenanceLine() << "\n";
        if (!p.ok() || !p.commit()) throw runFailure(cannotWrite(*a.provenance, p.reason()));
    }
    const taxsim::Precision precision =
        a.single ? taxsim::Precision::Single : taxsim::Precision::Double;
    // The program's own standard input is read so that each answer is written before a wait.
    std::unique_ptr<WaitingInput> waiting;
    std::istream waitingStream(nullptr);
    Run* running = nullptr;
    if (input == &std::cin) {
        waiting = std::make_unique<WaitingInput>(STDIN_FILENO, [&running] {
            if (running) running->flushWhileWaiting();
        });
        waitingStream.rdbuf(waiting.get());
        input = &waitingStream;
    }
    Run run(*input, io.out, !a.provenance, precision);
    running = &run;
    errno = 0;
    if (!run.all()) throw runFailure(cannotWrite("standard output", lastSystemReason()));
    return kExitDone;
}

}  // namespace

const Command& taxsimEntry() {
    static const Command command = [] {
        Command c;
        c.name = "taxsim";
        c.summary = "1990 tax for rows of TAXSIM input (CSV)";
        c.unsyncedStdio = true;
        c.description =
            R"(Computes 1990 US federal income tax and payroll tax for each row of a CSV file in the
input form of the TAXSIM calculator (FILE, or standard input for - or no FILE) and writes the
results of each row to standard output, each answer before the input is waited for.

Input: a header row of column names in any order, then one row per return. Columns read:
  taxsimid year state mstat page sage depx pwages swages psemp ssemp dividends intrec stcg
  ltcg otherprop nonprop pensions gssi pui sui transfers rentpaid proptax otheritem childcare
  mortgage idtl age1 age2 age3 dep13 dep17 dep18 scorp pbusinc sbusinc pprofinc sprofinc ui
  mtr
year (1990 only) and mstat (1 single or head of household with depx > 0, 2 joint, 3 head of
household, 6 separate) are required; state must be 0; a missing column counts as 0 (mtr 85),
and so does an empty field. Amounts up to 100,000,000,000. transfers and rentpaid are read and
do not change the federal tax. mtr names the income of the marginal rates: 85 pwages, 86
swages, 11 both wages, 12 dividends, 14 intrec, 17 otherprop, 56 mortgage, 66 otheritem, 70
ltcg, 0 none. A line (or a quoted record) longer than 1 MiB is refused (status 2), so memory
stays within about 16 MiB whatever the input.

Output (idtl of the first row): 0 taxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,
tfica; 2 the reference's 48 columns, credits and v10 to v45 added; 5 a text report of each
row. State columns are 0. Computed in double precision, rates for one more cent.
)";
        c.footer =
            R"(Exit status: 0 done; 1 the output or the provenance file could not be written; 2 a bad
argument, an unreadable input, or a bad row (the message names the row and the column; the
rows before it have been written).
)";
        c.options = {
            flagOption("--single", &TaxsimArgs::single,
                       "compute in the single precision of the screens (line 21 of a case "
                       "typed on the screens is its v28), marginal rates over 100 dollars"),
            valueOption("--provenance", "FILE", &TaxsimArgs::provenance,
                        "write the \"# quorvale <version>\" line into FILE instead of as the "
                        "first line of the output",
                        Values::Files),
            positionalArguments("FILE", &TaxsimArgs::files,
                                "the rows to read; - or none is standard input"),
        };
        c.options.back().synopsis = "[FILE|-]";
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<TaxsimArgs>(taxsimEntry(), args, io, runRows);
        };
        return c;
    }();
    return command;
}

int runTaxsim(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
              std::ostream& err) {
    CommandIo io{in, out, err};
    return runReported(taxsimEntry(), args, io);
}

}  // namespace quorvale
