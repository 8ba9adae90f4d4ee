#include "calc/case_transfer.h"

#include <simdjson.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "calc/csv.h"
#include "calc/work_pool.h"
#include "console/cp437.h"
#include "domain/tax_case.h"
#include "domain/tax_engine.h"

namespace quorvale {
namespace {

// What a column holds, and so how it is written and read.
enum class Kind {
    CaseNumber,   // written, ignored on import
    Text,         // a stored text of the given width
    Amount,       // a stored single
    Status,       // the filing status, 1 to 4
    Persons,      // the persons of line 19, 1 to 30
    Derived,      // a line of the engine, written and ignored on import
    DerivedFlag,  // the engine's choice of the standard deduction
    DerivedRate,  // the bracket's rate
};

struct Column {
    std::string_view name;
    Kind kind;
    int width = 0;
    std::string TaxCase::*text = nullptr;
    float TaxCase::*number = nullptr;
    float TaxLines::*line = nullptr;
};

// The stored fields in the order of the record, between the case number and the derived lines,
// the amounts as the table of the form lines (kFormLineFields) names and orders them.
constexpr std::array<Column, 32> kColumns = [] {
    std::array<Column, 32> out{};
    std::size_t n = 0;
    out[n++] = {"caseNumber", Kind::CaseNumber};
    out[n++] = {"taxpayerName", Kind::Text, kNameWidth, &TaxCase::taxpayerName};
    out[n++] = {"filingStatus", Kind::Status, 0, nullptr, &TaxCase::filingStatus};
    for (const FormLineField& f : kFormLineFields)
        if (f.typed())
            out[n++] = {f.name, f.line == 19 ? Kind::Persons : Kind::Amount, 0, nullptr, f.inCase};
    out[n++] = {"socialSecurityNo", Kind::Text, kShortTextWidth, &TaxCase::socialSecurityNo};
    out[n++] = {"stampDate", Kind::Text, kShortTextWidth, &TaxCase::stampDate};
    out[n++] = {"stampTime", Kind::Text, kShortTextWidth, &TaxCase::stampTime};
    for (const FormLineField& f : kFormLineFields) {
        if (f.typed()) continue;
        out[n++] = {f.name, Kind::Derived, 0, nullptr, nullptr, f.inLines};
        if (f.line == 18) out[n++] = {"standardDeductionUsed", Kind::DerivedFlag};
    }
    out[n++] = {"bracketRate", Kind::DerivedRate};
    if (n != out.size()) throw "the columns do not fill the table";
    return out;
}();

bool ignoredOnImport(Kind k) {
    return k == Kind::CaseNumber || k == Kind::Derived || k == Kind::DerivedFlag ||
           k == Kind::DerivedRate;
}

const Column* findColumn(std::string_view name) {
    static const auto index = [] {
        std::unordered_map<std::string_view, const Column*> map;
        for (const Column& c : kColumns) map.emplace(c.name, &c);
        return map;
    }();
    const auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

std::size_t columnIndex(const Column* c) { return static_cast<std::size_t>(c - kColumns.data()); }

// --- Writing -------------------------------------------------------------------------------

// A number of the output: the shortest decimal of the single, JSON's "-0.0" for a negative
// zero (a bare "-0" would read back as the integer 0), and for JSON null in place of NaN and
// the infinities, which it has no form for (the import refuses both).
void appendAmount(std::string& out, float x, TransferFormat format) {
    if (!std::isfinite(x)) {
        if (format == TransferFormat::Json) {
            out += "null";
        } else {
            out += std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity";
        }
        return;
    }
    if (format == TransferFormat::Json && x == 0 && std::signbit(x)) {
        out += "-0.0";
        return;
    }
    appendShortestDecimal(out, x);
}

void appendWhole(std::string& out, long n) {
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, ec == std::errc() ? end : digits);
}

// A JSON string as the JSON library writes one: quotes and backslashes escaped, the short
// escapes for \b \f \n \r \t, other characters below U+0020 as \u00xx, everything else as is.
void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != '"' && c != '\\') {
            out.push_back(ch);
            continue;
        }
        out.push_back('\\');
        switch (c) {
            case '"':
                out.push_back('"');
                break;
            case '\\':
                out.push_back('\\');
                break;
            case '\b':
                out.push_back('b');
                break;
            case '\f':
                out.push_back('f');
                break;
            case '\n':
                out.push_back('n');
                break;
            case '\r':
                out.push_back('r');
                break;
            case '\t':
                out.push_back('t');
                break;
            default:
                out += "u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
                break;
        }
    }
    out.push_back('"');
}

// A CSV text cell that a spreadsheet would take for a formula (or that it would change):
// one that begins with = + - @, a tab or a carriage return. Such a cell is written with a
// leading apostrophe, and so is one that begins with an apostrophe, so that the import, which
// takes off one apostrophe before any of these, gets every text back as it was.
bool needsSheetGuard(std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
        case '\'':
            return true;
        default:
            return false;
    }
}

// The text of a CSV cell as written by the export: without the apostrophe it put before a cell
// that begins with one of the characters above. Any other leading apostrophe is the text's own.
std::string_view withoutSheetGuard(std::string_view cell) {
    if (cell.size() >= 2 && cell.front() == '\'' && needsSheetGuard(cell.substr(1)))
        cell.remove_prefix(1);
    return cell;
}

// --- Reading -------------------------------------------------------------------------------

// One case as it is read: the fields given so far.
struct CaseBuilder {
    TaxCase tc;
    std::array<bool, kColumns.size()> given{};
};

// Input as a message shows it: control characters (C0, DEL and C1) and bytes that are not
// UTF-8 escaped as \xHH (\u00HH for a C1 character), and at most kShownBytes of it, so that
// no input can write escape sequences onto the terminal.
constexpr std::size_t kShownBytes = 80;

