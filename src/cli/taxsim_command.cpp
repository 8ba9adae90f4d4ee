#include "cli/taxsim_command.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

#include "calc/csv.h"
#include "calc/number_field.h"
#include "calc/taxsim.h"
#include "calc/taxsim_input.h"
#include "calc/taxsim_output.h"
#include "calc/work_pool.h"
#include "cli/command_line.h"
#include "cli/provenance.h"
#include "cli/reform_option.h"
#include "domain/tool_files.h"

namespace quorvale {
namespace {

using taxsim::Column;

using taxsim::shownField;

// The columns of the header: the column each field feeds, or none for a name this calculator
// does not read.
struct Header {
    std::vector<std::optional<Column>> columns;
    std::vector<std::string> names;
    std::optional<std::size_t> idField;
};

Header readHeader(const std::vector<std::string_view>& fields, long line) {
    const std::string where = "header (line " + std::to_string(line) + ")";
    taxsim::InputHeader read;
    try {
        read = taxsim::readInputHeader(fields);
    } catch (const taxsim::HeaderProblem& e) {
        throw inputError(where + ": " + e.what());
    }
    const std::optional<Column> missing = taxsim::missingRequiredColumn(read);
    Header h;
    h.columns = std::move(read.columns);
    h.names = std::move(read.names);
    for (std::size_t i = 0; i < h.columns.size(); ++i)
        if (h.columns[i] == taxsim::TaxsimId) h.idField = i;
    if (fields.size() == 1 && !h.columns.front())
        throw inputError(where + ": the line has no commas: the input must be comma-separated, " +
                         "a header of column names and then one row per return");
    if (missing)
        throw inputError(where + ": the column " + std::string(taxsim::columnName(*missing)) +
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

// A bad row, found where its number within its chunk is all that is known: the message is
// "row " + its number + `rest`.
struct RowError {
    long rowInChunk;
    std::string where;  // " (taxsimid 103, " or " ("
    long line;          // as the chunk's reader counted it
    std::string what;
};

// A malformed record, its line as the chunk's reader counted it.
struct RecordError {
    long line;
    std::string reason;
    bool tooLong;
};

// Bytes that grow without a value given to each: the input is read straight into them.
class Bytes {
public:
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    std::string_view view() const { return {data_.get(), size_}; }
    // Room for n bytes more at the end, for `grew`.
    char* room(std::size_t n) {
        if (capacity_ - size_ < n) {
            const std::size_t capacity = std::max(size_ + n, 2 * capacity_);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (size_ > 0) std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void grew(std::size_t n) { size_ += n; }
    void cut(std::size_t n) { size_ = std::min(size_, n); }
    void assign(std::string_view text) {
        size_ = 0;
        if (text.empty()) return;
        std::memcpy(room(text.size()), text.data(), text.size());
        size_ = text.size();
    }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

// Whole records of the input and the line the first begins on.
struct Chunk {
    Bytes text;
    long firstLine = 1;
    // No record ends within the text and it is longer than any record may be: its reading must
    // fail.
    bool overlong = false;
    std::string output;  // a buffer for the output, empty
};

// What a chunk gives: the output of its rows up to the first bad one, and the failure.
struct ChunkOutput {
    std::string text;
    Bytes input;  // the chunk's text, given back to be used again
    long rows = 0;
    long firstLine = 1;  // the number its reader gave the chunk's first line
    long lines = 0;      // the line ends of the chunk
    std::optional<RowError> rowError;
    std::optional<RecordError> recordError;
    std::exception_ptr error;
    // Where the rows stopped when the output had grown to kMostChunkOutput: the rest of the
    // chunk's text, from here, is a chunk of its own, read next. And whether the chunk (so its
    // rest) held no record end.
    std::optional<std::size_t> restFrom;
    bool overlong = false;
};

// The rows of the input, as far as the header and the first row have set them.
struct RunSettings {
    std::optional<Header> header;
    std::optional<double> idtl;  // of the first row: it chooses the output of every row
    bool provenance = false;
    taxsim::Precision precision = taxsim::Precision::Double;
    const TaxLaw* law = &kTaxLaw1990;  // the 1990 law, or a reform's
    std::string provenanceText = provenanceLine();
};

// The most output a chunk makes before the rest of its rows go to a chunk of their own: a
// chunk's rows of the same size may give outputs of very different sizes (a line of 48
// columns for a row of three short fields, a text report of 4 KB for each row of idtl 5).
constexpr std::size_t kMostChunkOutput = std::size_t{3} << 18;

// The output of a chunk written where it goes: the lines of rows put straight into the text,
// which grows in large steps and is cut to what was written at the end.
class InPlace {
public:
    explicit InPlace(std::string& text) : text_(text), used_(text.size()) {}
    ~InPlace() {
        if (!whole_) text_.resize(used_);
    }
    InPlace(const InPlace&) = delete;
    InPlace& operator=(const InPlace&) = delete;

    // Room for a line of a row.
    char* room() {
        if (whole_) used_ = text_.size(), whole_ = false;
        if (text_.size() - used_ < taxsim::kOutputRowBytes)
            text_.resize(std::max(2 * text_.size(), used_ + (std::size_t{1} << 16)));
        return text_.data() + used_;
    }
    void wrote(const char* end) { used_ = static_cast<std::size_t>(end - text_.data()); }
    std::size_t size() const { return whole_ ? text_.size() : used_; }
    // The text as written so far, to add to as a string.
    std::string& all() {
        if (!whole_) text_.resize(used_), whole_ = true;
        return text_;
    }

private:
    std::string& text_;
    std::size_t used_;
    bool whole_ = true;  // the text is just what was written
};

// The longest line read by its commas found at once; a longer one is read field by field.
constexpr std::size_t kMostCommaBits = 4096;

class ChunkRows {
public:
    // Reads `chunk` (for the first chunks, whose settings are not yet complete, they are
    // completed here).
    ChunkRows(const Chunk& chunk, RunSettings& settings)
        : text_(chunk.text.view()), reader_(text_, chunk.firstLine), settings_(settings) {}

    void read(ChunkOutput& out, bool overlong) {
        out.overlong = overlong;
        try {
            rows(out);
            if (out.restFrom) {
                out.lines = reader_.lineEndsRead();  // the rest counts its own
                return;
            }
            if (overlong) throw CsvError(reader_.line() + 1, "a record is longer than 1 MiB", true);
        } catch (const RowError& e) {
            out.rowError = e;
        } catch (const CsvError& e) {
            out.recordError = RecordError{e.line(), e.reason(), e.tooLong()};
        } catch (...) {
            out.error = std::current_exception();
        }
        // The line ends the reader passed, and those of the text it did not come to.
        const std::string_view rest = text_.substr(reader_.bytesRead());
        out.lines =
            reader_.lineEndsRead() + static_cast<long>(std::count(rest.begin(), rest.end(), '\n'));
    }

private:
    void rows(ChunkOutput& out) {
        if (!settings_.header) {
            if (!reader_.next(fields_)) return;
            settings_.header = readHeader(fields_, reader_.line());
            if (settings_.provenance) out.text += settings_.provenanceText + "\r\n";
        }
        const Header& header = *settings_.header;
        InPlace text(out.text);
        columnOf_.clear();
        for (const auto& c : header.columns) columnOf_.push_back(c ? *c : -1);
        absent_.clear();
        for (int c = 0; c < taxsim::kColumnCount; ++c)
            if (std::find(columnOf_.begin(), columnOf_.end(), c) == columnOf_.end())
                absent_.push_back(c);
        taxsim::Row row;
        while (reader_.next(record_)) {
            // A plain line of simple numbers is read as it is split; any other record, and a
            // line whose row is refused, field by field (the one place its message is made).
            if (!record_.plain || !simpleRow(record_.line, row) || taxsim::checkRow(row)) {
                if (record_.plain)
                    CsvReader::splitAtCommas(record_.line, fields_);
                else
                    fields_.swap(record_.fields);
                readRow(header, out.rows + 1, row);
            }
            if (!settings_.idtl) {
                settings_.idtl = row[taxsim::Idtl];
                if (*settings_.idtl != 5) text.all() += taxsim::outputHeader(*settings_.idtl == 2);
            }
            const taxsim::Results results =
                taxsim::computeRow(row, settings_.precision, *settings_.law);
            if (*settings_.idtl == 5)
                taxsim::appendReport(text.all(), row, results,
                                     taxsim::dollarMore(row, settings_.precision, *settings_.law));
            else
                text.wrote(taxsim::putOutputRow(text.room(), row, results, *settings_.idtl == 2));
            ++out.rows;
            if (text.size() >= kMostChunkOutput && reader_.betweenRecords() &&
                reader_.bytesRead() < text_.size()) {
                out.restFrom = reader_.bytesRead();
                return;
            }
        }
    }

    // The row of a plain line whose fields are all simple numbers, as many as the header's, 0
    // in each column this calculator does not read; false for any other line.
    bool simpleRow(std::string_view line, taxsim::Row& row) const {
        // The columns of the header are each given a value; the others keep those of an empty
        // row.
        static const taxsim::Row kEmpty;
        for (int c : absent_)
            row.values[static_cast<std::size_t>(c)] = kEmpty.values[static_cast<std::size_t>(c)];
        const std::size_t count = columnOf_.size();
        // The commas found all at once, then each field read between two of them: the fields
        // are read independently of each other. The line lies in the chunk's text, whose bytes
        // after the line may be looked at.
        if (line.size() > kMostCommaBits) return simpleFieldsOneByOne(line, row);
        const char* const readable = text_.data() + text_.size();
        std::uint64_t commas[kMostCommaBits / 64 + 1];
        const std::size_t words = taxsim::commaBits(line.data(), line.size(), readable, commas);
        const char* const begin = line.data();
        const char* p = begin;
        const int* const columnOf = columnOf_.data();
        std::size_t word = 0;
        std::uint64_t bits = commas[0];
        for (std::size_t i = 0; i < count; ++i) {
            const char* end = begin + line.size();
            if (i + 1 < count) {
                while (bits == 0) {
                    if (++word == words) return false;  // fewer fields than the header's
                    bits = commas[word];
                }
                end = begin + 64 * word + static_cast<std::size_t>(std::countr_zero(bits));
                bits &= bits - 1;
            }
            double value = 0;
            if (!taxsim::simpleField(p, end, readable, value)) return false;
            if (columnOf[i] >= 0)
                row.values[static_cast<std::size_t>(columnOf[i])] = value;
            else if (value != 0)
                return false;
            p = end + 1;
        }
        // No more fields than the header's.
        if (bits != 0) return false;
        while (++word < words)
            if (commas[word] != 0) return false;
        return true;
    }

    // The same reading of a long line, each field up to its comma.
    bool simpleFieldsOneByOne(std::string_view line, taxsim::Row& row) const {
        const char* p = line.data();
        const char* const end = p + line.size();
        const std::size_t count = columnOf_.size();
        for (std::size_t i = 0; i < count; ++i) {
            double value;
            p = taxsim::simpleNumber(p, end, value);
            if (!p) return false;
            if (columnOf_[i] >= 0)
                row.values[static_cast<std::size_t>(columnOf_[i])] = value;
            else if (value != 0)
                return false;
            if (i + 1 < count) {
                if (p == end) return false;  // fewer fields than the header's
                ++p;                         // the comma
            }
        }
        return p == end;  // no more fields than the header's
    }

    // Where a bad row is: "row 3 (taxsimid 103, line 4)", without "row 3".
    [[noreturn]] void badRow(const Header& header, long rowInChunk, const std::string& what) {
        std::string where = " (";
        if (header.idField && *header.idField < fields_.size())
            if (readNumberField(fields_[*header.idField]))  // as it was given
                where += "taxsimid " + shownField(trimmedField(fields_[*header.idField])) + ", ";
        throw RowError{rowInChunk, where, reader_.line(), what};
    }

    void readRow(const Header& header, long rowInChunk, taxsim::Row& row) {
        if (fields_.size() != header.columns.size())
            badRow(header, rowInChunk,
                   ": " + std::to_string(fields_.size()) + " fields, the header has " +
                       std::to_string(header.columns.size()));
        row = taxsim::Row{};
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            // Most fields are short whole numbers: read at once, any other through the reader.
            double value = 0;
            if (!shortWholeNumber(fields_[i], value)) {
                const std::optional<double> read = readNumberField(fields_[i]);
                if (!read || !(std::fabs(*read) <= taxsim::kLargestRowAmount))
                    badRow(header, rowInChunk,
                           ", column " + shownField(header.names[i]) + ": " +
                               fieldProblem(fields_[i], read));
                value = *read;
            }
            if (header.columns[i])
                row[*header.columns[i]] = value;
            else if (value != 0)
                badRow(header, rowInChunk,
                       ", column " + shownField(header.names[i]) + ": " +
                           fieldProblem(fields_[i], value));
        }
        if (const auto problem = taxsim::checkRow(row)) {
            std::string what = problem->what;
            // A taxsimid that is no whole number is quoted as it was given.
            if (problem->column == taxsim::TaxsimId && header.idField)
                what = "taxsimid \"" + shownField(trimmedField(fields_[*header.idField])) +
                       "\" is not a whole number";
            badRow(header, rowInChunk,
                   ", column " + std::string(taxsim::columnName(problem->column)) + ": " + what);
        }
    }

    static std::string fieldProblem(std::string_view text, std::optional<double> value) {
        if (!value) return "\"" + shownField(text) + "\" is not a number";
        if (!(std::fabs(*value) <= taxsim::kLargestRowAmount))
            return shownField(trimmedField(text)) +
                   " is too large: amounts up to 100,000,000,000 are accepted (beyond them the "
                   "tax in double precision no longer keeps its cents)";
        return "this calculator does not read the column; a value other than 0 would be ignored";
    }

    std::string_view text_;
    CsvReader reader_;
    RunSettings& settings_;
    CsvReader::Record record_;
    std::vector<std::string_view> fields_;
    std::vector<int> columnOf_;  // the column of each field of the header, or -1
    std::vector<int> absent_;    // the columns the header does not name
};

// A pipe's buffer made 1 MiB (the most an unprivileged program may ask, by default), when `fd`
// is a pipe: a pipe of 64 KiB between two programs exchanging gigabytes switches between them
// for every 64 KiB. Nothing changes when it is not a pipe or the system refuses.
void widenPipe(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode)) ::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
}

// The input in blocks: a descriptor (standard input, a file) or, for callers that give one, a
// stream.
class BlockInput {
public:
    explicit BlockInput(int fd) : fd_(fd) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
            fileSize_ = static_cast<double>(st.st_size);
    }
    explicit BlockInput(std::istream& in) : in_(&in) {}

    // A pipe of the input gets room for more than its default 64 KiB: fewer switches between
    // the writer and this program.
    void widenPipe() const {
        if (fd_ >= 0) quorvale::widenPipe(fd_);
    }

    // Whether a read now would wait for more input.
    bool wouldWait() const {
        if (in_) return false;
        pollfd ready{fd_, POLLIN, 0};
        int polled;
        do polled = ::poll(&ready, 1, 0);
        while (polled < 0 && errno == EINTR);
        return polled == 0;
    }
    // Up to n bytes at `into`; 0 at the end; -1 when the input cannot be read.
    long read(char* into, std::size_t n) {
        if (in_) {
            in_->read(into, static_cast<std::streamsize>(n));
            if (in_->bad()) return -1;
            return static_cast<long>(in_->gcount());
        }
        ssize_t got;
        do got = ::read(fd_, into, n);
        while (got < 0 && errno == EINTR);
        return static_cast<long>(got);
    }
    // The size of a regular file, for the percent of the progress line; 0 for others.
    double fileSize() const { return fileSize_; }

private:
    int fd_ = -1;
    std::istream* in_ = nullptr;
    double fileSize_ = 0;
};

// The rows on a pool of threads, chunk by chunk, written in the order of the input. The first
// chunks (up to the first row, which chooses the output) are read on the calling thread.
class Run {
public:
    Run(BlockInput& in, std::ostream& out, RunSettings settings, unsigned jobs,
        std::ostream* progress)
        : in_(in), out_(out), settings_(std::move(settings)), jobs_(jobs), progress_(progress) {}

    ~Run() {
        stopping_ = true;
        pool_.reset();  // the chunks in flight end before their outputs go
    }

    // Throws CommandError or CsvError, after the rows before the bad one are written; returns
    // false when the output failed.
    bool all() {
        started_ = std::chrono::steady_clock::now();
        bool ended = false;
        while (!ended) {
            if (in_.wouldWait()) {
                // Whatever records are complete go now, and every answer is written before
                // the wait; while the input is only slower than the rows (a pipe), the chunks
                // in flight go on.
                cutChunk(false);
                if (!writeWhileWaiting()) return false;
            }
            const std::size_t block = blockBytes();
            const long got = in_.read(pending_.room(block), block);
            pending_.grew(static_cast<std::size_t>(std::max(got, 0L)));
            if (got < 0) {
                if (!drain()) return false;
                // Where the input stopped: after every chunk cut from it.
                for (; !inFlight_.empty(); inFlight_.pop_front()) {
                    const ChunkOutput o = inFlight_.front().get();
                    linesDone_ += o.lines;
                    if (o.restFrom) {
                        const std::string_view rest = o.input.view().substr(*o.restFrom);
                        linesDone_ += static_cast<long>(std::count(rest.begin(), rest.end(), '\n'));
                    }
                }
                throw CsvError(linesDone_ + 1, "the input cannot be read");
            }
            bytesRead_ += static_cast<double>(std::max(got, 0L));
            if (got == 0) {
                ended = true;
                cutChunk(true);
            } else if (pending_.size() >= block) {
                cutChunk(false);
            }
            if (failed_) break;
        }
        if (!drain()) return false;
        if (failed_) std::rethrow_exception(failed_);
        if (!settings_.header)
            throw inputError("the input is empty: a header row of column names comes first");
        if (!settings_.idtl) {
            out_ << taxsim::outputHeader(false);
            if (!out_.flush()) return false;
        }
        endProgress();
        return true;
    }

private:
    static constexpr std::size_t kBlockBytes = std::size_t{1} << 18;
    static constexpr std::size_t kLeastBlockBytes = std::size_t{1} << 11;
    // About the most output a chunk should make.
    static constexpr double kChunkOutputBytes = 640 * 1024;

    // The bytes read at a time, and from which what is read becomes a chunk: 256 KiB, fewer
    // at first and when the output is many times the input (the text report of idtl 5 is some 25
    // times its rows, 48 columns for a row of two fields 30 times), so that the chunks in flight
    // and their buffers stay within the memory bound whatever the input.
    std::size_t blockBytes() const {
        // The first chunks, before any has shown what its rows give, are small.
        if (!(outputPerInput_ > 0)) return kLeastBlockBytes;
        const double fitting = kChunkOutputBytes / outputPerInput_;
        if (fitting >= static_cast<double>(kBlockBytes)) return kBlockBytes;
        return std::max(kLeastBlockBytes, static_cast<std::size_t>(fitting));
    }

    // The complete records at the start of what is read become a chunk (at the end of the
    // input, all of it).
    void cutChunk(bool atEnd) {
        if (pending_.size() == 0 || failed_) return;
        std::size_t end = atEnd ? pending_.size() : recordsEnd();
        bool overlong = false;
        if (end == 0) {
            if (pending_.size() <= kCsvMostRecordBytes + 2) return;
            end = pending_.size();
            overlong = true;
        }
        Chunk chunk;
        chunk.overlong = overlong;
        // The text read becomes the chunk's, and what follows its records moves to a spare
        // buffer: no copy of the records, and no new memory for each chunk.
        chunk.text = std::move(pending_);
        pending_ = spareInput();
        pending_.assign(chunk.text.view().substr(end));
        chunk.text.cut(end);
        // What follows the records was scanned already, from outside quotes (after the last
        // record end) to the quote state kept; after the end or an overlong text, nothing is.
        const bool whole = atEnd || overlong;
        scanned_ = whole ? 0 : scanned_ - end;
        scanQuoted_ = whole ? false : scanQuoted_;
        scanEnd_ = 0;
        chunk.output = spare();
        give(std::move(chunk));
    }

    // Where the last record ending in pending_ ends (after its line end), or 0. What is read
    // always begins at a record, outside quotes. Only the bytes read since the last call are
    // scanned, from the quote state where that one stopped: a record of many blocks (a long
    // quoted field) costs its bytes once, not once a block. Outside quotes the line ends are
    // found with memrchr up to the next quote, inside with memchr for the closing quote (a
    // doubled quote closes and opens again).
    std::size_t recordsEnd() {
        const char* p = pending_.data();
        const std::size_t n = pending_.size();
        std::size_t i = scanned_;
        while (i < n) {
            const void* q = std::memchr(p + i, '"', n - i);
            const std::size_t quote =
                q ? static_cast<std::size_t>(static_cast<const char*>(q) - p) : n;
            if (!scanQuoted_)
                if (const void* last = ::memrchr(p + i, '\n', quote - i))
                    scanEnd_ = static_cast<std::size_t>(static_cast<const char*>(last) - p) + 1;
            if (!q) break;
            scanQuoted_ = !scanQuoted_;
            i = quote + 1;
        }
        scanned_ = n;
        return scanEnd_;
    }

    void give(Chunk chunk) {
        if (jobs_ > 1 && settings_.idtl && !pool_) {
            // No thread to be had from the system: the rows are computed here, as with one job.
            try {
                pool_ = std::make_unique<WorkPool>(jobs_);
            } catch (const std::system_error&) {
                jobs_ = 1;
            }
        }
        if (jobs_ <= 1 || !settings_.idtl) {
            // Read here: one job, or the chunks that set the header and the output. Every chunk
            // before is written, so the lines of this one are counted from the input's first.
            if (!drain()) return;
            for (;;) {
                chunk.firstLine = linesDone_ + 1;
                ChunkOutput out;
                out.text = std::move(chunk.output);
                out.firstLine = chunk.firstLine;
                ChunkRows(chunk, settings_).read(out, chunk.overlong);
                out.input = std::move(chunk.text);
                std::optional<Chunk> rest = restOf(out);
                finish(out);
                if (!rest || failed_ || outputFailed_) return;
                chunk = std::move(*rest);
            }
        }
        submit(std::move(chunk), false);
        // The chunks in flight bound the memory: the oldest is written before another starts.
        while (inFlight_.size() > jobs_ + jobs_ / 2 + 1 ||
               (!inFlight_.empty() &&
                inFlight_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready))
            if (!writeFront()) return;
    }

    // The rest of a chunk whose rows stopped at the most output, as a chunk of its own.
    std::optional<Chunk> restOf(const ChunkOutput& out) {
        if (!out.restFrom) return std::nullopt;
        Chunk rest;
        rest.text = spareInput();
        rest.text.assign(out.input.view().substr(*out.restFrom));
        rest.overlong = out.overlong;
        rest.output = spare();
        return rest;
    }

    // A chunk to the pool: after those in flight, or (the rest of the chunk just written)
    // before them.
    void submit(Chunk chunk, bool first) {
        if (!pool_) pool_ = std::make_unique<WorkPool>(jobs_);
        chunk.firstLine = 1;
        auto task = std::make_shared<std::packaged_task<ChunkOutput()>>(
            [this, c = std::move(chunk), settings = &settings_]() mutable {
                ChunkOutput out;
                out.text = std::move(c.output);
                out.firstLine = c.firstLine;
                if (!stopping_) {
                    RunSettings copy = *settings;  // complete and no longer changed
                    ChunkRows(c, copy).read(out, c.overlong);
                } else {
                    counted(c, out);
                }
                out.input = std::move(c.text);
                return out;
            });
        if (first)
            inFlight_.push_front(task->get_future());
        else
            inFlight_.push_back(task->get_future());
        pool_->submit([task] { (*task)(); });
    }

    // The lines of a chunk, where it is not read.
    static void counted(const Chunk& chunk, ChunkOutput& out) {
        const std::string_view text = chunk.text.view();
        out.firstLine = chunk.firstLine;
        out.lines = static_cast<long>(std::count(text.begin(), text.end(), '\n'));
    }

    bool writeFront() {
        ChunkOutput out = inFlight_.front().get();
        inFlight_.pop_front();
        std::optional<Chunk> rest = restOf(out);
        finish(out);
        if (rest && !failed_ && !outputFailed_) submit(std::move(*rest), true);
        return !failed_ && !outputFailed_;
    }

    // The chunks in flight written as they are done while the input has nothing more; when
    // every one is written, the output is flushed: nothing is held back before a read that
    // waits. False when the output failed.
    bool writeWhileWaiting() {
        while (!inFlight_.empty() && !failed_ && !outputFailed_) {
            if (inFlight_.front().wait_for(std::chrono::milliseconds(1)) ==
                std::future_status::ready) {
                writeFront();
            } else if (!in_.wouldWait()) {
                return !outputFailed_;  // more input came first: read it
            }
        }
        return drain();
    }

    // Every chunk in flight written; false when the output failed.
    bool drain() {
        while (!inFlight_.empty() && !failed_ && !outputFailed_) writeFront();
        if (!outputFailed_ && !out_.flush()) outputFailed_ = true;
        return !outputFailed_;
    }

    // The output of a chunk written, and its failure kept for after it.
    void finish(ChunkOutput& out) {
        // A chunk read on the pool counts its lines from 1: the lines before it are added.
        const long before = linesDone_ + 1 - out.firstLine;
        linesDone_ += out.lines;
        if (failed_ || outputFailed_) return;
        out_.write(out.text.data(), static_cast<std::streamsize>(out.text.size()));
        if (!out_) outputFailed_ = true;
        if (const auto& e = out.rowError)
            failed_ = std::make_exception_ptr(
                inputError("row " + std::to_string(rowsDone_ + e->rowInChunk) + e->where + "line " +
                           std::to_string(before + e->line) + ")" + e->what));
        else if (const auto& r = out.recordError)
            failed_ = std::make_exception_ptr(CsvError(before + r->line, r->reason, r->tooLong));
        else if (out.error)
            failed_ = out.error;
        rowsDone_ += out.rows;
        if (out.rows > 0 && out.input.size() >= 1024)
            outputPerInput_ =
                static_cast<double>(out.text.size()) / static_cast<double>(out.input.size());
        recycle(std::move(out.text));
        recycle(std::move(out.input));
        if (failed_ || outputFailed_) {
            stopping_ = true;
            out_.flush();
        }
        showProgress();
    }

    // Buffers of chunks written, kept for the next chunks (as many as can be in flight).
    std::string spare() {
        if (spares_.empty()) return {};
        std::string s = std::move(spares_.back());
        spares_.pop_back();
        s.clear();
        return s;
    }
    void recycle(std::string s) {
        // A buffer grown far beyond a chunk's output (before the chunks were cut to fit) goes.
        if (s.capacity() > 4 * static_cast<std::size_t>(kChunkOutputBytes)) return;
        if (spares_.size() < 2 * (jobs_ + jobs_ / 2 + 3)) spares_.push_back(std::move(s));
    }
    Bytes spareInput() {
        if (spareInputs_.empty()) return {};
        Bytes b = std::move(spareInputs_.back());
        spareInputs_.pop_back();
        b.cut(0);
        return b;
    }
    void recycle(Bytes b) {
        if (spareInputs_.size() < 2 * (jobs_ + jobs_ / 2 + 3)) spareInputs_.push_back(std::move(b));
    }

    void showProgress() {
        if (!progress_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastShown_ < std::chrono::milliseconds(250)) return;
        lastShown_ = now;
        const double seconds = std::chrono::duration<double>(now - started_).count();
        char line[128];
        int n = std::snprintf(line, sizeof line, "\r%ld rows, %.0f rows a second", rowsDone_,
                              seconds > 0 ? static_cast<double>(rowsDone_) / seconds : 0.0);
        if (in_.fileSize() > 0 && n > 0 && n < static_cast<int>(sizeof line))
            n += std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ", %.0f%%",
                               100 * bytesRead_ / in_.fileSize());
        *progress_ << line << "   " << std::flush;
        shown_ = true;
    }
    void endProgress() {
        if (progress_ && shown_) *progress_ << "\r" << std::string(60, ' ') << "\r" << std::flush;
    }

    BlockInput& in_;
    std::ostream& out_;
    RunSettings settings_;
    unsigned jobs_;
    std::ostream* progress_;
    std::unique_ptr<WorkPool> pool_;
    std::deque<std::future<ChunkOutput>> inFlight_;
    std::atomic<bool> stopping_ = false;
    Bytes pending_;
    // How far recordsEnd has scanned pending_, whether within quotes there, and the end of the
    // last record it found.
    std::size_t scanned_ = 0;
    bool scanQuoted_ = false;
    std::size_t scanEnd_ = 0;
    std::vector<std::string> spares_;
    std::vector<Bytes> spareInputs_;
    long linesDone_ = 0;         // the line ends of the chunks written
    double outputPerInput_ = 0;  // the bytes of output a byte of input made in the last chunk
    long rowsDone_ = 0;
    double bytesRead_ = 0;
    std::exception_ptr failed_;
    bool outputFailed_ = false;
    std::chrono::steady_clock::time_point started_, lastShown_;
    bool shown_ = false;
};

struct TaxsimArgs {
    std::optional<std::string> provenance, jobs, reform;
    bool single = false;
    bool quiet = false;
    std::vector<std::string> files;
};

unsigned jobsOf(const std::optional<std::string>& given) {
    if (!given) return availableCores();
    const std::string_view text = *given;
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc{} || end != text.data() + text.size() || n < 1 || n > 1024)
        throw usageError("--jobs " + shownField(text) +
                         ": a whole number of threads from 1 to 1024");
    return n;
}

int runRows(const TaxsimArgs& a, CommandIo& io) {
    if (a.files.size() > 1) throw usageError("one input file only");
    const unsigned jobs = jobsOf(a.jobs);
    int fd = -1;
    struct Closer {
        int& fd;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } closer{fd};
    std::optional<BlockInput> input;
    if (!a.files.empty() && a.files.front() != "-") {
        const std::string& file = a.files.front();
        std::error_code ec;
        if (std::filesystem::is_directory(file, ec))
            throw inputError(cannotRead(file, "it is a folder"));
        errno = 0;
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw inputError(cannotOpen(file, lastSystemReason()));
        input.emplace(fd);
    } else if (&io.in == &std::cin) {
        // The program's own standard input: each answer is written before a wait.
        input.emplace(STDIN_FILENO);
    } else {
        input.emplace(io.in);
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
    RunSettings settings;
    settings.provenance = !a.provenance;
    settings.precision = a.single ? taxsim::Precision::Single : taxsim::Precision::Double;
    settings.law = &lawOf(reform);
    settings.provenanceText = provenanceWith(reform);
    std::ostream* progress =
        !a.quiet && &io.err == &std::cerr && ::isatty(STDERR_FILENO) == 1 ? &io.err : nullptr;
    input->widenPipe();
    if (&io.out == &std::cout) widenPipe(STDOUT_FILENO);
    Run run(*input, io.out, std::move(settings), jobs, progress);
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
ltcg, 0 none. A line (or a quoted record) longer than 1 MiB is refused (status 2). The rows are
computed in chunks on --jobs threads and written in their order, the same bytes for any
number; memory stays within about 64 MiB whatever the number of rows, and takes up to about
5 MiB more a thread when the records are near the 1 MiB limit.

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
            valueOption("--jobs", "N", &TaxsimArgs::jobs,
                        "compute on N threads (default: every processor the program may run "
                        "on); the output is the same for any N"),
            flagOption("--quiet", &TaxsimArgs::quiet,
                       "no progress line on standard error (there is none when standard error "
                       "is not a terminal)"),
            flagOption("--single", &TaxsimArgs::single,
                       "compute in the single precision of the screens (line 21 of a case "
                       "typed on the screens is its v28), marginal rates over 100 dollars"),
            reformOption(&TaxsimArgs::reform),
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
