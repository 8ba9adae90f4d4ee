#pragma once
// The case file (TAXCASES in the current directory unless another path is given): fixed
// 128-byte records. Record 1 holds the encoded password, record n the case numbered n - 1.
// Every operation opens the file, locks it, works and closes it again; nothing stays open (or
// locked) while a screen waits for a key. This file holds the only raw reads, writes and locks
// of the case file; the operations the screens and the tools use are in case_store.h.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

struct TaxCase;

inline constexpr char kCaseFileName[] = "TAXCASES";
inline constexpr int kRecordLength = 128;
inline constexpr int kNameWidth = 27;
inline constexpr int kShortTextWidth = 11;
// The most records a file may hold: record numbers and case numbers stay within an int, so a
// larger file is refused and an append beyond it is refused too.
inline constexpr int kRecordLimit = 2147483646;  // 2^31 - 2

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

// How an operation holds the file while it works: reads share it, a read-modify-write (count
// then append, the password set-up, an overwrite) has it alone. The lock is an open file
// description lock on the whole file and goes with the CaseFile.
enum class FileLock { Shared, Exclusive };

// How long an operation waits for another run to let go of the file before it gives up.
inline constexpr std::chrono::milliseconds kLockWait{3000};
// For tests: the wait, kLockWait unless set.
void setLockWait(std::chrono::milliseconds wait);

class RecordSpool;

// Whether an open creates a missing file (the program, an import) or reports it (the readers
// among the tools).
enum class IfMissing { Create, Report };

// The case file open for one operation. A file that cannot be created (read-only folder, full
// disk) counts as empty and refuses writes; one that can only be read refuses writes. Only a
// regular file is used; a symbolic link is followed only when it belongs to the user or to
// root. A file that another run holds for longer than the wait is not readable, and says so.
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
    // The file was not there and IfMissing::Report was asked for (readable() is false).
    bool missing() const { return missing_; }
    // The path as the messages name it.
    const std::string& name() const { return name_; }

    // Whole records only: a torn record at the end of a damaged file is not counted.
    int countRecords();
    // The file holds 1 to 127 bytes: less than one record, so not a case file. Such a file is
    // never written.
    bool tooShort() const { return shortLength_ > 0; }
    // Why a file that is too short is not used, in words.
    std::string shortProblem() const;
    // Record n (from 1). A number beyond the end gives the bytes that are there, the rest zero.
    // Empty when the file cannot be read.
    std::optional<CaseRecord> readRecord(int n);
    // Records first to first + count - 1 into out, with one positioned read. False when they
    // cannot all be read (problem() says why).
    bool readRecords(int first, int count, CaseRecord* out);
    // Writes record n with one positioned write, flushed to the disk before it returns. n may be
    // at most one past the last whole record. A write that fails part-way leaves the file as it
    // was: an append is cut back, an overwrite gets its old bytes back.
    FileOutcome writeRecord(int n, const CaseRecord& record);
    // Appends `head` (when given) and then every record of the spool after the last whole
    // record, all or nothing: a rollback journal beside the file, written and flushed first,
    // holds what the append replaces, so that a run killed at any moment leaves a file that the
    // next open puts back as it was. Needs the exclusive lock. `firstRecord` is the record
    // number the first of them got.
    FileOutcome appendRecords(const CaseRecord* head, RecordSpool& spool, long& firstRecord);
    void close();

private:
    friend CaseFile openCaseFile(FileLock lock, const std::string& path, IfMissing ifMissing);
    bool rollBackJournal(bool exclusive);
    int fd_ = -1;
    std::string path_;
    std::string name_ = kCaseFileName;
    bool missing_ = false;
    long shortLength_ = 0;  // 1 to 127 when the file is shorter than one record
    bool readable_ = false;
    std::string problem_;       // why it cannot be read
    std::string writeProblem_;  // why it cannot be written; empty when it can
};

// Opens (or creates, mode 0600) the case file at `path` and locks it. A journal left by an
// import that did not finish is rolled back first, under the exclusive lock.
CaseFile openCaseFile(FileLock lock = FileLock::Shared, const std::string& path = kCaseFileName,
                      IfMissing ifMissing = IfMissing::Create);

// The name of the rollback journal of the case file at `path`.
std::string journalPath(const std::string& path);

// Writes record n: opens the file, writes and closes it.
FileOutcome writeRecord(int n, const CaseRecord& record, const std::string& path = kCaseFileName);

// A private scratch file of records (mode 0600, unlinked from the start, so that it goes with
// the process): an import checks every case into it before it takes the case file's lock, an
// export copies the records into it under the lock and writes them out after. Records are
// buffered and written in large blocks; memory stays at one block whatever the count.
class RecordSpool {
public:
    // In the folder of `besidePath` (the case file's, so that it lies on the same disk), or in
    // the temporary folder when that cannot be.
    explicit RecordSpool(const std::string& besidePath);
    ~RecordSpool();
    RecordSpool(const RecordSpool&) = delete;
    RecordSpool& operator=(const RecordSpool&) = delete;

    // False when the spool could not be made or written; problem() says why.
    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    bool add(const CaseRecord& record);
    // Writes what is buffered; false when it cannot.
    bool flush();
    long count() const { return count_; }
    // Records first to first + n - 1 (from 0), n at most kBlockRecords.
    bool read(long first, long n, CaseRecord* out);

    static constexpr long kBlockRecords = 8192;  // 1 MiB

private:
    int fd_ = -1;
    long count_ = 0;
    long written_ = 0;
    std::vector<CaseRecord> buffer_;
    std::string problem_;
};

// The stamp a saved record carries: "mm-dd-yy" and " h:mm AM" on a 12-hour clock.
struct Stamp {
    std::string date;
    std::string time;
};
// From the console's "mm-dd-yyyy" and "hh:mm:ss".
Stamp stampFor(std::string_view date, std::string_view time);

}  // namespace quorvale
