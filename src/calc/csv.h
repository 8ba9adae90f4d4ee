#pragma once
// CSV in and out (RFC 4180): a streaming reader over libcsv and the writer's quoting.
#include <cstddef>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct csv_parser;

namespace quorvale {

// The longest line, and the longest record (a quoted field may span lines), a reader takes:
// 1 MiB. Memory stays within a few times this whatever the input.
inline constexpr std::size_t kCsvMostRecordBytes = std::size_t{1} << 20;

class CsvError : public std::runtime_error {
public:
    CsvError(long line, const std::string& what, bool tooLong = false);
    long line() const { return line_; }
    // What is wrong, without the line.
    const std::string& reason() const { return reason_; }
    // The record passed kCsvMostRecordBytes, rather than being malformed.
    bool tooLong() const { return tooLong_; }

private:
    long line_;
    std::string reason_;
    bool tooLong_;
};

// Reads records one at a time, in constant memory whatever the size of the input: a line or a
// record longer than kCsvMostRecordBytes throws CsvError naming its line. Fields keep
// every character (blanks too); quoted fields may hold commas, quotes and line ends. Blank lines
// are skipped.
class CsvReader {
public:
    // `firstLine` is the number of the input's first line, for an input whose start was read
    // elsewhere.
    explicit CsvReader(std::istream& in, long firstLine = 1);
    // The same over text in memory (which outlives the reader): its lines are read where they
    // lie, without a copy.
    explicit CsvReader(std::string_view text, long firstLine = 1);
    ~CsvReader();
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    // The next record; false at the end of the input. A malformed input (an unclosed quote, a
    // quote inside an unquoted field) throws CsvError naming its line.
    bool next(std::vector<std::string>& fields);
    // The same record as views of its fields, valid until the next call. A line without quotes
    // is split where it lies, without copying: the fast way through a large file.
    bool next(std::vector<std::string_view>& fields);
    // The next record, either as a plain line where it lies (`plain`: no quote and no carriage
    // return but one before its line end; `line` without its line end, the fields not split:
    // splitAtCommas gives them) or, for any other record, as `fields`. The views are valid until
    // the next call. For a caller that reads the fields of a plain line as it splits them.
    struct Record {
        bool plain = false;
        std::string_view line;
        std::vector<std::string_view> fields;
    };
    bool next(Record& record);
    // The fields of a plain line: its text cut at every comma.
    static void splitAtCommas(std::string_view line, std::vector<std::string_view>& fields);
    // The line of the input on which the record last read began, counted from 1.
    long line() const { return recordLine_; }
    // Whether the reader stands between records: every record it has parsed handed out and
    // nothing of the next begun, so that the text after bytesRead() holds the records to come.
    bool betweenRecords() const { return readyNext_ == ready_.size() && parserIdle_; }
    // Of text in memory, how much has been read: its bytes and the line ends among them.
    std::size_t bytesRead() const { return memoryAt_; }
    long lineEndsRead() const {
        return linesFed_ - firstLine_ + 1 -
               (memoryAt_ > 0 && memory_[memoryAt_ - 1] != '\n' ? 1 : 0);
    }

private:
    static void onField(void* text, std::size_t length, void* self);
    static void onRecord(int terminator, void* self);
    void fail();
    bool readLine();
    bool readStreamLine();
    void feed();

    std::istream* in_ = nullptr;  // none when reading text in memory
    std::string_view memory_;
    std::size_t memoryAt_ = 0;
    std::string_view line_;  // the line last read, with its line end: in chunk_ or memory_
    std::unique_ptr<csv_parser> parser_;
    std::vector<std::vector<std::string>> ready_;  // records parsed and not yet handed out
    std::size_t readyNext_ = 0;
    std::vector<std::string> building_;
    std::size_t fieldCount_ = 0;
    std::string chunk_;
    std::vector<std::string> held_;  // the record the views of a quoted line point into
    Record record_;
    // Whether the parser has nothing begun: the last text it was given ended with a line end
    // outside quotes. In strict reading a quote is outside a quoted field after an even count.
    bool parserIdle_ = true;
    long quotesSinceIdle_ = 0;
    std::size_t bytesSinceIdle_ = 0;  // the bytes of the record being built
    long firstLine_;
    long linesFed_ = 0;        // lines handed to the parser so far
    long nextRecordLine_ = 1;  // where the record being built began
    std::vector<long> readyLines_;
    long recordLine_ = 0;
    bool finished_ = false;
};

// A field as RFC 4180 writes it: quoted when it holds a comma, a quote, a line end or a leading
// or trailing blank, with its quotes doubled.
std::string csvField(std::string_view text);
// The same, added to the end of `out`.
void appendCsvField(std::string& out, std::string_view text);
// Fields joined by commas, ended by CR LF.
std::string csvRecord(const std::vector<std::string>& fields);

}  // namespace quorvale
