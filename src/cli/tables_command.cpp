#include "cli/tables_command.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <optional>
#include <queue>
#include <set>
#include <thread>

#include "calc/csv.h"
#include "calc/number_field.h"
#include "calc/tables.h"
#include "calc/taxsim.h"
#include "calc/taxsim_input.h"
#include "cli/reform_option.h"
#include "domain/scratch_file.h"
#include "domain/tool_files.h"

namespace quorvale {
namespace {

using tables::Record;
using taxsim::Column;

struct TablesArgs {
    std::optional<std::string> reform, weight, svgFile;
    std::string by = "decile";
    std::string format = "text";
    std::vector<std::string> files;
};

using taxsim::shownField;

// A name as a title shows it: control characters and bytes above 126 as '?', whole.
std::string printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    return out;
}

// The columns of the header, as taxsim reads them, and the weight's field.
struct Header {
    std::vector<std::optional<Column>> columns;
    std::vector<std::string> names;
    std::optional<std::size_t> weightField;
};

Header readHeader(const std::vector<std::string_view>& fields,
                  const std::optional<std::string>& weight) {
    const std::string where = "header (line 1)";
    taxsim::InputHeader read;
    try {
        read = taxsim::readInputHeader(fields);
    } catch (const taxsim::HeaderProblem& e) {
        throw inputError(where + ": " + e.what());
    }
    if (const auto missing = taxsim::missingRequiredColumn(read))
        throw inputError(where + ": the column " + std::string(taxsim::columnName(*missing)) +
                         " is required");
    Header h;
    h.columns = std::move(read.columns);
    h.names = std::move(read.names);
    if (weight) {
        std::string name = *weight;
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        const auto at = std::find(h.names.begin(), h.names.end(), name);
        if (at == h.names.end())
            throw inputError(where + ": there is no weight column " + shownField(*weight));
        h.weightField = static_cast<std::size_t>(at - h.names.begin());
    }
    return h;
}

// What a worker made of a block: its records (deciles) or its sums by class, or the first bad
// row's message.
struct BlockResult {
    std::vector<Record> records;
    std::vector<tables::Sums> classes;
    double weight = 0;
    std::optional<std::string> problem;
};

BlockResult computeBlock(const std::string& block, long firstLine, const Header& header,
                         const TaxLaw& reformLaw, tables::Grouping grouping) {
    BlockResult result;
    if (grouping == tables::Grouping::AgiClass) result.classes.assign(tables::kAgiClasses, {});
    try {
        CsvReader reader(std::string_view(block), firstLine);
        std::vector<std::string_view> fields;
        taxsim::Row row;
        while (reader.next(fields)) {
            const std::string where = "line " + std::to_string(reader.line());
            if (fields.size() != header.columns.size())
                throw inputError(where + ": " + std::to_string(fields.size()) +
                                 " fields, the header has " +
                                 std::to_string(header.columns.size()));
            row = taxsim::Row{};
            double weight = 1;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                const std::optional<double> value = readNumberField(fields[i]);
                const std::string column = ", column " + shownField(header.names[i]);
                if (header.weightField == i) {
                    if (!value || trimmedField(fields[i]).empty() || !(*value >= 0) ||
                        !std::isfinite(*value))
                        throw inputError(where + column + ": the weight \"" +
                                         shownField(fields[i]) + "\" is not a number of 0 or more");
                    weight = *value;
                    if (!header.columns[i]) continue;
                }
                if (!value)
                    throw inputError(where + column + ": \"" + shownField(fields[i]) +
                                     "\" is not a number");
                if (!(std::fabs(*value) <= taxsim::kLargestRowAmount))
                    throw inputError(where + column +
                                     ": is too large: amounts up to 100,000,000,000 are "
                                     "accepted");
                if (header.columns[i])
                    row[*header.columns[i]] = *value;
                else if (*value != 0)
                    throw inputError(where + column +
                                     ": this calculator does not read the column; a value "
                                     "other than 0 would be ignored");
            }
            if (const auto problem = taxsim::checkRow(row))
                throw inputError(where + ", column " +
                                 std::string(taxsim::columnName(problem->column)) + ": " +
                                 problem->what);
            // The tables need no marginal rates.
            row[taxsim::Mtr] = 0;
            const taxsim::Results now = taxsim::computeRow(row, taxsim::Precision::Double);
            const taxsim::Results then =
                taxsim::computeRow(row, taxsim::Precision::Double, reformLaw);
            const Record r{now.v10, weight, now.fiitax, then.fiitax};
            result.weight += weight;
            if (grouping == tables::Grouping::AgiClass)
                result.classes[tables::agiClassOf(r.agi)].add(r);
            else
                result.records.push_back(r);
        }
    } catch (const CommandError& e) {
        result.problem = e.what();
    } catch (const CsvError& e) {
        result.problem = e.what();
    }
    return result;
}