std::string shownInput(std::string_view text, std::size_t most = kShownBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (out.size() >= most) {
            out += "...";
            break;
        }
        const auto c = static_cast<unsigned char>(text[i]);
        char32_t cp = 0;
        const std::size_t length = c < 0x80 ? 1 : cp437::decodeUtf8(text, i, cp);
        if (c < 0x80) cp = c;
        if (length == 0) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
            ++i;
            continue;
        }
        if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0)) {
            out += cp < 0x80 ? "\\x" : "\\u00";
            out.push_back(kHex[(cp >> 4) & 15]);
            out.push_back(kHex[cp & 15]);
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string quotedName(std::string_view name) {
    std::string out(1, '"');
    out += shownInput(name);
    out += '"';
    return out;
}

// Where a fault lies, for the messages: the case and, for CSV, its line.
struct Place {
    long caseNo = 0;
    long line = 0;  // 0 when the input has no lines to count (JSON)

    std::string text() const {
        std::string out = "case " + std::to_string(caseNo);
        if (line > 0) out += " (line " + std::to_string(line) + ")";
        return out;
    }
};

[[noreturn]] void fault(const Place& at, std::string_view field, const std::string& what) {
    throw TransferError(at.text() + ", field " + std::string(field) + ": " + what);
}

// A text for a field of the record.
void takeText(CaseBuilder& b, const Column& c, std::string_view value, const Place& at) {
    const std::optional<std::string> bytes = cp437FromUtf8(value);
    if (!bytes) fault(at, c.name, "the text holds a character that code page 437 lacks");
    if (bytes->size() > static_cast<std::size_t>(c.width))
        fault(at, c.name,
              "the text has " + std::to_string(bytes->size()) + " characters, at most " +
                  std::to_string(c.width) + " fit");
    b.tc.*c.text = *bytes;
}

bool isWhole(float x) { return std::nearbyint(x) == x; }

// A number given as text (CSV, and JSON numbers as they were written): the whole text must be
// the number; finite, below 100,000,000 in size, and for the counts whole and in range. `quote`
// puts the text in quotes in a message.
void takeNumberText(CaseBuilder& b, const Column& c, std::string_view text, const Place& at,
                    bool quote) {
    const auto refuse = [&](const char* why) {
        fault(at, c.name, (quote ? quotedName(text) : shownInput(text)) + why);
    };
    float x = 0;
    const char* end = text.data() + text.size();
    const char* from = text.data();
    // Spreadsheets may write a plus sign; a sign after it makes no number.
    if (from != end && *from == '+') {
        ++from;
        if (from != end && *from == '-') refuse(" is not a number");
    }
    auto [ptr, ec] = std::from_chars(from, end, x);
    if (ec == std::errc::result_out_of_range && ptr == end) {
        // Too small for a single rounds to a zero of its sign; too large is refused below.
        const std::string copy(from, end);
        const double wide = std::strtod(copy.c_str(), nullptr);
        if (std::fabs(wide) >= 1) refuse(" is not below 100,000,000 in size");
        x = std::signbit(wide) ? -0.0f : 0.0f;
        ec = std::errc();
    }
    if (ec != std::errc() || ptr != end || text.empty()) refuse(" is not a number");
    if (!std::isfinite(x)) refuse(" is not a finite amount");
    if (std::fabs(x) >= 1e8f) {
        // Below the limit as written, but a single holds it as 100,000,000.
        const std::string copy(from, end);
        if (std::fabs(std::strtod(copy.c_str(), nullptr)) < 1e8)
            refuse(
                " is too large: amounts must stay below 100,000,000 in size (it rounds to "
                "100,000,000 as stored)");
        refuse(" is not below 100,000,000 in size");
    }
    if (c.kind == Kind::Status && !(isWhole(x) && x >= 1 && x <= 4))
        refuse(
            " is not a filing status (1 Married Filing Jointly, 2 Single, 3 Married Filing "
            "Separately, 4 Head of Household)");
    if (c.kind == Kind::Persons && !(isWhole(x) && x >= 1 && x <= 30))
        refuse(" is not a number of persons from 1 to 30");
    b.tc.*c.number = x;
}

// The case is complete: the checks across fields, and the record.
CaseRecord finish(CaseBuilder& b, const Place& at, const Stamp& now) {
    for (std::string_view required : {"filingStatus", "exemptionPersons"}) {
        const Column* c = findColumn(required);
        if (!b.given[columnIndex(c)]) fault(at, required, "missing");
    }
    if (b.tc.jointReturn() && b.tc.exemptionPersons < 2)
        fault(at, "exemptionPersons",
              "a joint return (filing status 1) claims at least 2 persons, self and spouse");
    if (!b.given[columnIndex(findColumn("stampDate"))]) b.tc.stampDate = now.date;
    if (!b.given[columnIndex(findColumn("stampTime"))]) b.tc.stampTime = now.time;
    return recordFromCase(b.tc);
}

// --- JSON ----------------------------------------------------------------------------------

// An input stream over bytes in memory.
class MemoryBuffer : public std::streambuf {
public:
    explicit MemoryBuffer(std::string_view text) {
        char* begin = const_cast<char*>(text.data());  // only ever read
        setg(begin, begin, begin + text.size());
    }
};

class MemoryStream : private MemoryBuffer, public std::istream {
public:
    explicit MemoryStream(std::string_view text)
        : MemoryBuffer(text), std::istream(static_cast<MemoryBuffer*>(this)) {}
};

using Json = nlohmann::json;

// The input in chunks, as the characters of an input iterator: the parser reads far faster
// from an iterator than from a stream, and memory stays at one chunk whatever the size. The
// bytes are counted: past the limit set by the last mark() the reading stops with the message
// that overLimit gives, before the parser holds more of the value.
class Chunks {
public:
    explicit Chunks(std::istream& in) : in_(in), buffer_(1 << 16) { fill(); }
    bool atEnd() const { return at_ == length_; }
    char current() const { return buffer_[at_]; }
    void advance() {
        if (++consumed_ > limit_)
            throw TransferError(overLimit ? overLimit(consumed_) : "too long");
        if (++at_ == length_) fill();
    }
    // The next kMostJsonValueBytes may belong to one value.
    void mark() { limit_ = consumed_ + kMostJsonValueBytes; }
    std::function<std::string(std::uint64_t at)> overLimit;

private:
    void fill() {
        at_ = 0;
        in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        length_ = static_cast<std::size_t>(in_.gcount());
    }

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t at_ = 0;
    std::size_t length_ = 0;
    std::uint64_t consumed_ = 0;
    std::uint64_t limit_ = kMostJsonValueBytes;
};

// The document is read event by event, so that its size takes no memory beyond the records.
class JsonCases : public nlohmann::json_sax<Json> {
public:
    JsonCases(const CaseSink& take, const Stamp& now) : take_(take), now_(now) {}

    // Reads one case object alone, as case `caseNo` of the list.
    static JsonCases forOneCase(const CaseSink& take, const Stamp& now, long caseNo) {
        JsonCases cases(take, now);
        cases.where_ = Where::CasesList;
        cases.place_.caseNo = caseNo - 1;
        return cases;
    }

    // Holds each case, and each value outside the cases, to kMostJsonValueBytes of the input.
    void watch(Chunks& chunks) {
        chunks_ = &chunks;
        chunks.overLimit = [this](std::uint64_t at) {
            const std::string cap = "1 MiB (1,048,576 bytes)";
            if (where_ == Where::Case)
                return place_.text() + " is longer than " + cap + ", the most one case may take";
            return "at byte " + std::to_string(at) + ": a value longer than " + cap +
                   ", the most one value may take";
        };
    }

    bool null() override {
        markOutsideCases();
        return scalar({"null"});
    }
    bool boolean(bool v) override {
        markOutsideCases();
        return scalar({v ? "true" : "false"});
    }
    bool number_integer(number_integer_t v) override {
        markOutsideCases();
        const std::string t = std::to_string(v);
        return scalar({nullptr, &t});
    }
    bool number_unsigned(number_unsigned_t v) override {
        markOutsideCases();
        const std::string t = std::to_string(v);
        return scalar({nullptr, &t});
    }
    bool number_float(number_float_t, const string_t& text) override {
        markOutsideCases();
        return scalar({nullptr, &text});
    }
    bool string(string_t& v) override {
        markOutsideCases();
        return scalar({nullptr, nullptr, &v});
    }
    bool binary(binary_t&) override {
        markOutsideCases();
        return scalar({"binary data"});
    }

    bool start_object(std::size_t) override {
        markOutsideCases();
        if (skipping_ > 0 || skipNext_) return enterSkip();
        switch (where_) {
            case Where::Start:
                where_ = Where::Top;
                return true;
            case Where::CasesList:
                ++place_.caseNo;
                builder_ = CaseBuilder{};
                where_ = Where::Case;
                return true;
            default:
                return unexpected("an object");
        }
    }
    bool end_object() override {
        if (skipping_ > 0) return leaveSkip();
        if (where_ == Where::Case) {
            take_(finish(builder_, place_, now_));
            where_ = Where::CasesList;
            markOutsideCases();
            return true;
        }
        // The top object ends.
        if (!sawFormat_) throw TransferError("the document has no \"format\": \"quorvale-cases\"");
        if (!sawVersion_) throw TransferError("the document has no \"version\"");
        if (!sawCases_) throw TransferError("the document has no \"cases\" list");
        where_ = Where::Done;
        return true;
    }
    bool start_array(std::size_t) override {
        markOutsideCases();
        if (skipping_ > 0 || skipNext_) return enterSkip();
        if (where_ == Where::Top && key_ == "cases") {
            if (sawCases_) throw TransferError("the document has two \"cases\" lists");
            sawCases_ = true;
            where_ = Where::CasesList;
            return true;
        }
        return unexpected("a list");
    }
    bool end_array() override {
        markOutsideCases();
        if (skipping_ > 0) return leaveSkip();
        where_ = Where::Top;
        return true;
    }
    bool key(string_t& k) override {
        markOutsideCases();
        if (skipping_ > 0) return true;
        key_ = k;
        if (where_ == Where::Top) {
            if (k != "format" && k != "version" && k != "cases")
                throw TransferError("unknown field " + quotedName(k) +
                                    " in the document (it holds \"format\", \"version\" and "
                                    "\"cases\")");
            return true;
        }
        // A field of a case.
        column_ = findColumn(k);
        if (!column_) fault(place_, quotedName(k), "unknown field");
        const std::size_t i = columnIndex(column_);
        if (builder_.given[i]) fault(place_, k, "given twice");
        builder_.given[i] = true;
        skipNext_ = ignoredOnImport(column_->kind);
        return true;
    }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        std::string what = ex.what();
        if (const std::size_t at = what.find("] "); at != std::string::npos) what.erase(0, at + 2);
        std::string where;
        if (where_ == Where::Case) where = place_.text() + ": ";
        throw TransferError(where + "malformed JSON: " + shownInput(what, what.size()));
    }

private:
    enum class Where { Start, Top, CasesList, Case, Done };

    void markOutsideCases() {
        if (chunks_ && where_ != Where::Case) chunks_->mark();
    }

    bool enterSkip() {
        skipNext_ = false;
        ++skipping_;
        return true;
    }
    bool leaveSkip() {
        --skipping_;
        return true;
    }

    [[noreturn]] bool unexpected(const std::string& what) {
        if (where_ == Where::Case) fault(place_, key_, what + " where a value belongs");
        if (where_ == Where::CasesList)
            throw TransferError("case " + std::to_string(place_.caseNo + 1) + ": " + what +
                                " where a case (an object) belongs");
        if (where_ == Where::Top)
            throw TransferError("field " + quotedName(key_) + ": " + what + " is not expected");
        throw TransferError("the document is not an object of quorvale cases");
    }

    // A value that is not an object or a list: a literal, a number as written, or a string.
    struct Scalar {
        const char* literal = nullptr;
        const std::string* number = nullptr;
        const std::string* text = nullptr;

        std::string shown() const {
            return literal ? literal : number ? *number : quotedName(*text);
        }
    };

    bool scalar(const Scalar& value) {
        const std::string* number = value.number;
        const std::string* text = value.text;
        if (skipping_ > 0) return true;
        if (skipNext_) {
            skipNext_ = false;
            return true;
        }
        if (where_ == Where::Top) {
            if (key_ == "format") {
                if (!text || *text != "quorvale-cases")
                    throw TransferError("\"format\" is " + value.shown() +
                                        ", not \"quorvale-cases\": not a file of quorvale cases");
                sawFormat_ = true;
                return true;
            }
            if (key_ == "version") {
                if (!number || *number != "1")
                    throw TransferError("\"version\" is " + value.shown() +
                                        ": this program reads version 1");
                sawVersion_ = true;
                return true;
            }
            return unexpected(value.shown());
        }
        if (where_ != Where::Case) return unexpected(value.shown());
        const Column& c = *column_;
        if (c.kind == Kind::Text) {
            if (!text) fault(place_, c.name, value.shown() + " is not a text");
            takeText(builder_, c, *text, place_);
        } else {
            if (!number) fault(place_, c.name, value.shown() + " is not a number");
            takeNumberText(builder_, c, *number, place_, false);
        }
        return true;
    }

    const CaseSink& take_;
    Chunks* chunks_ = nullptr;
    const Stamp& now_;
    Where where_ = Where::Start;
    Place place_;
    CaseBuilder builder_;
    std::string key_;
    const Column* column_ = nullptr;
    bool skipNext_ = false;  // the next value belongs to an ignored field
    int skipping_ = 0;       // depth inside an ignored object or list
    bool sawFormat_ = false, sawVersion_ = false, sawCases_ = false;
};

class ChunkIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    explicit ChunkIterator(Chunks* chunks = nullptr) : chunks_(chunks) {}
    char operator*() const { return chunks_->current(); }
    ChunkIterator& operator++() {
        chunks_->advance();
        return *this;
    }
    ChunkIterator operator++(int) {
        ChunkIterator before = *this;
        chunks_->advance();
        return before;
    }
    // Any two iterators at the end are equal; the end is the only other iterator compared.
    bool operator==(const ChunkIterator& other) const { return ended() == other.ended(); }
    bool operator!=(const ChunkIterator& other) const { return !(*this == other); }

private:
    bool ended() const { return !chunks_ || chunks_->atEnd(); }
    Chunks* chunks_;
};

// Where the cases of a document held in memory lie, found by a scan of its nesting (strings
// and their escapes skipped) that checks nothing else: the parser checks every byte. Empty when
// the document is not plainly a top object with a list "cases" of objects.
struct CaseSpans {
    std::size_t listBegin = 0;                               // the '[' of the list
    std::size_t listEnd = 0;                                 // its ']'
    std::vector<std::pair<std::size_t, std::size_t>> cases;  // each object, braces included
};

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<CaseSpans> findCases(std::string_view text) {
    CaseSpans spans;
    int depth = 0;
    bool inList = false, listSeen = false;
    std::size_t caseBegin = 0;
    std::string_view lastString;  // the last string at depth 1: the key of what follows
    bool commaDue = false;        // between cases of the list
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t begin = i + 1;
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            if (i >= text.size()) return std::nullopt;
            if (depth == 1) lastString = text.substr(begin, i - begin);
            if (inList && depth == 2) return std::nullopt;  // a string as a case
            continue;
        }
        if (inList && depth == 2) {
            // Between the cases: blanks, one comma after each, then an object or the end.
            if (isJsonSpace(c)) continue;
            if (c == ',' && commaDue) {
                commaDue = false;
                continue;
            }
            if (c == '{' && !commaDue) {
                caseBegin = i;
                ++depth;
                continue;
            }
            if (c == ']' && (commaDue || spans.cases.empty())) {
                spans.listEnd = i;
                inList = false;
                --depth;
                continue;
            }
            return std::nullopt;
        }
        switch (c) {
            case '{':
            case '[':
                if (c == '[' && depth == 1 && lastString == "cases" && !listSeen) {
                    inList = listSeen = true;
                    spans.listBegin = i;
                }
                ++depth;
                break;
            case '}':
            case ']':
                if (--depth < 0) return std::nullopt;
                if (inList && depth == 2) {
                    spans.cases.emplace_back(caseBegin, i + 1);
                    commaDue = true;
                }
                break;
            default:
                break;
        }
    }
    if (!listSeen || inList || depth != 0) return std::nullopt;
    return spans;
}

