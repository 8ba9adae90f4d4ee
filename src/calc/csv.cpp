/*
 * Splits CSV input into records, numbers each for error messages, and quotes fields for writing.
 * The input, a stream or a text in memory, is taken a line at a time. A line that needs no parsing
 * goes to the caller whole, as a view; others are fed to libcsv, whose callbacks queue finished
 * records until a call to next hands them out. Both paths share the line counters and the note of
 * whether the parser stands between records. Views handed out hold only until the next record is
 * asked for.
 */
#include "calc/csv.h"

#include <csv.h>

#include <cstring>

namespace quorvale {
namespace {

// Every character counts: a blank is part of a field, never trimmed.
int noSpace(unsigned char) { return 0; }

}  // namespace

CsvError::CsvError(long line, const std::string& what, bool tooLong)
    : std::runtime_error("line " + std::to_string(line) + ": " + what),
      line_(line),
      reason_(what),
      tooLong_(tooLong) {}

namespace {

[[noreturn]] void tooLong(long line, const char* what) {
    throw CsvError(line,
                   std::string("the ") + what +
                       " is longer than 1 MiB (1,048,576 bytes), the most a record may hold",
                   true);
}

}  // namespace

// Delegates with an empty text, then sets in_, which is what makes readLine take the stream
// instead of the memory. The stream is kept by address and must outlive the reader.
CsvReader::CsvReader(std::istream& in, long firstLine) : CsvReader(std::string_view{}, firstLine) {
    in_ = &in;
}

CsvReader::CsvReader(std::string_view text, long firstLine)
    : memory_(text),
      parser_(std::make_unique<csv_parser>()),
      firstLine_(firstLine),
      linesFed_(firstLine - 1),
      nextRecordLine_(firstLine) {
    // The strict flags make libcsv report a misplaced quote, and a quoted field still open at the
    // end of the input, as errors.
    if (csv_init(parser_.get(), CSV_STRICT | CSV_STRICT_FINI) != 0)
        throw std::runtime_error("cannot start the CSV reader");
    csv_set_space_func(parser_.get(), noSpace);
}

CsvReader::~CsvReader() { csv_free(parser_.get()); }

void CsvReader::onField(void* text, std::size_t length, void* self) {
    auto* r = static_cast<CsvReader*>(self);
    if (r->fieldCount_ == r->building_.size()) r->building_.emplace_back();
    r->building_[r->fieldCount_++].assign(static_cast<const char*>(text), length);
}

void CsvReader::onRecord(int, void* self) {
    auto* r = static_cast<CsvReader*>(self);
    r->building_.resize(r->fieldCount_);
    r->ready_.push_back(std::move(r->building_));
    r->readyLines_.push_back(r->nextRecordLine_);
    r->building_.clear();
    r->fieldCount_ = 0;
    r->nextRecordLine_ = r->linesFed_ + 1;
}

void CsvReader::fail() { throw CsvError(nextRecordLine_, csv_strerror(csv_error(parser_.get()))); }

// One more line of the input into line_, its line end kept; false at the end of the input.
// A line longer than the cap is refused as soon as the cap is passed, before more is read.
bool CsvReader::readLine() {
    if (!in_) {
        if (memoryAt_ == memory_.size()) return false;
        const char* const from = memory_.data() + memoryAt_;
        const std::size_t left = memory_.size() - memoryAt_;
        const void* const end = std::memchr(from, '\n', left);
        const std::size_t length =
            end ? static_cast<std::size_t>(static_cast<const char*>(end) - from) : left;
        // The line end is not counted, here or in readStreamLine.
        if (length > kCsvMostRecordBytes) tooLong(linesFed_ + 1, "line");
        line_ = std::string_view(from, end ? length + 1 : length);
        memoryAt_ += line_.size();
    } else if (!readStreamLine()) {
        return false;
    }
    ++linesFed_;
    // A blank line between records begins no record.
    if (fieldCount_ == 0 && (line_ == "\n" || line_ == "\r\n")) nextRecordLine_ = linesFed_ + 1;
    return true;
}

bool CsvReader::readStreamLine() {
    std::istream& in = *in_;
    chunk_.clear();
    char block[1 << 14];
    for (;;) {
        // Stops before the line end and leaves it in the stream, so it is taken separately below.
        // A longer line comes in blocks of at most 16,383 bytes, with the cap checked after each.
        in.get(block, sizeof block, '\n');
        chunk_.append(block, static_cast<std::size_t>(in.gcount()));
        if (in.bad()) throw CsvError(linesFed_ + 1, "the input cannot be read");
        if (chunk_.size() > kCsvMostRecordBytes) tooLong(linesFed_ + 1, "line");
        if (in.fail() && !in.eof()) in.clear();  // a line end came before any character
        const int next = in.eof() ? std::char_traits<char>::eof() : in.peek();
        if (next == '\n') {
            in.get();
            chunk_.push_back('\n');
            break;
        }
        if (next == std::char_traits<char>::eof()) {
            if (in.bad()) throw CsvError(linesFed_ + 1, "the input cannot be read");
            if (chunk_.empty()) return false;
            break;
        }
    }
    line_ = chunk_;
    return true;
}

void CsvReader::feed() {
    for (char c : line_) quotesSinceIdle_ += c == '"';
    // Doubled quotes add two and leave the parity alone, so an odd count means a quoted field is
    // still open. The line "a leaves one quote and the parser busy; a following b""c",d brings the
    // count to four and the parser back between records.
    parserIdle_ = quotesSinceIdle_ % 2 == 0 && !line_.empty() && line_.back() == '\n';
    bytesSinceIdle_ += line_.size();
    // The sum runs over all lines of an open record, so a quote that is never closed cannot draw
    // in the input without limit.
    if (!parserIdle_ && bytesSinceIdle_ > kCsvMostRecordBytes) tooLong(nextRecordLine_, "record");
    if (parserIdle_) quotesSinceIdle_ = 0, bytesSinceIdle_ = 0;
    if (csv_parse(parser_.get(), line_.data(), line_.size(), onField, onRecord, this) !=
        line_.size())
        fail();
}

bool CsvReader::next(std::vector<std::string>& fields) {
    // One line may finish no record, so lines are fed until something is queued. At the end of the
    // input csv_fini can still deliver a last record without a line end, hence one more pass
    // before false is returned.
    while (readyNext_ == ready_.size()) {
        ready_.clear();
        readyLines_.clear();
        readyNext_ = 0;
        if (finished_) return false;
        if (readLine()) {
            feed();
            continue;
        }
        finished_ = true;
        if (csv_fini(parser_.get(), onField, onRecord, this) != 0) fail();
    }
    recordLine_ = readyLines_[readyNext_];
    fields.swap(ready_[readyNext_++]);
    return true;
}

bool CsvReader::next(Record& record) {
    // Between records (nothing parsed and waiting, nothing begun in the parser), a line that
    // holds no quote and no carriage return but its line end is one record of plain fields: the
    // parser would split it at the commas just the same.
    while (readyNext_ == ready_.size() && parserIdle_ && !finished_) {
        if (!readLine()) break;
        std::string_view text = line_;
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.empty()) continue;  // a blank line
        if (std::memchr(text.data(), '"', text.size()) ||
            std::memchr(text.data(), '\r', text.size())) {
            feed();
            break;
        }
        record.plain = true;
        record.line = text;
        recordLine_ = linesFed_;
        // onRecord does not run for a plain line, so the start of the next record is moved on
        // here.
        nextRecordLine_ = linesFed_ + 1;
        return true;
    }
    record.plain = false;
    if (!next(held_)) return false;
    // These views point into held_, which the next parsed record replaces.
    record.fields.assign(held_.begin(), held_.end());
    return true;
}

void CsvReader::splitAtCommas(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    const char* begin = line.data();
    const char* const end = begin + line.size();
    for (const char* p = begin; p != end; ++p)
        if (*p == ',') {
            fields.emplace_back(begin, static_cast<std::size_t>(p - begin));
            begin = p + 1;
        }
    // The rest after the last comma is always a field, even when empty: "a,,b" gives three fields
    // and "a," gives two.
    fields.emplace_back(begin, static_cast<std::size_t>(end - begin));
}

bool CsvReader::next(std::vector<std::string_view>& fields) {
    if (!next(record_)) return false;
    if (record_.plain)
        splitAtCommas(record_.line, fields);
    else
        fields.swap(record_.fields);
    return true;
}

void appendCsvField(std::string& out, std::string_view text) {
    // Blanks at either end are quoted too, since CSV readers may trim them from a bare field;
    // libcsv does by default. The text a"b comes out as "a""b".
    const bool quote = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                       (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote) {
        out += text;
        return;
    }
    out.push_back('"');
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

std::string csvField(std::string_view text) {
    std::string out;
    appendCsvField(out, text);
    return out;
}

std::string csvRecord(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(',');
        out += csvField(fields[i]);
    }
    out += "\r\n";
    return out;
}

}  // namespace quorvale
