#include "cli/transfer_commands.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "calc/case_transfer.h"
#include "cli/command_line.h"
#include "cli/file_lock.h"
#include "cli/password_source.h"
#include "domain/case_file.h"
#include "domain/password_code.h"
#include "domain/tax_case.h"

namespace quorvale {
namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// A lock on the whole case file, held on this open file description until it is closed.
void lockWhole(int fd, short type, const std::string& path) {
    if (const int err = lockWholeFile(fd, type))
        throw runFailure(cannotLock(path, systemReason(err)));
}

off_t fileSize(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw runFailure(cannotRead(path, systemReason(errno)));
    if (!S_ISREG(st.st_mode)) throw runFailure(path + ": not an ordinary file");
    return st.st_size;
}

// Reads exactly `size` bytes at `offset`; fewer only at the end of the file.
std::size_t readAt(int fd, void* data, std::size_t size, off_t offset, const std::string& path) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, static_cast<char*>(data) + done, size - done,
                                  offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw runFailure(cannotRead(path, systemReason(errno)));
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// False with errno set when the bytes cannot all be written.
bool writeAt(int fd, const void* data, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, static_cast<const char*>(data) + done, size - done,
                                   offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Record 1 must accept the word, exactly as the password prompt checks it.
void checkWord(int fd, const std::string& word, const std::string& path) {
    CaseRecord first;
    if (readAt(fd, first.bytes.data(), first.bytes.size(), 0, path) < first.bytes.size())
        throw runFailure(cannotRead(path, "the password record is cut short"));
    if (!passwordMatches(first, word)) throw runFailure(path + ": wrong password");
}

// The stamp of this moment, as a save makes it.
Stamp stampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16], time[16];
    std::strftime(date, sizeof date, "%m-%d-%Y", &local);
    std::strftime(time, sizeof time, "%H:%M:%S", &local);
    return stampFor(date, time);
}