// Reads the input in blocks of whole lines (a line break inside quotes is no end of line).
class BlockReader {
public:
    explicit BlockReader(std::istream& in) : in_(in) {}

    // The next block, and the number of its first line; false at the end.
    bool next(std::string& block, long& firstLine) {
        while (!eof_ && carry_.size() < kBlockBytes) fill();
        if (carry_.empty()) return false;
        std::size_t cut = eof_ ? carry_.size() : lastLineEnd();
        while (cut == 0 && !eof_) {
            if (carry_.size() > kMostBlockBytes)
                throw inputError("line " + std::to_string(line_) + ": a record longer than 16 MiB");
            fill();
            cut = eof_ ? carry_.size() : lastLineEnd();
        }
        block.assign(carry_, 0, cut);
        carry_.erase(0, cut);
        firstLine = line_;
        line_ += std::count(block.begin(), block.end(), '\n');
        return true;
    }

private:
    static constexpr std::size_t kBlockBytes = 1 << 20;
    static constexpr std::size_t kMostBlockBytes = 16 << 20;

    void fill() {
        const std::size_t had = carry_.size();
        carry_.resize(had + kBlockBytes);
        in_.read(carry_.data() + had, static_cast<std::streamsize>(kBlockBytes));
        carry_.resize(had + static_cast<std::size_t>(in_.gcount()));
        if (in_.bad()) throw inputError("the input cannot be read");
        if (!in_) eof_ = true;
    }

    // Just past the last line break outside quotes, or 0.
    std::size_t lastLineEnd() const {
        if (std::memchr(carry_.data(), '"', carry_.size()) == nullptr) {
            const void* p = ::memrchr(carry_.data(), '\n', carry_.size());
            return p ? static_cast<std::size_t>(static_cast<const char*>(p) - carry_.data()) + 1
                     : 0;
        }
        bool quoted = false;
        std::size_t end = 0;
        for (std::size_t i = 0; i < carry_.size(); ++i) {
            if (carry_[i] == '"') quoted = !quoted;
            if (carry_[i] == '\n' && !quoted) end = i + 1;
        }
        return end;
    }

    std::istream& in_;
    std::string carry_;
    bool eof_ = false;
    long line_ = 1;
};

// The sorted runs of records in a private scratch file (domain/scratch_file.h).
class RunSpool {
public:
    RunSpool() {
        if (!file_.ok()) throw runFailure(file_.reason());
    }

    struct Run {
        std::int64_t offset;
        std::size_t count;
    };

    void write(const std::vector<Record>& records) {
        const std::int64_t at = file_.append(records.data(), records.size() * sizeof(Record));
        if (at < 0) throw runFailure("the temporary file cannot be written: " + file_.reason());
        runs_.push_back({at, records.size()});
    }

    void read(std::int64_t offset, Record* into, std::size_t count) {
        if (!file_.readAt(offset, into, count * sizeof(Record)))
            throw runFailure("the temporary file cannot be read: " + file_.reason());
    }

    const std::vector<Run>& runs() const { return runs_; }

private:
    ScratchFile file_;
    std::vector<Run> runs_;
};

// The records of every run in `before` order, into the builder: a k-way merge reading each
// run through a buffer, the buffers together at most kMergeBytes.
void mergeRuns(RunSpool& spool, tables::DecileBuilder& builder) {
    constexpr std::size_t kMergeBytes = 16 << 20;
    const auto& runs = spool.runs();
    const std::size_t each = std::max<std::size_t>(
        256, kMergeBytes / sizeof(Record) / std::max<std::size_t>(1, runs.size()));
    struct Cursor {
        RunSpool::Run run;
        std::size_t taken = 0;  // records of the run read into the buffer so far
        std::vector<Record> buffer;
        std::size_t at = 0;
    };
    std::vector<Cursor> cursors(runs.size());
    auto refill = [&](Cursor& c) {
        const std::size_t n = std::min(each, c.run.count - c.taken);
        c.buffer.resize(n);
        spool.read(c.run.offset + static_cast<std::int64_t>(c.taken * sizeof(Record)),
                   c.buffer.data(), n);
        c.taken += n;
        c.at = 0;
        return n > 0;
    };
    auto later = [&](std::size_t a, std::size_t b) {
        return tables::before(cursors[b].buffer[cursors[b].at], cursors[a].buffer[cursors[a].at]);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        cursors[i].run = runs[i];
        if (refill(cursors[i])) heap.push(i);
    }
    while (!heap.empty()) {
        const std::size_t i = heap.top();
        heap.pop();
        Cursor& c = cursors[i];
        builder.add(c.buffer[c.at]);
        if (++c.at < c.buffer.size() || refill(c)) heap.push(i);
    }
}