void readJson(std::istream& in, const Stamp& now, const CaseSink& take);

// A document in memory: the cases are parsed on several threads, each case by itself, and the
// document around them with its list emptied. Any fault sends the whole document through the
// one reader of streams, which names the first fault exactly as it would have.
std::vector<CaseRecord> readJsonText(std::string_view text, const Stamp& now) {
    const auto serially = [&] {
        MemoryStream in(text);
        std::vector<CaseRecord> out;
        readJson(in, now, [&](const CaseRecord& r) { out.push_back(r); });
        return out;
    };
    const std::optional<CaseSpans> spans = findCases(text);
    if (!spans) return serially();
    // Near the cap of one value (a large case, a long run of blanks between cases, a large
    // document around them), the stream reader decides, byte for byte as it counts.
    constexpr std::size_t kNearCap = kMostJsonValueBytes / 2;
    if (spans->listBegin + 1 + (text.size() - spans->listEnd) > kNearCap) return serially();
    std::size_t previous = spans->listBegin;
    for (const auto& [begin, end] : spans->cases) {
        if (end - begin > kNearCap || begin - previous > kNearCap) return serially();
        previous = end;
    }
    if (spans->listEnd - previous > kNearCap) return serially();
    const std::size_t count = spans->cases.size();
    {
        const std::string outer = std::string(text.substr(0, spans->listBegin + 1)) +
                                  std::string(text.substr(spans->listEnd));
        const CaseSink none = [](const CaseRecord&) {};
        JsonCases top(none, now);
        try {
            Json::sax_parse(outer, &top);
        } catch (const TransferError&) {
            return serially();
        }
    }
    std::vector<CaseRecord> records(count);
    std::atomic<bool> failed = false;
    const auto work = [&](std::size_t from, std::size_t to) {
        std::vector<CaseRecord> one;
        const CaseSink keep = [&](const CaseRecord& r) { one.push_back(r); };
        try {
            for (std::size_t i = from; i < to && !failed; ++i) {
                one.clear();
                JsonCases reader = JsonCases::forOneCase(keep, now, static_cast<long>(i) + 1);
                const auto [begin, end] = spans->cases[i];
                Json::sax_parse(text.data() + begin, text.data() + end, &reader);
                if (one.size() != 1) throw TransferError("not one case");
                records[i] = one.front();
            }
        } catch (const std::exception&) {
            failed = true;
        }
    };
    constexpr std::size_t kCasesPerThread = 4096;
    const std::size_t threads =
        std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), 8), 1,
                                std::max<std::size_t>(1, count / kCasesPerThread));
    parallelRanges(count, static_cast<unsigned>(threads), work);
    if (failed) return serially();
    return records;
}

void readJson(std::istream& in, const Stamp& now, const CaseSink& take) {
    JsonCases cases(take, now);
    Chunks chunks(in);
    cases.watch(chunks);
    Json::sax_parse(ChunkIterator(&chunks), ChunkIterator(), &cases);
}

