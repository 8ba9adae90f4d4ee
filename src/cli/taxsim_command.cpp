#include "cli/taxsim_command.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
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
#include "cli/command_line.h"
#include "cli/provenance.h"
#include "cli/reform_option.h"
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
    if (x == 0) return putText(p, "0.00");  // many columns of a row are 0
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
// The reference's full column set (idtl 2), in its order: its basic columns, credits, v10 to
// v41, staxbc, v42 to v45.
constexpr char kDetailHeader[] =
    ",credits,v10,v11,v12,v13,v14,v15,v16,v17,v18,v19,v20,v21,v22,v23,v24,v25,v26,v27,v28,v29,"
    "v30,v31,v32,v33,v34,v35,v36,v37,v38,v39,v40,v41,staxbc,v42,v43,v44,v45";

// The values of the idtl 2 columns after tfica: 0 for those with no meaning for 1990 (state
// tax, later credits and taxes).
std::array<double, 21> detailValues(const taxsim::Results& r) {
    return {r.credits, r.v10, r.v11, r.v12, r.v13, r.v14, 0,     0,     r.v17, r.v18, r.v19,
            r.v20,     0,     0,     0,     r.v24, r.v25, r.v26, r.v27, r.v28, r.v29};
}
// v30 to v41, staxbc and v42 to v45.
constexpr std::string_view kDetailZeros =
    ",0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00";
static_assert(kDetailZeros.size() == 17 * 5);

void appendResults(std::string& out, const taxsim::Row& row, const taxsim::Results& r,
                   bool detail) {
    char line[kRowBytes];
    char* p = putWhole(line, row[taxsim::TaxsimId]);
    p = putText(p, ",1990,0,");
    p = putAmount(p, r.fiitax);
    p = putText(p, ",0.00,");
    p = putAmount(p, r.fica);
    *p++ = ',';
    p = putAmount(p, r.frate);
    p = putText(p, ",0.00,");
    p = putAmount(p, r.ficar);
    *p++ = ',';
    p = putAmount(p, r.tfica);
    if (detail) {
        for (double v : detailValues(r)) {
            *p++ = ',';
            p = putAmount(p, v);
        }
        p = putText(p, kDetailZeros);
    }
    p = putText(p, "\r\n");
    out.append(line, p);
}

// The text report of idtl 5: the reference's layout of numbered lines, a label and the amounts
// right-aligned, the federal calculation with the return as given (Base) and with one dollar
// more of the income the marginal rates are taken for (+$1).
std::string amountText(double x) {
    char buf[64];
    return std::string(buf, putAmount(buf, x));
}
void reportLine(std::string& out, int number, std::string_view label,
                std::initializer_list<std::string> values) {
    char head[64];
    if (number > 0)
        std::snprintf(head, sizeof head, "%6d. ", number);
    else
        std::snprintf(head, sizeof head, "%8s", "");
    out += head;
    std::string text(label);
    if (text.size() < 30) text.append(30 - text.size(), ' ');
    out += text;
    for (const std::string& v : values) {
        if (v.size() < 13) out.append(13 - v.size(), ' ');
        out += v;
    }
    out += '\n';
}
void reportAmounts(std::string& out, int number, std::string_view label, double base, double more) {
    reportLine(out, number, label, {amountText(base), amountText(more)});
}

std::string_view mtrWords(double mtr) {
    switch (static_cast<int>(mtr)) {
        case 0:
            return "No marginal rate computed.";
        case 11:
            return "Marginal tax rate wrt overall earnings.";
        case 12:
            return "Marginal tax rate wrt dividends.";
        case 14:
            return "Marginal tax rate wrt interest received.";
        case 17:
            return "Marginal tax rate wrt other property income.";
        case 56:
            return "Marginal tax rate wrt mortgage interest.";
        case 66:
            return "Marginal tax rate wrt other itemized deductions.";
        case 70:
            return "Marginal tax rate wrt long term gains.";
        case 86:
            return "Marginal tax rate wrt spouse earnings.";
        default:
            return "Marginal tax rate wrt taxpayer earnings.";
    }
}

std::string_view maritalWords(double mstat) {
    switch (static_cast<int>(mstat)) {
        case 2:
            return "Joint";
        case 3:
            return "Head of Household";
        case 6:
            return "Separate";
        default:
            return "Single";
    }
}