std::istream& openInput(const std::vector<std::string>& files, std::istream& standardInput,
                        std::ifstream& opened, std::string& name) {
    if (files.size() > 1) throw usageError("one input file only");
    if (files.empty()) throw usageError("the input is needed: a FILE, or - for standard input");
    if (files.front() == "-") {
        name = "standard input";
        return standardInput;
    }
    name = files.front();
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec))
        throw inputError(cannotRead(name, "it is a folder"));
    errno = 0;
    opened.open(name, std::ios::binary);
    if (!opened) throw inputError(cannotOpen(name, lastSystemReason()));
    return opened;
}

int runTables(const TablesArgs& a, CommandIo& io) {
    const tables::Grouping grouping =
        a.by == "agi" ? tables::Grouping::AgiClass : tables::Grouping::Decile;
    std::optional<LoadedReform> reform;
    if (a.reform) reform.emplace(loadReform(*a.reform));
    const TaxLaw& reformLaw = lawOf(reform);
    std::ifstream opened;
    std::string inputName;
    std::istream& in = openInput(a.files, io.in, opened, inputName);
    std::optional<OutputFile> chart;
    if (a.svgFile) {
        chart.emplace(*a.svgFile);
        if (!chart->ok()) throw runFailure(cannotWrite(*a.svgFile, chart->reason()));
    }

    // The header: the first line of the first block.
    BlockReader blocks(in);
    std::string block;
    long firstLine = 1;
    if (!blocks.next(block, firstLine))
        throw inputError("the input is empty: a header row of column names comes first");
    Header header;
    std::size_t headerEnd = 0;
    {
        try {
            CsvReader reader{std::string_view(block)};
            std::vector<std::string_view> fields;
            if (!reader.next(fields))
                throw inputError("the input is empty: a header row of column names comes first");
            header = readHeader(fields, a.weight);
        } catch (const CsvError& e) {
            throw inputError(e.what());
        }
        // The header is one line unless quotes hold a line break: find its end as the blocks do.
        bool quoted = false;
        while (headerEnd < block.size() && (quoted || block[headerEnd] != '\n')) {
            if (block[headerEnd] == '"') quoted = !quoted;
            ++headerEnd;
        }
        if (headerEnd < block.size()) ++headerEnd;
    }
    const long headerLines =
        std::count(block.begin(), block.begin() + static_cast<long>(headerEnd), '\n');
    block.erase(0, headerEnd);
    firstLine += headerLines;

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::deque<std::future<BlockResult>> pending;
    auto launch = [&](std::string text, long line) {
        pending.push_back(std::async(
            std::launch::async, [text = std::move(text), line, &header, &reformLaw, grouping] {
                return computeBlock(text, line, header, reformLaw, grouping);
            }));
    };

    // The records gathered into sorted runs; one run that fits stays in memory.
    constexpr std::size_t kRunRecords = std::size_t{1} << 19;  // 16 MiB of records
    std::vector<Record> run;
    std::optional<RunSpool> spool;
    std::future<void> writing;
    std::vector<tables::Sums> classes(tables::kAgiClasses);
    double totalWeight = 0;
    auto sortAndSpool = [&](std::vector<Record> records) {
        if (!spool) spool.emplace();
        if (writing.valid()) writing.get();
        writing = std::async(std::launch::async, [&s = *spool, r = std::move(records)]() mutable {
            std::sort(r.begin(), r.end(), tables::before);
            s.write(r);
        });
    };
    auto consume = [&] {
        BlockResult r = pending.front().get();
        pending.pop_front();
        if (r.problem) throw inputError(*r.problem);
        totalWeight += r.weight;
        if (grouping == tables::Grouping::AgiClass) {
            for (std::size_t c = 0; c < classes.size(); ++c) classes[c].add(r.classes[c]);
            return;
        }
        for (const Record& rec : r.records) {
            run.push_back(rec);
            if (run.size() == kRunRecords) {
                sortAndSpool(std::move(run));
                run = {};
                run.reserve(kRunRecords);
            }
        }
    };
    try {
        if (!block.empty()) launch(std::move(block), firstLine);
        while (blocks.next(block, firstLine)) {
            while (pending.size() >= cores + 1) consume();
            launch(std::move(block), firstLine);
        }
        while (!pending.empty()) consume();
    } catch (...) {
        for (auto& p : pending)
            if (p.valid()) p.wait();
        if (writing.valid()) writing.wait();
        throw;
    }

    tables::Table table;
    if (grouping == tables::Grouping::AgiClass) {
        table.grouping = grouping;
        table.groups = classes;
        for (const tables::Sums& s : classes) table.total.add(s);
    } else {
        tables::DecileBuilder builder(totalWeight);
        if (!spool) {
            std::sort(run.begin(), run.end(), tables::before);
            for (const Record& r : run) builder.add(r);
        } else {
            if (!run.empty()) sortAndSpool(std::move(run));
            if (writing.valid()) writing.get();
            mergeRuns(*spool, builder);
        }
        table = builder.finish();
    }

    const std::string provenance = provenanceWith(reform);
    const std::string title =
        "Tax change by " +
        std::string(grouping == tables::Grouping::Decile ? "decile of AGI" : "AGI class") +
        " (current law), " + printable(inputName) + ", " +
        (reform ? "reform " + printable(reform->file) : "no reform");
    if (a.format == "json") {
        io.out << tables::json(table, title, provenance);
    } else if (a.format == "csv") {
        io.out << provenance << "\n" << tables::csv(table);
    } else {
        io.out << provenance << "\n" << tables::text(table, title);
    }
    errno = 0;
    if (!io.out.flush()) throw runFailure(cannotWrite("standard output", lastSystemReason()));
    if (chart) {
        chart->stream() << tables::svg(table, title);
        if (!chart->commit()) throw runFailure(cannotWrite(*a.svgFile, chart->reason()));
    }
    return kExitDone;
}

}  // namespace