// --- JSON, the fast reading ----------------------------------------------------------------
//
// A document read from a file that can be read again: each case found by the blanks and the
// comma between it and the next ("}", blanks, ",", blanks, "{"), parsed by itself with
// simdjson on several threads, and the document around the cases by the reader above with its
// list emptied. Whatever is not plainly sound (a fault, an escape in a key, a surrogate, a
// list or object in an ignored field, a value near the cap of 1 MiB, a number the JSON library
// might take otherwise) makes it give up; the stream reader then reads the input again from its
// start and gives its verdict, with its message. So every verdict is the stream reader's.

// A JSON number (RFC 8259); `integer` when it has no fraction and no exponent.
bool isJsonNumber(std::string_view t, bool& integer) {
    const auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
    std::size_t i = 0;
    if (i < t.size() && t[i] == '-') ++i;
    if (!digit(i)) return false;
    if (t[i++] != '0')
        while (digit(i)) ++i;
    integer = true;
    if (i < t.size() && t[i] == '.') {
        integer = false;
        if (!digit(++i)) return false;
        while (digit(i)) ++i;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        integer = false;
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i)) ++i;
    }
    return i == t.size();
}

std::string_view withoutTrailingBlanks(std::string_view t) {
    while (!t.empty() && isJsonSpace(t.back())) t.remove_suffix(1);
    return t;
}

bool isHexSurrogateStart(char c) {
    return (c >= '8' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A string token as written: no control character and no escaped surrogate (the two parsers
// may treat a lone one differently), so that both take it to the same text or both refuse it.
bool isPlainString(std::string_view raw) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c < 0x20) return false;
        if (c != '\\') continue;
        if (i + 3 < raw.size() && raw[i + 1] == 'u' && (raw[i + 2] == 'd' || raw[i + 2] == 'D') &&
            isHexSurrogateStart(raw[i + 3]))
            return false;
        ++i;
    }
    return true;
}

// One case object, read as the stream reader reads a case of the list.
class FastCaseReader {
public:
    explicit FastCaseReader(const Stamp& now) : now_(now) {}

    // False when the case is not plainly sound. `capacity` bytes from `begin` may be read.
    bool read(const char* begin, std::size_t length, std::size_t capacity, CaseRecord& out) {
        try {
            return readCase(begin, length, capacity, out);
        } catch (const std::exception&) {
            return false;  // a refusal, or no memory: the stream reader decides
        }
    }

private:
    bool readCase(const char* begin, std::size_t length, std::size_t capacity, CaseRecord& out) {
        namespace od = simdjson::ondemand;
        od::document doc;
        if (parser_.iterate(begin, length, capacity).get(doc)) return false;
        od::object object;
        if (doc.get_object().get(object)) return false;
        CaseBuilder b;
        const Place at;  // for the messages, which are not shown: a fault gives up
        for (auto item : object) {
            od::field field;
            if (std::move(item).get(field)) return false;
            // The key as written, which must be a name without escapes.
            const char* const key = field.key().raw();
            const char* keyEnd = key;
            while (*keyEnd != '"' && *keyEnd != '\\' && keyEnd < begin + length) ++keyEnd;
            if (keyEnd >= begin + length || *keyEnd != '"') return false;
            const Column* c = findColumn(std::string_view(key, keyEnd - key));
            if (!c) return false;
            const std::size_t i = columnIndex(c);
            if (b.given[i]) return false;
            b.given[i] = true;
            od::value& value = field.value();
            od::json_type type;
            if (value.type().get(type)) return false;
            const bool ignored = ignoredOnImport(c->kind);
            switch (type) {
                case od::json_type::string: {
                    if (!isPlainString(withoutTrailingBlanks(value.raw_json_token()))) return false;
                    std::string_view text;
                    if (value.get_string().get(text)) return false;
                    if (ignored) break;
                    if (c->kind != Kind::Text) return false;
                    takeText(b, *c, text, at);
                    break;
                }
                case od::json_type::number: {
                    std::string_view text = withoutTrailingBlanks(value.raw_json_token());
                    bool integer = false;
                    if (!isJsonNumber(text, integer)) return false;
                    if (ignored) {
                        // A number the JSON library takes for a finite double (one beyond
                        // the range of doubles, even one too small, is left to it).
                        double wide = 0;
                        const char* end = text.data() + text.size();
                        const auto [ptr, ec] = std::from_chars(text.data(), end, wide);
                        if (ec != std::errc() || ptr != end) return false;
                        break;
                    }
                    if (c->kind == Kind::Text) return false;
                    // The JSON library hands on an integer by its value, so "-0" as "0".
                    if (integer && text == "-0") text = "0";
                    takeNumberText(b, *c, text, at, false);
                    break;
                }
                case od::json_type::boolean: {
                    bool flag = false;
                    if (!ignored || value.get_bool().get(flag)) return false;
                    break;
                }
                case od::json_type::null: {
                    bool isNull = false;
                    if (!ignored || value.is_null().get(isNull) || !isNull) return false;
                    break;
                }
                default:
                    return false;
            }
        }
        // Nothing after the object.
        if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) return false;
        out = finish(b, at, now_);
        return true;
    }

    simdjson::ondemand::parser parser_;
    const Stamp& now_;
};

// A running fold of the records handed on, to tell that a second reading gives the same ones.
std::uint64_t foldRecord(std::uint64_t fold, const CaseRecord& r) {
    for (std::size_t i = 0; i < r.bytes.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, r.bytes.data() + i, std::min<std::size_t>(8, r.bytes.size() - i));
        fold = (fold ^ word) * 0x100000001b3ull + (fold >> 29);
    }
    return fold;
}