// The output of an export: standard output, or FILE written beside itself and put in place
// only when complete, so that a failed export leaves no half file and an older FILE as it was.
class ExportOutput {
public:
    explicit ExportOutput(const std::string& path) : path_(path) {
        if (path_ == "-") return;
        struct stat st {};
        if (::lstat(path_.c_str(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_nlink > 1)) {
            // A link, a device or a pipe (/dev/stdout, a FIFO) is written through as it is,
            // never replaced by a file of its own.
            file_.open(path_, std::ios::binary);
            if (!file_) throw runFailure(cannotWrite(path_, systemReason(errno)));
            return;
        }
        temp_ = path_ + ".partial-XXXXXX";
        const int fd = ::mkstemp(temp_.data());  // mode 0600: the cases are private
        if (fd < 0) throw runFailure(cannotWrite(path_, systemReason(errno)));
        ::close(fd);
        file_.open(temp_, std::ios::binary | std::ios::trunc);
        if (!file_) {
            const int err = errno;
            ::unlink(temp_.c_str());
            throw runFailure(cannotWrite(path_, systemReason(err)));
        }
    }
    ~ExportOutput() {
        if (!temp_.empty() && !done_) ::unlink(temp_.c_str());
    }
    ExportOutput(const ExportOutput&) = delete;
    ExportOutput& operator=(const ExportOutput&) = delete;

    std::ostream& stream() { return path_ == "-" ? std::cout : file_; }

    void commit() {
        std::ostream& out = stream();
        errno = 0;
        out.flush();
        if (!out) throw runFailure(cannotWrite(where(), lastSystemReason()));
        if (path_ == "-") return;
        file_.close();
        if (file_.fail()) throw runFailure(cannotWrite(path_, lastSystemReason()));
        if (temp_.empty()) return;
        if (::rename(temp_.c_str(), path_.c_str()) != 0)
            throw runFailure(cannotWrite(path_, systemReason(errno)));
        done_ = true;
    }

private:
    std::string where() const { return path_ == "-" ? "standard output" : path_; }

    std::string path_;
    std::string temp_;
    std::ofstream file_;
    bool done_ = false;
};

// A file to import, mapped into memory for as long as it is read.
class MappedFile {
public:
    explicit MappedFile(const std::string& path) {
        const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
            throw inputError(cannotOpen(path, systemReason(errno)));
        if (!S_ISREG(st.st_mode)) {
            // A pipe or a device: read it whole.
            std::ifstream in(path, std::ios::binary);
            copy_.assign(std::istreambuf_iterator<char>(in), {});
            if (in.bad()) throw inputError(cannotRead(path, lastSystemReason()));
            text_ = copy_;
            return;
        }
        size_ = static_cast<std::size_t>(st.st_size);
        if (size_ == 0) return;
        void* at = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd.get(), 0);
        if (at == MAP_FAILED) throw inputError(cannotRead(path, systemReason(errno)));
        ::madvise(at, size_, MADV_SEQUENTIAL);
        map_ = at;
        text_ = std::string_view(static_cast<const char*>(at), size_);
    }
    ~MappedFile() {
        if (map_) ::munmap(map_, size_);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view text() const { return text_; }

private:
    void* map_ = nullptr;
    std::size_t size_ = 0;
    std::string copy_;
    std::string_view text_;
};

struct ExportArgs {
    std::string format = "json";
    bool redact = false;
    std::string output = "-";
    std::string file = kCaseFileName;
};

int exportCases(const ExportArgs& a) {
    const std::string& format = a.format;
    if (format != "json" && format != "csv")
        throw usageError("--format must be json or csv, not " + format);
    const std::string& path = a.file;
    const std::string& output = a.output;
    if (path.empty() || output.empty()) throw usageError("an empty file name");

    const std::string word = obtainPassword(path);
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw runFailure(cannotOpen(path, systemReason(errno)));
    // Shared: other readers go on, a save or an import waits until the export has read all.
    lockWhole(fd.get(), F_RDLCK, path);
    const off_t records = fileSize(fd.get(), path) / kRecordLength;
    if (records >= 1) checkWord(fd.get(), word, path);

    struct stat caseFile {
    }, target{};
    if (output != "-" && ::fstat(fd.get(), &caseFile) == 0 &&
        ::stat(output.c_str(), &target) == 0 && caseFile.st_dev == target.st_dev &&
        caseFile.st_ino == target.st_ino)
        throw usageError(output + " is the case file itself; export to another file");
    ExportOutput out(output);
    CaseExporter exporter(out.stream(),
                          format == "csv" ? TransferFormat::Csv : TransferFormat::Json, a.redact);
    exporter.begin();
    constexpr off_t kChunk = 4096;  // records read at once
    std::vector<CaseRecord> chunk(static_cast<std::size_t>(kChunk));
    for (off_t n = 2; n <= records; n += kChunk) {
        const off_t count = std::min(kChunk, records - n + 1);
        const std::size_t bytes = static_cast<std::size_t>(count) * kRecordLength;
        static_assert(sizeof(CaseRecord) == kRecordLength);
        if (readAt(fd.get(), chunk.data(), bytes, (n - 1) * kRecordLength, path) < bytes)
            throw runFailure(cannotRead(path, "it became shorter"));
        for (off_t i = 0; i < count; ++i)
            exporter.add(static_cast<int>(n + i - 1), chunk[static_cast<std::size_t>(i)]);
    }
    exporter.end();
    out.commit();
    return kExitDone;
}

// Appends the records at the end of the file's whole records; a write that fails part-way
// leaves the file as it was.
void appendAll(int fd, off_t size, const std::vector<CaseRecord>& records,
               const std::string& path) {
    const off_t at = size / kRecordLength * kRecordLength;
    // A torn record at the end of a damaged file is written over, as a save does; keep it.
    std::vector<char> tail(static_cast<std::size_t>(size - at));
    readAt(fd, tail.data(), tail.size(), at, path);
    const std::size_t bytes = records.size() * sizeof(CaseRecord);
    bool ok = writeAt(fd, records.data(), bytes, at);
    int err = ok ? 0 : errno;
    if (ok && ::fdatasync(fd) != 0) ok = false, err = errno;
    if (ok) return;
    while (::ftruncate(fd, size) != 0 && errno == EINTR) {
    }
    writeAt(fd, tail.data(), tail.size(), at);
    ::fdatasync(fd);
    throw runFailure(cannotWrite(path, systemReason(err)) + "; nothing was imported");
}

struct ImportArgs {
    std::vector<std::string> files;
    std::string file = kCaseFileName;
};

int importCases(const ImportArgs& a) {
    if (a.files.empty()) throw usageError("which file to import? quorvale import FILE");
    if (a.files.size() > 1) throw usageError(unexpectedArgument(a.files[1]));
    const std::string& input = a.files.front();
    const std::string& path = a.file;
    if (path.empty() || input.empty()) throw usageError("an empty file name");

    const std::string word = obtainPassword(path);
    // The word first: a wrong one reads nothing and writes nothing.
    {
        const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (fd.get() < 0 && errno != ENOENT)
            throw runFailure(cannotOpen(path, systemReason(errno)));
        if (fd.get() >= 0) {
            lockWhole(fd.get(), F_RDLCK, path);
            if (fileSize(fd.get(), path) >= kRecordLength) checkWord(fd.get(), word, path);
        }
    }

    // Every case checked before anything is written.
    const Stamp now = stampNow();
    std::vector<CaseRecord> records;
    {
        const std::string shownName = input == "-" ? "standard input" : input;
        try {
            if (input == "-") {
                records = readTransferFile(std::cin, now);
                if (std::cin.bad())
                    throw inputError(cannotRead("standard input", lastSystemReason()));
            } else {
                const MappedFile file(input);
                records = readTransferText(file.text(), now);
            }
        } catch (const TransferError& e) {
            throw inputError(shownName + ": " + e.what() + "; nothing was imported");
        }
    }

    // Under the file's lock: set up when empty, checked again otherwise, then all appended.
    const Fd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600));
    if (fd.get() < 0) throw runFailure(cannotOpen(path, systemReason(errno)));
    lockWhole(fd.get(), F_WRLCK, path);
    const off_t size = fileSize(fd.get(), path);
    const off_t whole = size / kRecordLength;
    if (whole >= 1) {
        checkWord(fd.get(), word, path);
    } else {
        TaxCase held;
        held.stampDate = now.date;
        held.stampTime = now.time;
        records.insert(records.begin(), passwordRecord(held, word));
    }
    appendAll(fd.get(), size, records, path);
    const long cases = static_cast<long>(records.size()) - (whole >= 1 ? 0 : 1);
    const long first = whole >= 1 ? static_cast<long>(whole) : 1;
    if (cases == 0) {
        std::cout << "No cases to import; " << path
                  << (whole >= 1 ? " is unchanged" : " is set up with the password") << ".\n";
    } else {
        std::cout << cases << (cases == 1 ? " case" : " cases") << " imported into " << path
                  << (whole >= 1 ? "" : " (new, with the password set up)") << " as case " << first;
        if (cases > 1) std::cout << " to " << first + cases - 1;
        std::cout << ".\n";
    }
    return kExitDone;
}

}  // namespace

