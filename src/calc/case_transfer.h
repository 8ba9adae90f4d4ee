#pragma once
// Cases out of TAXCASES into plain text and back: JSON ({"format": "quorvale-cases",
// "version": 1, "cases": [...]}) and CSV with one header row, both UTF-8. Each case carries its
// stored fields under the names of the record layout and the lines the tax engine derives for
// it when it is called up in a fresh run.
#include <array>
#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "domain/case_file.h"

namespace quorvale {

enum class TransferFormat { Json, Csv };

// The most bytes of input one JSON case (or one value outside the list of cases) may take.
inline constexpr std::size_t kMostJsonValueBytes = std::size_t{1} << 20;

// A text field's bytes as Unicode glyphs of code page 437 in UTF-8, byte 0 as U+0000, so that
// every byte comes back.
std::string utf8FromCp437(std::string_view bytes);
// The bytes of a UTF-8 text in code page 437; empty when it is not valid UTF-8 or holds a
// character the code page lacks.
std::optional<std::string> cp437FromUtf8(std::string_view text);
// The shortest decimal that reads back as the same single, in plain (not exponent) form;
// negative zero keeps its sign.
std::string shortestDecimal(float value);
// The same, added to the end of `out`.
void appendShortestDecimal(std::string& out, float value);

// Writes cases as they are added, so that any number of them takes constant memory.
class CaseExporter {
public:
    CaseExporter(std::ostream& out, TransferFormat format, bool redact);
    ~CaseExporter();
    CaseExporter(const CaseExporter&) = delete;
    CaseExporter& operator=(const CaseExporter&) = delete;
    void begin();
    void add(int caseNumber, const CaseRecord& record);
    void end();

private:
    // Cases are formatted a batch at a time on several threads.
    static constexpr std::size_t kBatchCases = 8192;

    void appendCase(std::string& out, std::string& text, int caseNumber, const CaseRecord& record,
                    bool first) const;
    void writePending();
    void awaitWriting();
    void flush(bool always);

    std::ostream& out_;
    TransferFormat format_;
    bool redact_;
    bool first_ = true;
    std::string buffer_;  // what comes before and after the cases
    std::vector<std::pair<int, CaseRecord>> pending_;
    // Two batches, formatted: one filled while the other is written by `writing_`.
    std::array<std::vector<std::string>, 2> parts_;
    int filling_ = 0;
    std::thread writing_;
};

// A file that cannot be imported: the message names the case (counted from 1, for CSV also its
// line) and the field.
class TransferError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a JSON or CSV file of cases, told apart by their content, and checks every case:
// filing status 1 to 4, amounts finite and below 100,000,000 in size, persons 1 to 30 (2 to 30
// on a joint return), texts within their widths and in code page 437. The case number and the
// derived lines are ignored. A case without stamp takes `now`. Throws TransferError at the
// first fault; nothing is returned unless every case is sound.
std::vector<CaseRecord> readTransferFile(std::istream& in, const Stamp& now);
// The same, handing each case to `take` as soon as it is checked, so that memory stays
// constant whatever the number of cases: the cases before a fault have been handed on when
// TransferError is thrown. One JSON case, and one value outside the cases, may take at most
// kMostJsonValueBytes of the input; a CSV record at most kCsvMostRecordBytes (csv.h).
using CaseSink = std::function<void(const CaseRecord&)>;
void readTransferStream(std::istream& in, const Stamp& now, const CaseSink& take);
// The same for an input that can be read again from its start: `again` opens it afresh. JSON
// is then read first with a fast parser, each case by itself on several threads; should that
// find anything not plainly sound, the input is read again by the reader above, which gives
// the verdict and names the fault (passing over the cases handed on already, which must come
// again the same). Cases, verdicts and messages are those of the reader above. Without `again`
// it is the reader above.
using ReopenInput = std::function<std::istream*()>;
void readTransferStream(std::istream& in, const Stamp& now, const CaseSink& take,
                        const ReopenInput& again);
// The fast reading alone, for the tests and the fuzzers: true when it took every case of the
// JSON document itself (and handed each on), false when it would leave the input to the
// stream reader (some cases may have been handed on by then). Throws only as the stream reader
// does for the byte order mark and an empty input.
bool readJsonQuickly(std::istream& in, const Stamp& now, const CaseSink& take);
// The same for a file held in memory, with the same result and the same messages; a large
// JSON document is read on several threads.
std::vector<CaseRecord> readTransferText(std::string_view text, const Stamp& now);

}  // namespace quorvale