bool readJsonFast(std::istream& in, const Stamp& now, const CaseSink& take) {
    constexpr std::size_t kBlock = std::size_t{4} << 20;
    constexpr std::size_t kNearCap = kMostJsonValueBytes / 2;
    constexpr std::size_t kMostBlanks = 64;  // around the comma between two cases
    // Not cleared when made (a small input touches few of its pages); the padding simdjson
    // may read past what was read is.
    constexpr std::size_t kBufferBytes = kNearCap + kBlock + simdjson::SIMDJSON_PADDING;
    const std::unique_ptr<char[]> buffer(new char[kBufferBytes]);
    char* const data = buffer.get();
    std::size_t have = 0;
    bool ended = false;
    const auto fill = [&] {
        const std::size_t room = kBufferBytes - simdjson::SIMDJSON_PADDING - have;
        const std::size_t want = std::min(room, kBlock);
        in.read(data + have, static_cast<std::streamsize>(want));
        const auto got = static_cast<std::size_t>(in.gcount());
        have += got;
        std::memset(data + have, 0, simdjson::SIMDJSON_PADDING);
        if (got < want) ended = true;
    };
    fill();

    // The document up to the '[' of its cases: plain fields only.
    std::size_t at = 0, listBegin = 0;
    int depth = 0;
    std::string_view lastString;
    for (;; ++at) {
        if (at >= std::min(have, kNearCap)) return false;
        const char c = data[at];
        if (c == '"') {
            const std::size_t from = ++at;
            while (at < have && data[at] != '"') at += data[at] == '\\' ? 2 : 1;
            if (at >= have) return false;
            lastString = std::string_view(data + from, at - from);
        } else if (c == '{') {
            if (depth++ != 0) return false;
        } else if (c == '[') {
            if (depth != 1 || lastString != "cases") return false;
            listBegin = at;
            break;
        } else if (c == '}' || c == ']') {
            return false;
        }
    }
    const std::string prefix(data, listBegin + 1);
    // A fault before the list (another format, a later version) is the stream reader's at once,
    // not after every case; a field missing so far may still come after the list.
    const CaseSink none = [](const CaseRecord&) {};
    try {
        JsonCases head(none, now);
        Json::sax_parse(prefix + "]}", &head);
    } catch (const TransferError& e) {
        if (std::string_view(e.what()).rfind("the document has no ", 0) != 0) return false;
    } catch (const std::exception&) {
        return false;
    }
    at = listBegin + 1;
    while (at < have && isJsonSpace(data[at])) ++at;
    if (at >= have || at > kNearCap) return false;

    const unsigned jobs = std::min(availableCores(), 8u);
    std::size_t caseStart = at;
    std::size_t listEnd = 0;
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::vector<CaseRecord> records;
    // The cases of `spans`, in order, or false at the first that is not plainly sound.
    const auto readSpans = [&] {
        records.resize(spans.size());
        std::atomic<bool> failed = false;
        const auto work = [&](std::size_t from, std::size_t to) {
            FastCaseReader reader(now);
            for (std::size_t i = from; i < to && !failed; ++i) {
                const auto [b, e] = spans[i];
                if (!reader.read(data + b, e - b, have + simdjson::SIMDJSON_PADDING - b,
                                 records[i]))
                    failed = true;
            }
        };
        constexpr std::size_t kCasesPerJob = 512;
        parallelRanges(
            spans.size(),
            static_cast<unsigned>(std::clamp<std::size_t>(spans.size() / kCasesPerJob, 1, jobs)),
            work);
        if (failed) return false;
        for (const CaseRecord& r : records) take(r);
        return true;
    };

    if (data[at] == ']') {
        listEnd = at;  // no cases
        while (!ended && have + simdjson::SIMDJSON_PADDING < kBufferBytes) fill();
        if (!ended) return false;
    } else {
        if (data[at] != '{') return false;
        // At most kBatchCases cases are read at a time, so that the records waiting stay few
        // however small the cases.
        constexpr std::size_t kBatchCases = 8192;
        std::size_t scanFrom = caseStart + 1;
        for (;;) {
            spans.clear();
            const char* q = data + scanFrom;
            for (; spans.size() < kBatchCases &&
                   (q = static_cast<const char*>(std::memchr(q, '{', data + have - q)));
                 ++q) {
                // "}", blanks, ",", blanks before this '{': the case before it ends there.
                std::size_t k = static_cast<std::size_t>(q - data);
                const auto blanksBack = [&] {
                    for (std::size_t n = 0; k > caseStart && isJsonSpace(data[k - 1]); --k)
                        if (++n > kMostBlanks) return false;
                    return true;
                };
                if (!blanksBack() || k <= caseStart || data[k - 1] != ',') continue;
                --k;
                if (!blanksBack() || k <= caseStart || data[k - 1] != '}') continue;
                if (k - caseStart > kNearCap) return false;
                spans.emplace_back(caseStart, k);
                caseStart = static_cast<std::size_t>(q - data);
            }
            scanFrom = q ? static_cast<std::size_t>(q - data) : have;
            if (!readSpans()) return false;
            if (scanFrom < have) continue;  // more cases in what has been read
            if (ended) break;
            const std::size_t keep = have - caseStart;
            if (keep > kNearCap) return false;
            std::memmove(data, data + caseStart, keep);
            scanFrom -= caseStart;
            have = keep;
            caseStart = 0;
            fill();
        }
        // The last case, by its nesting (strings skipped), then the end of the list.
        std::size_t k = caseStart;
        depth = 0;
        for (; k < have; ++k) {
            const char c = data[k];
            if (c == '"') {
                for (++k; k < have && data[k] != '"';) k += data[k] == '\\' ? 2 : 1;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                break;
            }
        }
        if (k >= have || data[k] != '}') return false;
        spans.assign(1, {caseStart, k + 1});
        for (++k; k < have && isJsonSpace(data[k]); ++k) {
        }
        if (k >= have || data[k] != ']' || k - caseStart > kNearCap) return false;
        listEnd = k;
        if (!readSpans()) return false;
    }
    // The document around the cases, with its list emptied.
    const std::string_view suffix(data + listEnd, have - listEnd);
    if (prefix.size() + suffix.size() > kNearCap) return false;
    const std::string outer = prefix + std::string(suffix);
    JsonCases top(none, now);
    try {
        Json::sax_parse(outer, &top);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// --- CSV -----------------------------------------------------------------------------------

void readCsv(std::istream& in, long firstLine, const Stamp& now, const CaseSink& take) {
    CsvReader reader(in, firstLine);
    std::vector<std::string_view> fields;
    try {
        if (!reader.next(fields)) throw TransferError("the file is empty: no header row");
        const long headerLine = reader.line();
        std::vector<const Column*> columns;
        std::array<bool, kColumns.size()> seen{};
        for (const std::string_view name : fields) {
            const Column* c = findColumn(name);
            const std::string at = "line " + std::to_string(headerLine) + " (the header)";
            if (!c) throw TransferError(at + ": unknown column " + quotedName(name));
            if (seen[columnIndex(c)])
                throw TransferError(at + ": column " + quotedName(name) + " given twice");
            seen[columnIndex(c)] = true;
            columns.push_back(c);
        }
        Place place;
        while (reader.next(fields)) {
            ++place.caseNo;
            place.line = reader.line();
            if (fields.size() < columns.size())
                fault(place, columns[fields.size()]->name,
                      "missing: the row has " + std::to_string(fields.size()) +
                          " fields, the header " + std::to_string(columns.size()));
            if (fields.size() > columns.size())
                throw TransferError(place.text() + ": the row has " +
                                    std::to_string(fields.size()) + " fields, the header only " +
                                    std::to_string(columns.size()));
            CaseBuilder b;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const Column& c = *columns[i];
                if (ignoredOnImport(c.kind)) continue;
                b.given[columnIndex(&c)] = true;
                if (c.kind == Kind::Text) {
                    takeText(b, c, withoutSheetGuard(fields[i]), place);
                } else if (fields[i].empty() && c.kind == Kind::Amount) {
                    b.tc.*c.number = 0;  // an empty cell of a spreadsheet
                } else {
                    takeNumberText(b, c, fields[i], place, true);
                }
            }
            take(finish(b, place, now));
        }
    } catch (const CsvError& e) {
        if (e.tooLong()) throw TransferError(e.what());
        throw TransferError("malformed CSV at " + std::string(e.what()));
    }
}

}  // namespace

