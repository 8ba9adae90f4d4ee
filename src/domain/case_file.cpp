#include "domain/case_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "console/number_forms.h"
#include "console/platform_error.h"
#include "domain/link_chain.h"
#include "domain/tax_case.h"

namespace quorvale {

namespace {

// One field of the record: a text (blank-padded or cut to its width) or a 4-byte little-endian
// IEEE single.
struct RecordField {
    int offset;
    int width;
    std::string TaxCase::*text;  // null for a number
    float TaxCase::*number;      // null for a text
};

// The 21 fields in the order of the file; together they fill the 128 bytes.
constexpr std::array<RecordField, 21> kRecordLayout = {{
    {0, kNameWidth, &TaxCase::taxpayerName, nullptr},
    {27, 4, nullptr, &TaxCase::filingStatus},
    {31, 4, nullptr, &TaxCase::wages},
    {35, 4, nullptr, &TaxCase::interestDividends},
    {39, 4, nullptr, &TaxCase::capitalGainLoss},
    {43, 4, nullptr, &TaxCase::passiveIncomeLoss},
    {47, 4, nullptr, &TaxCase::otherIncome},
    {51, 4, nullptr, &TaxCase::retirementDeduction},
    {55, 4, nullptr, &TaxCase::medicalGross},
    {59, 4, nullptr, &TaxCase::taxesPaid},
    {63, 4, nullptr, &TaxCase::mortgageInterest},
    {67, 4, nullptr, &TaxCase::personalInterest},
    {71, 4, nullptr, &TaxCase::investmentInterest},
    {75, 4, nullptr, &TaxCase::charitableContributions},
    {79, 4, nullptr, &TaxCase::casualtyLosses},
    {83, 4, nullptr, &TaxCase::miscGross},
    {87, 4, nullptr, &TaxCase::movingExpenses},
    {91, 4, nullptr, &TaxCase::exemptionPersons},
    {95, kShortTextWidth, &TaxCase::socialSecurityNo, nullptr},
    {106, kShortTextWidth, &TaxCase::stampDate, nullptr},
    {117, kShortTextWidth, &TaxCase::stampTime, nullptr},
}};

constexpr bool layoutFillsRecord() {
    int next = 0;
    for (const RecordField& f : kRecordLayout) {
        if (f.offset != next) return false;
        next += f.width;
    }
    return next == kRecordLength;
}
static_assert(layoutFillsRecord());

void putText(CaseRecord& r, int offset, int width, std::string_view text) {
    for (int i = 0; i < width; ++i)
        r.bytes[offset + i] =
            i < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[i]) : ' ';
}

std::string getText(const CaseRecord& r, int offset, int width) {
    return std::string(reinterpret_cast<const char*>(r.bytes.data()) + offset, width);
}

// Little-endian whatever the host: the file is the PC's.
void putSingle(CaseRecord& r, int offset, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i) r.bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

float getSingle(const CaseRecord& r, int offset) {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits |= std::uint32_t{r.bytes[offset + i]} << (8 * i);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A platform error in words for the screen.
std::string reason(int err) {
    switch (err) {
        case ENOSPC:
        case EDQUOT:
            return "the disk is full";
        case EFBIG:
            return "the file size limit is reached";
        case EROFS:
            return "the disk is write-protected";
        case EACCES:
        case EPERM:
            return "permission denied";
        case EIO:
            return "disk error";
        default: {
            std::string text = std::strerror(err);
            if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
                text[0] = static_cast<char>(text[0] - 'A' + 'a');
            return text;
        }
    }
}

std::string describeProblem(const std::string& name, const char* what, int err) {
    return name + " " + what + " (" + reason(err) + ")";
}

// pread and pwrite until done; returns the bytes moved, stopping at the end of the file or at
// an error (left in errno).
std::size_t readAt(int fd, void* into, std::size_t size, off_t offset, bool& failed) {
    auto* data = static_cast<std::uint8_t*>(into);
    std::size_t done = 0;
    failed = false;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::size_t writeAt(int fd, const void* from, std::size_t size, off_t offset) {
    const auto* data = static_cast<const std::uint8_t*>(from);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void truncateTo(int fd, off_t size) {
    while (::ftruncate(fd, size) != 0 && errno == EINTR) {
    }
}

// The folder a path lies in, for the flush of its entries.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Flushes the folder's entries, so that a file made or removed in it stays so. Returns 0, or
// the error that stopped it.
int syncFolder(const std::string& path) {
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return errno;
    const int err = ::fsync(dir) == 0 ? 0 : errno;
    ::close(dir);
    return err;
}

// A whole number with thousands separators, for the messages.
std::string grouped(long long n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

off_t recordOffset(int n) { return static_cast<off_t>(n - 1) * kRecordLength; }

}  // namespace

CaseRecord recordFromCase(const TaxCase& tc) {
    CaseRecord r;
    for (const RecordField& f : kRecordLayout) {
        if (f.text) {
            putText(r, f.offset, f.width, tc.*f.text);
        } else {
            putSingle(r, f.offset, tc.*f.number);
        }
    }
    return r;
}

void loadCase(TaxCase& tc, const CaseRecord& record) {
    for (const RecordField& f : kRecordLayout) {
        if (f.text) {
            tc.*f.text = getText(record, f.offset, f.width);
        } else {
            tc.*f.number = getSingle(record, f.offset);
        }
    }
    const std::size_t last = tc.taxpayerName.find_last_not_of(' ');
    tc.taxpayerName.erase(last == std::string::npos ? 0 : last + 1);
}

std::string nameField(const CaseRecord& record) { return getText(record, 0, kNameWidth); }

void setNameField(CaseRecord& record, std::string_view text) {
    putText(record, 0, kNameWidth, text);
}

CaseFile::CaseFile(CaseFile&& other) noexcept { *this = std::move(other); }

CaseFile& CaseFile::operator=(CaseFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        name_ = std::move(other.name_);
        missing_ = other.missing_;
        shortLength_ = other.shortLength_;
        readable_ = other.readable_;
        problem_ = std::move(other.problem_);
        writeProblem_ = std::move(other.writeProblem_);
    }
    return *this;
}

void CaseFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

std::chrono::milliseconds lockWait = kLockWait;

// What a name that is not a regular file is, for the message.
std::string notAFile(const std::string& name, mode_t mode) {
    if (S_ISDIR(mode)) return name + " is a folder, not a data file";
    if (S_ISFIFO(mode)) return name + " is a pipe (FIFO), not a data file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return name + " is a device, not a data file";
    if (S_ISSOCK(mode)) return name + " is a socket, not a data file";
    return name + " is not an ordinary file";
}

// Takes the lock on the whole file, trying again for as long as the wait allows while another
// run holds it. Returns 0, or the error that stopped it (EAGAIN when the wait ran out). A lock
// already held on this open file description is converted.
int lockWhole(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however long the file grows
    const auto deadline = std::chrono::steady_clock::now() + lockWait;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
        const int err = errno;
        if (err == EINTR) continue;
        if (err != EAGAIN && err != EACCES) return err;
        if (std::chrono::steady_clock::now() >= deadline) return EAGAIN;
        ::usleep(1000);
    }
}

std::string inUse(const std::string& name) {
    return name + " is in use by another run (waited " +
           std::to_string((lockWait.count() + 999) / 1000) + " s)";
}

// The rollback journal: what an append replaces, so that an append cut short can be undone.
//   "QVJRNL01", the case file's device and inode, its length before the append (each 8 bytes,
//   little-endian), the length of the torn tail (4 bytes) and its bytes (at most 127: the part
//   record at the end of a damaged file, which the append writes over), then a checksum of all
//   before it (8 bytes, FNV-1a).
constexpr char kJournalMagic[8] = {'Q', 'V', 'J', 'R', 'N', 'L', '0', '1'};
constexpr std::size_t kJournalMost = 8 + 8 + 8 + 8 + 4 + kRecordLength + 8;

struct Journal {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t oldSize = 0;
    std::string tail;
};

std::uint64_t checksum(const std::string& bytes) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

void putNumber(std::string& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::uint64_t getNumber(const std::string& in, std::size_t at, int width) {
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= std::uint64_t{static_cast<std::uint8_t>(in[at + i])} << (8 * i);
    return v;
}

std::string journalBytes(const Journal& j) {
    std::string out(kJournalMagic, sizeof kJournalMagic);
    putNumber(out, j.device, 8);
    putNumber(out, j.inode, 8);
    putNumber(out, j.oldSize, 8);
    putNumber(out, j.tail.size(), 4);
    out += j.tail;
    putNumber(out, checksum(out), 8);
    return out;
}

// The journal read back; empty when it is cut short, damaged or not a journal at all.
std::optional<Journal> parseJournal(const std::string& bytes) {
    constexpr std::size_t head = 8 + 8 + 8 + 8 + 4;
    if (bytes.size() < head + 8 || bytes.compare(0, 8, kJournalMagic, 8) != 0) return std::nullopt;
    Journal j;
    j.device = getNumber(bytes, 8, 8);
    j.inode = getNumber(bytes, 16, 8);
    j.oldSize = getNumber(bytes, 24, 8);
    const std::uint64_t tail = getNumber(bytes, 32, 4);
    if (tail >= kRecordLength || bytes.size() != head + tail + 8) return std::nullopt;
    if (checksum(bytes.substr(0, head + tail)) != getNumber(bytes, head + tail, 8))
        return std::nullopt;
    if (j.oldSize % kRecordLength != tail) return std::nullopt;
    j.tail = bytes.substr(head, tail);
    return j;
}

// Undoes an append: the torn tail back, the file cut to its old length, flushed.
bool restore(int fd, const Journal& j) {
    const off_t size = static_cast<off_t>(j.oldSize);
    const off_t at = size - static_cast<off_t>(j.tail.size());
    if (writeAt(fd, j.tail.data(), j.tail.size(), at) != j.tail.size()) return false;
    if (::ftruncate(fd, size) != 0) return false;
    return ::fdatasync(fd) == 0;
}

}  // namespace

void setLockWait(std::chrono::milliseconds wait) { lockWait = wait; }

std::string journalPath(const std::string& path) { return path + "-journal"; }

std::string CaseFile::shortProblem() const {
    return name_ + " is not a case file (only " + std::to_string(shortLength_) +
           (shortLength_ == 1 ? " byte" : " bytes") + "); it is left as it is";
}

// A journal beside the file means an append that never finished: its process is gone, since
// the journal lives only while its writer holds the exclusive lock, which this run now has (or
// takes). It is rolled back, under the exclusive lock, before anything is read. The journal is
// the one beside the file's own name, at the end of its links, whatever name was typed. A
// journal that cannot be trusted never cuts the file: one that is not a regular file, has more
// than one name, lies beside a file of more than one name, or belongs to another user than the
// file's owner, this user or root is left where it is; one of another file (other device or
// inode), damaged, cut short or claiming a length beyond the file's is removed. A trusted
// journal that this user cannot read or the file cannot be put back from makes the file
// unusable. False when the file cannot be used (problem_ says why).
bool CaseFile::rollBackJournal(bool exclusive) {
    const std::string journal = journalPath(path_);
    struct stat js {};
    if (::lstat(journal.c_str(), &js) != 0) return true;
    struct stat fs {};
    if (::fstat(fd_, &fs) != 0) return true;
    const auto trusted = [&](const struct stat& j) {
        return S_ISREG(j.st_mode) && j.st_nlink == 1 && fs.st_nlink == 1 &&
               (j.st_uid == fs.st_uid || j.st_uid == 0 || j.st_uid == ::geteuid());
    };
    if (!trusted(js)) return true;
    const std::string cannotRollBack =
        name_ + " holds an unfinished import this user cannot roll back";
    if (!writeProblem_.empty()) {
        problem_ = cannotRollBack;
        return false;
    }
    if (!exclusive) {
        // Let go of the shared lock first: two readers converting at once would each wait for
        // the other. The journal is looked at again under the exclusive lock.
        lockWhole(fd_, F_UNLCK);
        if (const int err = lockWhole(fd_, F_WRLCK); err != 0) {
            problem_ =
                err == EAGAIN ? inUse(name_) : describeProblem(name_, "cannot be locked", err);
            return false;
        }
    }
    bool ok = true;
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int jfd = ::open(journal.c_str(), O_RDWR | flags);
    bool emptiable = jfd >= 0;
    if (jfd < 0 && errno != ENOENT) jfd = ::open(journal.c_str(), O_RDONLY | flags);
    if (jfd < 0 && errno != ENOENT) {
        // A journal this user may not read: the file may hold part of an import, and it is not
        // used until someone who may read the journal has rolled it back.
        problem_ = cannotRollBack;
        ok = false;
    } else if (jfd >= 0) {
        struct stat again {};
        std::string bytes(kJournalMost + 1, '\0');
        bool failed = false;
        ::fstat(fd_, &fs);  // under the exclusive lock now
        if (::fstat(jfd, &again) == 0 && trusted(again)) {
            bytes.resize(readAt(jfd, bytes.data(), bytes.size(), 0, failed));
            if (failed) {
                problem_ = cannotRollBack;
                ok = false;
            }
            const std::optional<Journal> j = parseJournal(bytes);
            if (ok && j && j->device == static_cast<std::uint64_t>(fs.st_dev) &&
                j->inode == static_cast<std::uint64_t>(fs.st_ino) &&
                j->oldSize <= static_cast<std::uint64_t>(fs.st_size)) {
                if (!restore(fd_, *j)) {
                    problem_ = name_ + " cannot undo an unfinished import (" + reason(errno) + ")";
                    ok = false;
                }
            }
            if (ok) {
                // Emptied first, as a commit leaves it: should the removal not reach the disk,
                // what is left undoes nothing.
                if (emptiable) {
                    truncateTo(jfd, 0);
                    ::fdatasync(jfd);
                }
                if (::unlink(journal.c_str()) == 0) syncFolder(journal);
            }
        }
        ::close(jfd);
    }
    if (!exclusive) lockWhole(fd_, F_RDLCK);  // back to sharing: never waits
    return ok;
}

CaseFile openCaseFile(FileLock lock, const std::string& path, IfMissing ifMissing) {
    CaseFile f;
    f.path_ = path;
    f.name_ = path;
    const std::string& name = f.name_;
    // A symbolic link is followed only when it is the user's own or root's, and so is every
    // further link it leads to: one that another user planted (in a shared folder, say) could
    // point at any file of the user's. The file's own name, at the end of the chain, is what is
    // opened, and its journal lies beside it.
    const LinkChainEnd end = followLinks(path);
    if (!end.refused.empty() || end.error != 0) {
        f.problem_ = end.error != 0 ? describeProblem(name, "cannot be opened", end.error)
                                    : name + " " + end.refused;
        return f;
    }
    f.path_ = end.path;
    const char* at = f.path_.c_str();
    constexpr int follow = O_NOFOLLOW;
    // What is there now: a FIFO or a device is refused without being opened at all.
    struct stat there {};
    if ((end.kernelLink ? ::stat(at, &there) : ::lstat(at, &there)) == 0 &&
        !S_ISREG(there.st_mode) && !S_ISDIR(there.st_mode) && !S_ISLNK(there.st_mode)) {
        f.problem_ = notAFile(name, there.st_mode);
        return f;
    }
    // Never blocks: should a FIFO or a device be put in place meanwhile, it is refused below,
    // before anything is read.
    const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | follow;
    const int create = ifMissing == IfMissing::Create ? O_CREAT : 0;
    int fd = ::open(at, O_RDWR | create | common, 0600);
    if (fd < 0) {
        const int writeErr = errno;
        // A file that may not be changed can still be read.
        fd = ::open(at, O_RDONLY | common);
        if (fd < 0 && errno == ENOENT) {
            if (ifMissing == IfMissing::Report) {
                f.missing_ = true;
                f.problem_ = "cannot open " + name + ": " + std::strerror(ENOENT);
                return f;
            }
            f.readable_ = true;  // missing and cannot be made: no records
            f.writeProblem_ = describeProblem(name, "cannot be created", writeErr);
            return f;
        }
        if (fd < 0) {
            const int err = errno;
            struct stat st {};
            if (err == ELOOP) {
                f.problem_ = name + " became a link while it was opened; it is not followed";
            } else if (::lstat(at, &st) == 0 && !S_ISREG(st.st_mode)) {
                f.problem_ = notAFile(name, st.st_mode);  // a socket, say
            } else {
                f.problem_ = describeProblem(name, "cannot be opened", err);
            }
            return f;
        }
        f.writeProblem_ = describeProblem(name, "cannot be changed", writeErr);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        f.problem_ = describeProblem(name, "cannot be opened", errno);
        ::close(fd);
        return f;
    }
    if (!S_ISREG(st.st_mode)) {
        f.problem_ = notAFile(name, st.st_mode);
        ::close(fd);
        return f;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A file that can only be read cannot take a write lock; its writes are refused anyway.
    const bool exclusive = lock == FileLock::Exclusive && f.writeProblem_.empty();
    if (const int err = lockWhole(fd, exclusive ? F_WRLCK : F_RDLCK); err != 0) {
        f.problem_ = err == EAGAIN ? inUse(name) : describeProblem(name, "cannot be locked", err);
        ::close(fd);
        return f;
    }
    f.fd_ = fd;
    if (!f.rollBackJournal(exclusive)) {
        f.close();
        return f;
    }
    // Counted once locked: the length cannot change under the lock.
    if (::fstat(fd, &st) != 0) {
        f.problem_ = describeProblem(name, "cannot be opened", errno);
        f.close();
        return f;
    }
    if (st.st_size / kRecordLength > kRecordLimit) {
        f.problem_ = name + " holds too many records (2,147,483,647 or more)";
        f.close();
        return f;
    }
    if (st.st_size > 0 && st.st_size < kRecordLength)
        f.shortLength_ = static_cast<long>(st.st_size);
    f.readable_ = true;
    return f;
}

int CaseFile::countRecords() {
    if (fd_ < 0) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    const off_t whole = st.st_size / kRecordLength;
    return whole > kRecordLimit ? kRecordLimit : static_cast<int>(whole);
}

std::optional<CaseRecord> CaseFile::readRecord(int n) {
    if (!readable_) return std::nullopt;
    CaseRecord r;
    if (fd_ < 0 || n < 1) return r;
    bool failed = false;
    readAt(fd_, r.bytes.data(), r.bytes.size(), recordOffset(n), failed);
    if (failed) {
        problem_ = describeProblem(name_, "cannot be read", errno);
        return std::nullopt;
    }
    return r;
}

bool CaseFile::readRecords(int first, int count, CaseRecord* out) {
    static_assert(sizeof(CaseRecord) == kRecordLength);
    if (!readable_) return false;
    if (count <= 0) return true;
    if (fd_ < 0 || first < 1) {
        problem_ = name_ + " cannot be read (no such records)";
        return false;
    }
    const std::size_t bytes = static_cast<std::size_t>(count) * kRecordLength;
    bool failed = false;
    const std::size_t got = readAt(fd_, out, bytes, recordOffset(first), failed);
    if (failed) {
        problem_ = describeProblem(name_, "cannot be read", errno);
        return false;
    }
    if (got < bytes) {
        problem_ = name_ + " cannot be read (it became shorter)";
        return false;
    }
    return true;
}

FileOutcome CaseFile::writeRecord(int n, const CaseRecord& record) {
    if (!readable_) return {false, problem_};
    if (!writeProblem_.empty()) return {false, writeProblem_};
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {false, describeProblem(name_, "cannot be written", errno)};
    const off_t size = st.st_size;
    const off_t offset = recordOffset(n);
    if (size > 0 && size < kRecordLength) return {false, shortProblem()};
    if (n < 1 || offset > size)
        return {false, "record " + std::to_string(n) + " lies beyond the end of " + name_};
    if (n > kRecordLimit) return {false, name_ + " is full (2,147,483,646 records)"};

    // What the record replaces, so that a failed write can be undone.
    CaseRecord old;
    bool failed = false;
    const std::size_t oldLength = readAt(fd_, old.bytes.data(), old.bytes.size(), offset, failed);
    if (failed) return {false, describeProblem(name_, "cannot be read", errno)};

    const std::size_t written = writeAt(fd_, record.bytes.data(), record.bytes.size(), offset);
    int err = written < record.bytes.size() ? errno : 0;
    if (err == 0 && ::fdatasync(fd_) != 0) err = errno;
    if (err == 0) return {};

    // Undo: the replaced bytes back, anything beyond the old end cut off.
    writeAt(fd_, old.bytes.data(), std::min(written, oldLength), offset);
    if (offset + static_cast<off_t>(record.bytes.size()) > size) truncateTo(fd_, size);
    ::fdatasync(fd_);
    return {false, describeProblem(name_, "cannot be written", err)};
}

FileOutcome CaseFile::appendRecords(const CaseRecord* head, RecordSpool& spool, long& firstRecord) {
    if (!readable_) return {false, problem_};
    if (!writeProblem_.empty()) return {false, writeProblem_};
    if (!spool.flush()) return {false, spool.problem()};
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {false, describeProblem(name_, "cannot be written", errno)};
    const off_t size = st.st_size;
    if (size > 0 && size < kRecordLength) return {false, shortProblem()};
    const long long whole = size / kRecordLength;
    const long long adding = (head ? 1 : 0) + spool.count();
    if (whole + adding > kRecordLimit)
        return {false, name_ + " cannot take " + grouped(adding) +
                           (adding == 1 ? " more record" : " more records") + ": it holds " +
                           grouped(whole) + " of at most 2,147,483,646"};
    firstRecord = static_cast<long>(whole) + 1;
    if (adding == 0) return {};
    // The journal lies beside one name of the file: a run through another name would not see it.
    if (st.st_nlink > 1)
        return {false,
                name_ + " has " + std::to_string(st.st_nlink) + " names; an import needs one"};
    const off_t at = static_cast<off_t>(whole) * kRecordLength;

    // The journal first, flushed with its folder entry: from here on a kill leaves a file that
    // the next open puts back.
    Journal j;
    j.device = static_cast<std::uint64_t>(st.st_dev);
    j.inode = static_cast<std::uint64_t>(st.st_ino);
    j.oldSize = static_cast<std::uint64_t>(size);
    j.tail.resize(static_cast<std::size_t>(size - at));
    bool failed = false;
    if (readAt(fd_, j.tail.data(), j.tail.size(), at, failed) != j.tail.size() || failed)
        return {false, describeProblem(name_, "cannot be read", failed ? errno : EIO)};
    const std::string journal = journalPath(path_);
    const int jfd =
        ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (jfd < 0) {
        const int err = errno;
        return {false, err == EEXIST ? journal + " is in the way (not a journal this user may use)"
                                     : describeProblem(journal, "cannot be created", err)};
    }
    const std::string bytes = journalBytes(j);
    int err = 0;
    if (writeAt(jfd, bytes.data(), bytes.size(), 0) != bytes.size() || ::fsync(jfd) != 0)
        err = errno;
    const auto dropJournal = [&] {
        truncateTo(jfd, 0);
        ::fdatasync(jfd);
        ::close(jfd);
        ::unlink(journal.c_str());
        syncFolder(journal);
    };
    if (err != 0) {
        dropJournal();
        return {false, describeProblem(journal, "cannot be written", err)};
    }
    // Unless its folder entry is on the disk, a crash could lose the journal but keep records.
    if (const int folderErr = syncFolder(journal); folderErr != 0) {
        dropJournal();
        return {false, describeProblem(journal, "cannot be flushed to the disk", folderErr)};
    }

    off_t to = at;
    if (head) {
        if (writeAt(fd_, head->bytes.data(), head->bytes.size(), to) != head->bytes.size())
            err = errno;
        to += kRecordLength;
    }
    std::vector<CaseRecord> block(static_cast<std::size_t>(RecordSpool::kBlockRecords));
    for (long done = 0; err == 0 && done < spool.count(); done += RecordSpool::kBlockRecords) {
        const long n = std::min(RecordSpool::kBlockRecords, spool.count() - done);
        if (!spool.read(done, n, block.data())) {
            if (restore(fd_, j))
                dropJournal();
            else
                ::close(jfd);  // the journal stays for the next open to roll back
            return {false, spool.problem()};
        }
        const std::size_t length = static_cast<std::size_t>(n) * kRecordLength;
        if (writeAt(fd_, block.data(), length, to) != length) err = errno;
        to += static_cast<off_t>(length);
    }
    if (err == 0 && ::fdatasync(fd_) != 0) err = errno;
    if (err != 0) {
        if (restore(fd_, j))
            dropJournal();
        else
            ::close(jfd);  // the journal stays for the next open to roll back
        return {false, describeProblem(name_, "cannot be written", err)};
    }
    // Committed: the journal is emptied (an empty journal undoes nothing) and removed.
    dropJournal();
    return {};
}

FileOutcome writeRecord(int n, const CaseRecord& record, const std::string& path) {
    CaseFile f = openCaseFile(FileLock::Exclusive, path);
    return f.writeRecord(n, record);
}

RecordSpool::RecordSpool(const std::string& besidePath) {
    buffer_.reserve(static_cast<std::size_t>(kBlockRecords));
    const std::string folder = folderOf(besidePath);
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    for (const std::string& dir :
         {folder, std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp")}) {
        if (fd_ >= 0) break;
        std::string name = dir + "/.quorvale-spool-XXXXXX";
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);  // mode 0600
        if (fd_ >= 0) ::unlink(name.c_str());
    }
    if (fd_ < 0) problem_ = describeProblem("a scratch file", "cannot be made", errno);
}

RecordSpool::~RecordSpool() {
    if (fd_ >= 0) ::close(fd_);
}

bool RecordSpool::add(const CaseRecord& record) {
    if (!ok()) return false;
    buffer_.push_back(record);
    ++count_;
    if (static_cast<long>(buffer_.size()) >= kBlockRecords) return flush();
    return true;
}

bool RecordSpool::flush() {
    if (!ok()) return false;
    if (buffer_.empty()) return true;
    const std::size_t length = buffer_.size() * kRecordLength;
    if (writeAt(fd_, buffer_.data(), length, static_cast<off_t>(written_) * kRecordLength) !=
        length) {
        problem_ = describeProblem("the scratch file", "cannot be written", errno);
        return false;
    }
    written_ += static_cast<long>(buffer_.size());
    buffer_.clear();
    return true;
}

bool RecordSpool::read(long first, long n, CaseRecord* out) {
    if (!flush()) return false;
    const std::size_t length = static_cast<std::size_t>(n) * kRecordLength;
    bool failed = false;
    if (readAt(fd_, out, length, static_cast<off_t>(first) * kRecordLength, failed) != length) {
        problem_ = describeProblem("the scratch file", "cannot be read", failed ? errno : EIO);
        return false;
    }
    return true;
}

Stamp stampFor(std::string_view date, std::string_view time) {
    auto digit = [&](std::size_t i) {
        return i < time.size() && time[i] >= '0' && time[i] <= '9' ? time[i] - '0' : 0;
    };
    int hour = digit(0) * 10 + digit(1);
    const char* suffix = hour >= 12 ? "PM" : "AM";
    if (hour > 12) hour -= 12;
    Stamp st;
    st.time = joinedNumber(static_cast<float>(hour)) +
              std::string(time.size() >= 5 ? time.substr(2, 3) : "") + " " + suffix;
    st.date = std::string(date.substr(0, 6)) +
              std::string(date.substr(date.size() >= 2 ? date.size() - 2 : 0));
    return st;
}

}  // namespace quorvale
