#include "domain/case_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "console/number_forms.h"
#include "console/platform_error.h"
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

std::string describeProblem(const char* what, int err) {
    return std::string("TAXCASES ") + what + " (" + reason(err) + ")";
}

// pread and pwrite until done; returns the bytes moved, stopping at the end of the file or at
// an error (left in errno).
std::size_t readAt(int fd, std::uint8_t* data, std::size_t size, off_t offset, bool& failed) {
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

std::size_t writeAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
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
std::string notAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "TAXCASES is a folder, not a data file";
    if (S_ISFIFO(mode)) return "TAXCASES is a pipe (FIFO), not a data file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "TAXCASES is a device, not a data file";
    if (S_ISSOCK(mode)) return "TAXCASES is a socket, not a data file";
    return "TAXCASES is not an ordinary file";
}

// Takes the lock on the whole file, trying again for as long as the wait allows while another
// run holds it. Returns 0, or the error that stopped it (EAGAIN when the wait ran out).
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

}  // namespace

void setLockWait(std::chrono::milliseconds wait) { lockWait = wait; }

std::string CaseFile::shortProblem() const {
    return "TAXCASES is not a case file (only " + std::to_string(shortLength_) +
           (shortLength_ == 1 ? " byte" : " bytes") + "); it is left as it is";
}

CaseFile openCaseFile(FileLock lock) {
    CaseFile f;
    // A symbolic link is followed only when it is the user's own or root's: one that another
    // user planted (in a shared folder, say) could point at any file of the user's.
    int follow = O_NOFOLLOW;
    struct stat link {};
    if (::lstat(kCaseFileName, &link) == 0 && S_ISLNK(link.st_mode)) {
        if (link.st_uid != ::geteuid() && link.st_uid != 0) {
            f.problem_ = "TAXCASES is another user's link (uid " + std::to_string(link.st_uid) +
                         "), not followed";
            return f;
        }
        follow = 0;
    }
    // What is there now: a FIFO or a device is refused without being opened at all.
    struct stat there {};
    if (::stat(kCaseFileName, &there) == 0 && !S_ISREG(there.st_mode) && !S_ISDIR(there.st_mode)) {
        f.problem_ = notAFile(there.st_mode);
        return f;
    }
    // Never blocks: should a FIFO or a device be put in place meanwhile, it is refused below,
    // before anything is read.
    const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | follow;
    int fd = ::open(kCaseFileName, O_RDWR | O_CREAT | common, 0600);
    if (fd < 0) {
        const int writeErr = errno;
        // A file that may not be changed can still be read.
        fd = ::open(kCaseFileName, O_RDONLY | common);
        if (fd < 0 && errno == ENOENT) {
            f.readable_ = true;  // missing and cannot be made: no records
            f.writeProblem_ = describeProblem("cannot be created", writeErr);
            return f;
        }
        if (fd < 0) {
            const int err = errno;
            struct stat st {};
            if (err == ELOOP && follow != 0) {
                f.problem_ = "TAXCASES became a link while it was opened; it is not followed";
            } else if (::stat(kCaseFileName, &st) == 0 && !S_ISREG(st.st_mode)) {
                f.problem_ = notAFile(st.st_mode);  // a socket, say
            } else {
                f.problem_ = describeProblem("cannot be opened", err);
            }
            return f;
        }
        f.writeProblem_ = describeProblem("cannot be changed", writeErr);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        f.problem_ = describeProblem("cannot be opened", errno);
        ::close(fd);
        return f;
    }
    if (!S_ISREG(st.st_mode)) {
        f.problem_ = notAFile(st.st_mode);
        ::close(fd);
        return f;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // A file that can only be read cannot take a write lock; its writes are refused anyway.
    const bool exclusive = lock == FileLock::Exclusive && f.writeProblem_.empty();
    if (const int err = lockWhole(fd, exclusive ? F_WRLCK : F_RDLCK); err != 0) {
        f.problem_ = err == EAGAIN ? "TAXCASES is in use by another run (waited " +
                                         std::to_string((lockWait.count() + 999) / 1000) + " s)"
                                   : describeProblem("cannot be locked", err);
        ::close(fd);
        return f;
    }
    // Counted once locked: the length cannot change under the lock.
    if (::fstat(fd, &st) != 0) {
        f.problem_ = describeProblem("cannot be opened", errno);
        ::close(fd);
        return f;
    }
    if (st.st_size / kRecordLength > kRecordLimit) {
        f.problem_ = "TAXCASES holds too many records (2,147,483,647 or more)";
        ::close(fd);
        return f;
    }
    if (st.st_size > 0 && st.st_size < kRecordLength)
        f.shortLength_ = static_cast<long>(st.st_size);
    f.fd_ = fd;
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
        problem_ = describeProblem("cannot be read", errno);
        return std::nullopt;
    }
    return r;
}

FileOutcome CaseFile::writeRecord(int n, const CaseRecord& record) {
    if (!readable_) return {false, problem_};
    if (!writeProblem_.empty()) return {false, writeProblem_};
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {false, describeProblem("cannot be written", errno)};
    const off_t size = st.st_size;
    const off_t offset = recordOffset(n);
    if (size > 0 && size < kRecordLength) return {false, shortProblem()};
    if (n < 1 || offset > size)
        return {false, "record " + std::to_string(n) + " lies beyond the end of TAXCASES"};
    if (n > kRecordLimit) return {false, "TAXCASES is full (2,147,483,646 records)"};

    // What the record replaces, so that a failed write can be undone.
    CaseRecord old;
    bool failed = false;
    const std::size_t oldLength = readAt(fd_, old.bytes.data(), old.bytes.size(), offset, failed);
    if (failed) return {false, describeProblem("cannot be read", errno)};

    const std::size_t written = writeAt(fd_, record.bytes.data(), record.bytes.size(), offset);
    int err = written < record.bytes.size() ? errno : 0;
    if (err == 0 && ::fdatasync(fd_) != 0) err = errno;
    if (err == 0) return {};

    // Undo: the replaced bytes back, anything beyond the old end cut off.
    writeAt(fd_, old.bytes.data(), std::min(written, oldLength), offset);
    if (offset + static_cast<off_t>(record.bytes.size()) > size) {
        while (::ftruncate(fd_, size) != 0 && errno == EINTR) {
        }
    }
    ::fdatasync(fd_);
    return {false, describeProblem("cannot be written", err)};
}

FileOutcome writeRecord(int n, const CaseRecord& record) {
    CaseFile f = openCaseFile(FileLock::Exclusive);
    return f.writeRecord(n, record);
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