const Command& exportEntry() {
    static const Command command = [] {
        Command c;
        c.name = "export";
        c.summary = "every case of the case file as JSON or CSV, with its derived lines";
        c.description =
            R"(Writes every case of the case file, in file order, with the lines the program
derives for it.
)";
        c.footer = R"(The password comes from QUORVALE_PASSWORD, or is asked on the terminal.
)";
        c.options = {
            choiceOption("--format", &ExportArgs::format, {"json", "csv"},
                         "JSON (the default): {\"format\": \"quorvale-cases\", \"version\": 1, "
                         "\"cases\": [...]}; CSV: one header row, then one row per case "
                         "(RFC 4180, UTF-8)"),
            flagOption("--redact", &ExportArgs::redact,
                       "write names and social security numbers as empty texts"),
            valueOption("--output", "FILE", &ExportArgs::output,
                        "write to FILE (mode 0600) instead of standard output", Values::Files),
            valueOption("--file", "PATH", &ExportArgs::file,
                        "the case file (default TAXCASES in the current folder)", Values::Files),
        };
        c.options.front().brief = "JSON (the default) or CSV";
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<ExportArgs>(exportEntry(), args, io,
                                         [](const ExportArgs& a, CommandIo&) {
                                             // A file limit or a full disk must come back as an
                                             // error, not end the command part-way.
                                             std::signal(SIGXFSZ, SIG_IGN);
                                             return exportCases(a);
                                         });
        };
        return c;
    }();
    return command;
}

const Command& importEntry() {
    static const Command command = [] {
        Command c;
        c.name = "import";
        c.summary = "appends the cases of an export to the case file, each checked first";
        c.description =
            R"(Appends the cases of FILE (JSON or CSV as export writes them; - is standard
input) to the case file. A missing or empty case file is created with the
password set up. Every case is checked first; one fault and nothing is written.
caseNumber and the derived lines are ignored.
)";
        c.footer = R"(The password comes from QUORVALE_PASSWORD, or is asked on the terminal.
)";
        c.options = {
            positionalArguments("FILE", &ImportArgs::files,
                                "the cases to import (JSON or CSV); - is standard input"),
            valueOption("--file", "PATH", &ImportArgs::file,
                        "the case file (default TAXCASES in the current folder)", Values::Files),
        };
        c.options.front().required = true;
        c.run = [](const std::vector<std::string>& args, CommandIo& io) {
            return runParsed<ImportArgs>(importEntry(), args, io,
                                         [](const ImportArgs& a, CommandIo&) {
                                             std::signal(SIGXFSZ, SIG_IGN);
                                             return importCases(a);
                                         });
        };
        return c;
    }();
    return command;
}

int runExport(const std::vector<std::string>& args) {
    CommandIo io{std::cin, std::cout, std::cerr};
    return runReported(exportEntry(), args, io);
}

int runImport(const std::vector<std::string>& args) {
    CommandIo io{std::cin, std::cout, std::cerr};
    return runReported(importEntry(), args, io);
}

}  // namespace quorvale
