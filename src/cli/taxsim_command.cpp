#include "cli/taxsim_command.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <string_view>

#include "calc/csv.h"
#include "calc/number_field.h"
#include "calc/taxsim.h"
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
    for (Column required : {taxsim::Year, taxsim::Mstat})
        if (!seen[required])
            throw inputError(where + ": the column " + std::string(taxsim::columnName(required)) +
                             " is required");
    return h;
}

std::string number(double x) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

// The writers of one output row put their characters at p and return the end; a row takes at
// most kRowBytes.
constexpr std::size_t kRowBytes = 1024;

char* putText(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

char* putWhole(char* p, double x) {
    return std::to_chars(p, p + 24, static_cast<long long>(x)).ptr;
}

// Two decimals, halves of a cent away from zero; never -0.00.
char* putAmount(char* p, double x) {
    if (!(std::fabs(x) < 1e15))  // beyond what the input allows; written in full all the same
        return std::to_chars(p, p + 48, x, std::chars_format::scientific, 6).ptr;
    const double scaled = x < 0 ? x * -100 + 0.5 : x * 100 + 0.5;
    auto c = static_cast<unsigned long long>(scaled);
    if (x < 0 && c > 0) *p++ = '-';
    char digits[24];
    char* d = digits + sizeof digits;
    *--d = static_cast<char>('0' + c % 10);
    *--d = static_cast<char>('0' + c / 10 % 10);
    *--d = '.';
    c /= 100;
    do {
        *--d = static_cast<char>('0' + c % 10);
        c /= 10;
    } while (c > 0);
    const auto n = static_cast<std::size_t>(digits + sizeof digits - d);
    std::memcpy(p, d, n);
    return p + n;
}

constexpr char kBasicHeader[] = "taxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,tfica";
constexpr char kDetailHeader[] = ",v10,v12,v13,v14,v17,v18,v24,v25,v28";

void appendResults(std::string& out, const taxsim::Row& row, const taxsim::Results& r,
                   bool detail) {
    char line[kRowBytes];
    char* p = putWhole(line, row[taxsim::TaxsimId]);
    p = putText(p, ",1990,0,");
    p = putAmount(p, r.fiitax);
    p = putText(p, ",0.00,0.00,");
    p = putAmount(p, r.frate);
    p = putText(p, ",0.00,0.00,0.00");
    if (detail) {
        for (double v : {r.v10, r.v12, r.v13, r.v14, r.v17, r.v18, r.v24, r.v25, r.v28}) {
            *p++ = ',';
            p = putAmount(p, v);
        }
    }
    p = putText(p, "\r\n");
    out.append(line, p);
}

class Run {
public:
    Run(std::istream& in, std::ostream& out, bool provenance)
        : reader_(in), out_(out), provenance_(provenance) {}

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
        bool detail = false;
        taxsim::Row row;
        while (reader_.next(fields_)) {
            ++rowNo;
            readRow(header, rowNo, row);
            if (rowNo == 1) {
                detail = row[taxsim::Idtl] == 2;
                writeHeader(detail);
            }
            appendResults(buffer_, row, taxsim::computeRow(row), detail);
            if (buffer_.size() >= kFlushAt && !flush()) return false;
        }
        if (rowNo == 0) writeHeader(false);
        return flush();
    }

    static constexpr std::size_t kFlushAt = 1 << 16;

    void writeHeader(bool detail) {
        buffer_ += kBasicHeader;
        if (detail) buffer_ += kDetailHeader;
        buffer_ += "\r\n";
    }

    bool flush() {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
        return static_cast<bool>(out_.flush());
    }

    // Where a bad row is: "row 3 (taxsimid 103, line 4)". Built only for a message.
    std::string whereRow(const Header& header, long rowNo) const {
        std::string where = "row " + std::to_string(rowNo) + " (";
        if (header.idField && *header.idField < fields_.size())
            if (const std::optional<double> id = readNumberField(fields_[*header.idField]))
                where += "taxsimid " + number(*id) + ", ";
        return where + "line " + std::to_string(reader_.line()) + ")";
    }

    void readRow(const Header& header, long rowNo, taxsim::Row& row) {
        if (fields_.size() != header.columns.size())
            throw inputError(whereRow(header, rowNo) + ": " + std::to_string(fields_.size()) +
                             " fields, the header has " + std::to_string(header.columns.size()));
        row = taxsim::Row{};
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const std::optional<double> value = readNumberField(fields_[i]);
            if (!value || !(std::fabs(*value) <= kLargestAmount) ||
                (!header.columns[i] && *value != 0))
                throw inputError(whereRow(header, rowNo) + ", column " + shown(header.names[i]) +
                                 ": " + fieldProblem(fields_[i], value));
            if (header.columns[i]) row[*header.columns[i]] = *value;
        }
        if (const auto problem = taxsim::checkRow(row))
            throw inputError(whereRow(header, rowNo) + ", column " +
                             std::string(taxsim::columnName(problem->column)) + ": " +
                             problem->what);
    }

    static std::string fieldProblem(std::string_view text, std::optional<double> value) {
        if (!value) return "\"" + shown(text) + "\" is not a number";
        if (!(std::fabs(*value) <= kLargestAmount))
            return shown(text) + " is beyond the largest amount, 1e9";
        return "this calculator does not read the column; a value other than 0 would be ignored";
    }

    CsvReader reader_;
    std::ostream& out_;
    bool provenance_;
    std::vector<std::string_view> fields_;
    std::string buffer_;
};

struct TaxsimArgs {
    std::optional<std::string> provenance;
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
    Run run(*input, io.out, !a.provenance);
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
            R"(Computes 1990 US federal income tax for each row of a CSV file in the input form of the
TAXSIM calculator (FILE, or standard input for - or no FILE) and writes one CSV row of results
per input row to standard output.

Input: a header row of column names in any order, then one row per return. Columns read:
  taxsimid year state mstat page sage depx pwages swages psemp ssemp dividends intrec stcg
  ltcg otherprop nonprop pensions gssi pui sui transfers rentpaid proptax otheritem childcare
  mortgage idtl
year (1990 only) and mstat (1 single or head of household with depx > 0, 2 joint, 3 head of
household, 6 separate) are required; state must be 0; a missing column counts as 0, and so
does an empty field. transfers and rentpaid are read and do not change the federal tax. A
line (or a quoted record) longer than 1 MiB is refused (status 2), so memory stays within
about 16 MiB whatever the input.

Output: taxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,tfica, and with idtl 2 in
the first row also v10,v12,v13,v14,v17,v18,v24,v25,v28. State and FICA columns are 0.
)";
        c.footer =
            R"(Exit status: 0 done; 1 the output or the provenance file could not be written; 2 a bad
argument, an unreadable input, or a bad row (the message names the row and the column; the
rows before it have been written).
)";
        c.options = {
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