std::string utf8FromCp437(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto code = static_cast<std::uint8_t>(b);
        cp437::appendUtf8(out, code == 0 ? char32_t{0} : cp437::toUnicode(code));
    }
    return out;
}

std::optional<std::string> cp437FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t length = cp437::decodeUtf8(text, i, cp);
        if (length == 0) return std::nullopt;
        i += length;
        if (cp == 0) {
            out += '\0';
            continue;
        }
        const std::optional<std::uint8_t> code = cp437::fromUnicode(cp);
        if (!code) return std::nullopt;
        out += static_cast<char>(*code);
    }
    return out;
}

namespace {

// The digits of n at `at`, from the last backwards; where they begin.
char* digitsBackwards(char* at, std::uint32_t n) {
    do {
        *--at = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    return at;
}

// Amounts are mostly whole dollars or dollars and cents: those are written here, the rest by
// std::to_chars. A whole single below 2^24 is its own shortest decimal. Otherwise, with d = 1
// or 2 decimals, the nearest decimal n / 10^d reads back as x exactly when it lies nearer to x
// than half the spacing of singles there (computed exactly in doubles: x * 100 and the spacing
// are exact); a tie, or no such decimal, is left to std::to_chars. No decimal with fewer places
// reads back (d = 0 would make x whole), so the first d that does is the shortest, and the
// nearest of its length, as std::to_chars chooses.
bool appendCommonDecimal(std::string& out, float value) {
    if (value == 0 || !(std::fabs(value) < 16777216.0f)) return false;
    const double x = std::fabs(static_cast<double>(value));
    char digits[32];
    char* const end = digits + sizeof digits;
    char* begin = nullptr;
    if (x == std::floor(x)) {
        begin = digitsBackwards(end, static_cast<std::uint32_t>(x));
    } else {
        int exponent = 0;
        std::frexp(x, &exponent);
        const double halfSpacing = std::ldexp(1.0, exponent - 25);
        std::uint32_t scale = 1;
        int places = 0;
        for (int d = 1; d <= 2 && places == 0; ++d) {
            scale *= 10;
            const double scaled = x * scale;
            if (std::fabs(std::nearbyint(scaled) - scaled) < halfSpacing * scale) places = d;
        }
        if (places == 0) return false;
        const auto n = static_cast<std::uint32_t>(std::nearbyint(x * scale));
        std::uint32_t fraction = n % scale;
        begin = end;
        for (int d = 0; d < places; ++d) {
            *--begin = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        *--begin = '.';
        begin = digitsBackwards(begin, n / scale);
    }
    if (value < 0) out.push_back('-');
    out.append(begin, end);
    return true;
}

}  // namespace

void appendShortestDecimal(std::string& out, float value) {
    if (appendCommonDecimal(out, value)) return;
    // The largest single written out in full has 39 digits.
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                         std::chars_format::fixed);
    if (ec != std::errc()) {
        out += "NaN";
        return;
    }
    out.append(buffer.data(), end);
}

std::string shortestDecimal(float value) {
    std::string out;
    appendShortestDecimal(out, value);
    return out;
}

CaseExporter::CaseExporter(std::ostream& out, TransferFormat format, bool redact)
    : out_(out), format_(format), redact_(redact) {}

void CaseExporter::begin() {
    if (format_ == TransferFormat::Json) {
        buffer_ += R"({"format": "quorvale-cases", "version": 1, "cases": [)";
    } else {
        for (std::size_t i = 0; i < kColumns.size(); ++i) {
            if (i > 0) buffer_.push_back(',');
            appendCsvField(buffer_, kColumns[i].name);
        }
        buffer_ += "\r\n";
    }
}

void CaseExporter::appendCase(std::string& out, std::string& text, int caseNumber,
                              const CaseRecord& record, bool first) const {
    TaxCase tc;
    loadCase(tc, record);
    const TaxLines lines = computeReturn(taxReturnOf(tc));
    const bool json = format_ == TransferFormat::Json;
    // The keys of a JSON case as the JSON library writes them, each with what goes before it.
    static const auto keys = [] {
        std::array<std::string, kColumns.size()> out;
        for (std::size_t i = 0; i < kColumns.size(); ++i)
            out[i] = (i > 0 ? ", " : "") + Json(kColumns[i].name).dump() + ": ";
        return out;
    }();
    if (json) out += first ? "\n  {" : ",\n  {";
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        const Column& c = kColumns[i];
        if (json) {
            out += keys[i];
        } else if (i > 0) {
            out.push_back(',');
        }
        switch (c.kind) {
            case Kind::CaseNumber:
                appendWhole(out, caseNumber);
                break;
            case Kind::Text: {
                const bool hidden = redact_ && (c.text == &TaxCase::taxpayerName ||
                                                c.text == &TaxCase::socialSecurityNo);
                text.clear();
                if (!hidden) {
                    const std::string& stored = tc.*c.text;
                    const std::size_t last = stored.find_last_not_of(' ');
                    const std::size_t kept = last == std::string::npos ? 0 : last + 1;
                    for (std::size_t k = 0; k < kept; ++k) {
                        const auto code = static_cast<std::uint8_t>(stored[k]);
                        cp437::appendUtf8(text, code == 0 ? char32_t{0} : cp437::toUnicode(code));
                    }
                }
                if (json) {
                    appendJsonString(out, text);
                } else {
                    if (needsSheetGuard(text)) text.insert(text.begin(), '\'');
                    appendCsvField(out, text);
                }
                break;
            }
            case Kind::Amount:
            case Kind::Status:
            case Kind::Persons:
                appendAmount(out, tc.*c.number, format_);
                break;
            case Kind::Derived:
                appendAmount(out, lines.*c.line, format_);
                break;
            case Kind::DerivedFlag:
                out += lines.standardDeductionUsed ? "true" : "false";
                break;
            case Kind::DerivedRate:
                appendWhole(out, lines.bracket.rate);
                break;
        }
    }
    out += json ? "}" : "\r\n";
}

