#pragma once
// TAXCASES: fixed 128-byte records in the current directory. Record 1 holds the encoded
// password, record n the case numbered n - 1. Every operation opens the file, works and closes
// it again; nothing stays open while a screen waits for a key.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

struct TaxCase;

inline constexpr char kCaseFileName[] = "TAXCASES";
inline constexpr int kRecordLength = 128;
inline constexpr int kNameWidth = 27;
inline constexpr int kShortTextWidth = 11;

// One record exactly as it lies in the file.
struct CaseRecord {
    std::array<std::uint8_t, kRecordLength> bytes{};
};

// The record of a case: texts left-aligned and blank-padded or cut, numbers as singles.
CaseRecord recordFromCase(const TaxCase& tc);
// Copies a case record into the case: the name loses its trailing blanks, the other texts keep
// all 11 characters, the numbers come as stored (a damaged file may give NaN or infinities).
void loadCase(TaxCase& tc, const CaseRecord& record);
// The 27 bytes of the name field as stored, trailing blanks included.
std::string nameField(const CaseRecord& record);
void setNameField(CaseRecord& record, std::string_view text);

// What became of a write; `problem` says why in words when it failed.
struct FileOutcome {
    bool ok = true;
    std::string problem;
};

// TAXCASES open for one operation. A file that cannot be created (read-only folder, full
// disk) counts as empty and refuses writes; one that can only be read refuses writes.
class CaseFile {
public:
    CaseFile() = default;
    CaseFile(CaseFile&& other) noexcept;
    CaseFile& operator=(CaseFile&& other) noexcept;
    CaseFile(const CaseFile&) = delete;
    CaseFile& operator=(const CaseFile&) = delete;
    ~CaseFile() { close(); }

    // False when the file cannot be read at all; problem() says why.
    bool readable() const { return readable_; }
    const std::string& problem() const { return problem_; }

    // Whole records only: a torn record at the end of a damaged file is not counted.
    int countRecords();
    // Record n (from 1). A number beyond the end gives the bytes that are there, the rest zero.
    // Empty when the file cannot be read.
    std::optional<CaseRecord> readRecord(int n);
    // Writes record n with one positioned write, flushed to the disk before it returns. n may be
    // at most one past the last whole record. A write that fails part-way leaves the file as it
    // was: an append is cut back, an overwrite gets its old bytes back.
    FileOutcome writeRecord(int n, const CaseRecord& record);
    void close();

private:
    friend CaseFile openCaseFile();
    friend CaseFile openCaseFile(const std::string& path);
    int fd_ = -1;
    bool readable_ = false;
    std::string problem_;       // why it cannot be read
    std::string writeProblem_;  // why it cannot be written; empty when it can
};

// Opens (or creates) TAXCASES in the current directory.
CaseFile openCaseFile();
// The same for the case file at `path`.
CaseFile openCaseFile(const std::string& path);

// Writes record n: opens the file, writes and closes it.
FileOutcome writeRecord(int n, const CaseRecord& record);

// The stamp a saved record carries: "mm-dd-yy" and " h:mm AM" on a 12-hour clock.
struct Stamp {
    std::string date;
    std::string time;
};
// From the console's "mm-dd-yyyy" and "hh:mm:ss".
Stamp stampFor(std::string_view date, std::string_view time);

}  // namespace quorvale