void appendReport(std::string& out, const taxsim::Row& row, const taxsim::Results& r,
                  const taxsim::Results& more) {
    using namespace taxsim;
    const auto whole = [](double x) { return std::to_string(static_cast<long long>(x)); };
    const auto amount = [](double x) { return amountText(x); };
    const CreditCounts counts = creditCounts(row);
    out += " Quorvale 1990 batch calculator (TAXSIM idtl 5 layout), federal law of 1990 only.\n";
    out += " ";
    out += mtrWords(row[Mtr]);
    out += "\n\n Input Data:\n";
    reportLine(out, 1, "Record ID:", {whole(row[TaxsimId])});
    reportLine(out, 2, "Tax Year:", {whole(row[Year])});
    reportLine(out, 3, "State (SOI code):", {whole(row[State])});
    reportLine(out, 4, "Marital Status:",
               {whole(row[Mstat]), "  " + std::string(maritalWords(row[Mstat]))});
    reportLine(out, 5, "Age (Txpyr/Spouse):", {whole(row[Page]), whole(row[Sage])});
    reportLine(out, 6, "Dependent Exemptions:", {whole(row[Depx])});
    reportLine(out, 7, "Dependent Ages:",
               {messageNumber(row[Age1]), messageNumber(row[Age2]), messageNumber(row[Age3])});
    reportLine(out, 8, "#deps for CCC/CTC/EIC:",
               {std::to_string(counts.care), "0", std::to_string(counts.earnedIncome)});
    reportLine(out, 9, "Wages (Txpyr/Spouse):", {amount(row[Pwages]), amount(row[Swages])});
    reportLine(out, 10, "Self-employment income:", {amount(row[Psemp]), amount(row[Ssemp])});
    reportLine(out, 11, "Dividend Income:", {amount(row[Dividends])});
    reportLine(out, 12, "Interest Received:", {amount(row[Intrec])});
    reportLine(out, 13, "Short Term Gains:", {amount(row[Stcg])});
    reportLine(out, 14, "Long Term Gains:", {amount(row[Ltcg])});
    reportLine(out, 15, "Other Property:", {amount(row[Otherprop])});
    reportLine(out, 16, "Other Non-Property:", {amount(row[Nonprop])});
    reportLine(out, 17, "Taxable Pensions:", {amount(row[Pensions])});
    reportLine(out, 18, "Gross Social Security:", {amount(row[Gssi])});
    reportLine(out, 19, "Txpy/Spouse UI:", {amount(row[Pui] + row[Ui]), amount(row[Sui])});
    reportLine(out, 20, "Non-taxable Transfers:", {amount(row[Transfers])});
    reportLine(out, 21, "Rent Paid:", {amount(row[Rentpaid])});
    reportLine(out, 22, "Property Taxes Paid:", {amount(row[Proptax])});
    reportLine(out, 23, "Other Itemized Deds:", {amount(row[Otheritem])});
    reportLine(out, 24, "Child Care Expenses:", {amount(row[Childcare])});
    reportLine(out, 25, "Mortgage Interest:", {amount(row[Mortgage])});
    reportLine(out, 26, "S-Corp profits:", {amount(row[Scorp])});
    reportLine(out, 27, "Txpy/Spouse QBI w/o PO:", {amount(row[Pbusinc]), amount(row[Sbusinc])});
    reportLine(out, 28, "Txpy/Spouse SSTB w PO:", {amount(row[Pprofinc]), amount(row[Sprofinc])});
    out += "\n Basic Output:\n";
    reportLine(out, 1, "Record ID:", {whole(row[TaxsimId])});
    reportLine(out, 2, "Year:", {whole(row[Year])});
    reportLine(out, 3, "State (SOI code):", {whole(row[State])});
    reportLine(out, 4, "Federal IIT Liability:", {amount(r.fiitax)});
    reportLine(out, 5, "State IIT Liability:", {amount(0)});
    reportLine(out, 6, "SS Payroll Tax Liability:", {amount(r.fica)});
    out += " Marginal Rates wrt  Earner\n";
    reportLine(out, 7, "Federal Marginal Rate:", {amount(r.frate)});
    reportLine(out, 8, "State Marginal Rate:", {amount(0)});
    reportLine(out, 9, "Taxpayer SS Rate:", {amount(r.ficar)});
    out += "\n Federal Tax Calculation:";
    out.append(28, ' ');
    out += "Base          +$1\n";
    reportAmounts(out, 10, "Federal AGI", r.v10, more.v10);
    reportAmounts(out, 11, "UI in AGI 1979+", r.v11, more.v11);
    reportAmounts(out, 12, "Social Security in AGI 84", r.v12, more.v12);
    reportAmounts(out, 13, "Zero Bracket Amount", r.v13, more.v13);
    reportAmounts(out, 14, "Personal Exemptions", r.v14, more.v14);
    reportAmounts(out, 15, "Exemption Phaseout 1991+", 0, 0);
    reportAmounts(out, 16, "Deduction Phaseout 1991+", 0, 0);
    reportAmounts(out, 17, "Itemized Deductions", r.v17, more.v17);
    reportAmounts(out, 18, "Federal Taxable Income", r.v18, more.v18);
    reportAmounts(out, 19, "Federal Regular Tax", r.v19, more.v19);
    reportAmounts(out, 20, "Exemption Surtax 1988-96", r.v20, more.v20);
    reportAmounts(out, 21, "General Tax Credit 1975-8", 0, 0);
    reportAmounts(out, 22, "Child Tax Credit 1998+", 0, 0);
    reportAmounts(out, 23, "Refundable Part", 0, 0);
    reportAmounts(out, 24, "Child Care Credit 1976+", r.v24, more.v24);
    reportAmounts(out, 25, "Earned Income Credit 1975", r.v25, more.v25);
    reportAmounts(out, 26, "Alternative Min Income:", r.v26, more.v26);
    reportAmounts(out, 27, "AMT", r.v27, more.v27);
    reportAmounts(out, 28, "Income Tax Before Credits", r.v28, more.v28);
    reportAmounts(out, 0, "Total Credits", r.credits, more.credits);
    reportAmounts(out, 29, "FICA", r.fica, more.fica);
    reportAmounts(out, 0, "Taxpayer share of FICA", r.tfica, more.tfica);
    out += "\n State Tax Calculation:\n";
    static constexpr std::string_view kState[] = {"Household Income",   "Rent Payments",
                                                  "State AGI",          "Exemption amount",
                                                  "Standard Deduction", "Itemized Deductions",
                                                  "Taxable Income",     "Property Tax Credit",
                                                  "Child care credit",  "EIC",
                                                  "Total Credits",      "Bracket rate"};
    for (int i = 0; i < 12; ++i) reportAmounts(out, 30 + i, kState[i], 0, 0);
    reportAmounts(out, 0, "Tax before credits", 0, 0);
    out += '\n';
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
    Run(std::istream& in, std::ostream& out, bool provenance, taxsim::Precision precision,
        const TaxLaw& law = kTaxLaw1990, std::string provenanceText = provenanceLine())
        : reader_(in),
          out_(out),
          provenance_(provenance),
          precision_(precision),
          law_(law),
          provenanceText_(std::move(provenanceText)) {}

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
        if (provenance_) buffer_ += provenanceText_ + "\r\n";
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
            const taxsim::Results results = taxsim::computeRow(row, precision_, law_);
            if (idtl == 5)
                appendReport(buffer_, row, results, dollarMore(row));
            else
                appendResults(buffer_, row, results, idtl == 2);
            if (outputFailed_ || (buffer_.size() >= kFlushAt && !flush())) return false;
        }
        if (rowNo == 0) writeHeader(false);
        return flush();
    }

    static constexpr std::size_t kFlushAt = 1 << 16;

    // The row with one dollar more of the income its marginal rates are taken for (the
    // taxpayer's wages when it names none), for the report's second column.
    taxsim::Results dollarMore(const taxsim::Row& row) const {
        taxsim::Row more = row;
        const taxsim::MarginalIncome income = taxsim::marginalIncome(row[taxsim::Mtr]);
        if (income.count == 0) {
            more[taxsim::Pwages] += 1;
        } else if (income.count == 1) {
            more[income.columns[0]] += 1;
        } else {
            // In proportion to the wages above 0; all the taxpayer's when neither is.
            const double a = std::max(row[taxsim::Pwages], 0.0);
            const double b = std::max(row[taxsim::Swages], 0.0);
            const double share = a + b > 0 ? a / (a + b) : 1;
            more[taxsim::Pwages] += share;
            more[taxsim::Swages] += 1 - share;
        }
        return taxsim::computeRow(more, precision_, law_);
    }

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
    const TaxLaw& law_;
    std::string provenanceText_;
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
    std::optional<std::string> reform;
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
    std::optional<LoadedReform> reform;
    if (a.reform) reform.emplace(loadReform(*a.reform));
    if (a.provenance) {
        errno = 0;
        // Under the rules of every file a tool writes: no other user's link, private, in place
        // only when complete.
        OutputFile p(*a.provenance);
        if (p.ok()) p.stream() << provenanceWith(reform) << "\n";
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
    Run run(*input, io.out, !a.provenance, precision, lawOf(reform), provenanceWith(reform));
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
argument, an unreadable input or reform file, a refused reform (the message names the
parameter), or a bad row (the message names the row and the column; the rows before it have
been written).
)";
        c.options = {
            flagOption("--single", &TaxsimArgs::single,
                       "compute in the single precision of the screens (line 21 of a case "
                       "typed on the screens is its v28), marginal rates over 100 dollars"),
            valueOption("--reform", "FILE", &TaxsimArgs::reform,
                        "compute under the law of a reform file (JSON, see 'quorvale law'); "
                        "the provenance line names it and its SHA-256",
                        Values::Files),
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