const Command& tablesEntry() {
    static const Command command = [] {
        Command c;
        c.name = "tables";
        c.summary = "a sample of TAXSIM rows under the law and a reform, as weighted tables";
        c.description =
            R"(Reads rows of TAXSIM input (FILE, or standard input for -) as taxsim does, each with a
weight (the column --weight names; 1 without it), computes each row's fiitax under the current
law and under the reform (double precision), and writes the weighted table: for each decile of
AGI under the current law (or, with --by agi, each 1990 AGI class: below 10,000, 10,000-20,000,
20,000-30,000, 30,000-50,000, 50,000-100,000, 100,000-200,000, 200,000 and over, each including
its lower edge) the weighted number of returns, total AGI, total fiitax under each law, the
change in total and in percent, the average change per return, and the percent of returns
whose tax rises and falls by at least one cent; a total row last.

Deciles are by weight: the returns sorted by AGI, each decile a tenth of the total weight, a
group of returns of equal AGI wholly in the decile where the middle of its cumulative weight
falls (exactly on a tenth: the higher decile). A percent change whose current-law total is 0
or below is left empty (null in JSON). The rows are computed on every core; for the deciles
the returns' figures (32 bytes each) are sorted in runs of 16 MiB in a private temporary file
in TMPDIR and merged, so memory stays bounded whatever the input.
)";
        c.footer =
            R"(Exit status: 0 done; 1 the output, the chart or the temporary file could not be written; 2 a
bad argument, an unreadable input or reform file, a refused reform, or a bad row (the message
names its line and column).
)";
        c.options = {
            valueOption("--reform", "FILE", &TablesArgs::reform,
                        "the reform file (JSON, see 'quorvale law'); without it the reform is "
                        "the current law",
                        Values::Files),
            valueOption("--weight", "COLUMN", &TablesArgs::weight,
                        "the column of each row's weight (default weight 1)"),
            choiceOption("--by", &TablesArgs::by, {"decile", "agi"},
                         "group by decile of AGI (default) or by 1990 AGI class"),
            choiceOption("--format", &TablesArgs::format, {"text", "csv", "json"},
                         "the table as aligned text (default), CSV or JSON"),
            valueOption("--svg", "CHART", &TablesArgs::svgFile,
                        "also draw the change in total fiitax by group as an SVG bar chart",
                        Values::Files),
            positionalArguments("FILE", &TablesArgs::files,
                                "the rows to read; - is standard input"),
        };
        c.options.back().synopsis = "FILE|-";
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<TablesArgs>(tablesEntry(), args, io, runTables);
        };
        return c;
    }();
    return command;
}

}  // namespace quorvale