void CaseExporter::add(int caseNumber, const CaseRecord& record) {
    pending_.emplace_back(caseNumber, record);
    if (pending_.size() >= kBatchCases) writePending();
}

// The cases waiting are formatted on several threads, each part into its own buffer, while the
// batch before goes out, in order, on a thread of its own.
void CaseExporter::writePending() {
    if (pending_.empty()) return;
    const std::size_t n = pending_.size();
    constexpr std::size_t kCasesPerJob = 1024;
    const unsigned jobs = static_cast<unsigned>(
        std::clamp<std::size_t>(n / kCasesPerJob, 1, std::min(availableCores(), 8u)));
    std::vector<std::string>& parts = parts_[filling_];
    parts.resize(jobs);
    const bool first = first_;
    // One range of parts for each thread: part p holds the cases n * p / jobs onwards.
    // Each part is filled as a string of the thread's own: the strings of `parts` lie side by
    // side, and writing their lengths from several threads would have them share cache lines.
    std::vector<std::exception_ptr> faults(jobs);
    parallelRanges(jobs, jobs, [&](std::size_t fromPart, std::size_t toPart) {
        std::string text, out;
        for (std::size_t p = fromPart; p < toPart; ++p) {
            out.swap(parts[p]);
            try {
                for (std::size_t i = n * p / jobs; i < n * (p + 1) / jobs; ++i)
                    appendCase(out, text, pending_[i].first, pending_[i].second, first && i == 0);
            } catch (...) {
                faults[p] = std::current_exception();  // no memory: thrown on this thread
            }
            out.swap(parts[p]);
        }
    });
    for (const std::exception_ptr& f : faults)
        if (f) std::rethrow_exception(f);
    first_ = false;
    pending_.clear();
    awaitWriting();
    flush(true);
    const auto writeParts = [this, &parts] {
        for (std::string& part : parts) {
            out_.write(part.data(), static_cast<std::streamsize>(part.size()));
            part.clear();
        }
    };
    try {
        writing_ = std::thread(writeParts);
    } catch (const std::system_error&) {
        writeParts();  // no thread to be had: written here, before the next batch is formatted
    }
    filling_ = 1 - filling_;
}

void CaseExporter::awaitWriting() {
    if (writing_.joinable()) writing_.join();
}

CaseExporter::~CaseExporter() { awaitWriting(); }

void CaseExporter::end() {
    writePending();
    awaitWriting();
    if (format_ == TransferFormat::Json) buffer_ += first_ ? "]}\n" : "\n]}\n";
    flush(true);
    out_.flush();
}

void CaseExporter::flush(bool always) {
    if (!always && buffer_.size() < (1u << 16)) return;
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
}

std::vector<CaseRecord> readTransferText(std::string_view text, const Stamp& now) {
    std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (at < text.size() && isJsonSpace(text[at])) ++at;
    if (at < text.size() && text[at] == '{') return readJsonText(text.substr(at), now);
    MemoryStream in(text);
    return readTransferFile(in, now);
}

std::vector<CaseRecord> readTransferFile(std::istream& in, const Stamp& now) {
    std::vector<CaseRecord> out;
    readTransferStream(in, now, [&](const CaseRecord& r) { out.push_back(r); });
    return out;
}

namespace {

// Past a byte order mark, as spreadsheets write, and blank lines before the content; the line
// the content begins on.
long skipToContent(std::istream& in) {
    if (in.peek() == 0xEF) {
        char bom[3] = {};
        in.read(bom, 3);
        if (in.gcount() != 3 || std::string_view(bom, 3) != "\xEF\xBB\xBF")
            throw TransferError("line 1: not UTF-8 text");
    }
    long line = 1;
    for (int c = in.peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = in.peek()) {
        if (c == '\n') ++line;
        in.get();
    }
    if (in.peek() == std::char_traits<char>::eof())
        throw TransferError("the file is empty: it holds no cases, not even a header");
    return line;
}

}  // namespace

void readTransferStream(std::istream& in, const Stamp& now, const CaseSink& take) {
    const long line = skipToContent(in);
    if (in.peek() == '{') return readJson(in, now, take);
    return readCsv(in, line, now, take);
}

void readTransferStream(std::istream& in, const Stamp& now, const CaseSink& take,
                        const ReopenInput& again) {
    if (!again) return readTransferStream(in, now, take);
    const long line = skipToContent(in);
    if (in.peek() != '{') return readCsv(in, line, now, take);
    long handed = 0;
    std::uint64_t fold = 0;
    if (readJsonFast(in, now, [&](const CaseRecord& r) {
            take(r);
            ++handed;
            fold = foldRecord(fold, r);
        }))
        return;
    // The stream reader decides, from the start; the cases handed on already are passed over.
    std::istream* const fresh = again();
    if (!fresh) throw TransferError("the input cannot be read a second time");
    long seen = 0;
    std::uint64_t check = 0;
    const std::string changed = "the input changed while it was read";
    readTransferStream(*fresh, now, [&](const CaseRecord& r) {
        if (seen == handed) return take(r);
        check = foldRecord(check, r);
        if (++seen == handed && check != fold) throw TransferError(changed);
    });
    if (seen < handed) throw TransferError(changed);
}

bool readJsonQuickly(std::istream& in, const Stamp& now, const CaseSink& take) {
    skipToContent(in);
    return in.peek() == '{' && readJsonFast(in, now, take);
}

}  // namespace quorvale
