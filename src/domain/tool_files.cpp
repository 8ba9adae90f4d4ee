#include "domain/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "domain/link_chain.h"

namespace quorvale {
namespace {

std::string systemReason(int err) { return std::strerror(err); }

bool writeAll(int fd, const char* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n == 0 ? EIO : errno;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

}  // namespace

bool OutputFile::Buffer::drain() {
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    if (n > 0 && error == 0 && !writeAll(fd, pbase(), n, error)) {
        setp(data_.data(), data_.data() + data_.size());
        return false;
    }
    setp(data_.data(), data_.data() + data_.size());
    return error == 0;
}

int OutputFile::Buffer::overflow(int c) {
    if (!drain()) return traits_type::eof();
    if (c != traits_type::eof()) {
        *pptr() = static_cast<char>(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

OutputFile::OutputFile(const std::string& path) : path_(path), target_(path) {
    if (path == "-") {
        buffer_.fd = STDOUT_FILENO;
        return;
    }
    // A link another user planted (in a shared sticky folder, say) could point at any file of
    // this user's: every link on the way is judged, one at a time, and the name at the end is
    // the one written (or replaced).
    const LinkChainEnd end = followLinks(path);
    if (!end.refused.empty()) {
        fail("it " + end.refused);
        return;
    }
    if (end.error != 0) {
        fail(systemReason(end.error));
        return;
    }
    target_ = end.path;
    struct stat st {};
    const bool exists =
        (end.kernelLink ? ::stat(target_.c_str(), &st) : ::lstat(target_.c_str(), &st)) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        fail("it is a folder");
        return;
    }
    if (exists && S_ISSOCK(st.st_mode)) {
        fail("it is a socket, not a file");
        return;
    }
    if (exists && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
        // Written through. A pipe without a reader refuses a non-blocking open (ENXIO): it is
        // tried again for a while, never waited on for ever.
        const auto deadline = std::chrono::steady_clock::now() + kPipeWait;
        for (;;) {
            // Only the kernel's own link (/dev/stdout's /proc/self/fd/1 to a pipe) is followed
            // here; any other name must not have become a link meanwhile.
            const int fd = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                                       (end.kernelLink ? 0 : O_NOFOLLOW));
            if (fd >= 0) {
                struct stat now {};
                if (::fstat(fd, &now) != 0 || S_ISREG(now.st_mode) || S_ISDIR(now.st_mode)) {
                    ::close(fd);
                    fail("it changed while it was opened");
                    return;
                }
                blocking(fd);
                buffer_.fd = fd;
                ownsFd_ = true;
                return;
            }
            const int err = errno;
            if (err == EINTR) continue;
            if (err != ENXIO || std::chrono::steady_clock::now() >= deadline) {
                if (err == ENXIO)
                    fail("it is a pipe (FIFO) that nobody reads (waited " +
                         std::to_string(kPipeWait.count() / 1000) + " s)");
                else
                    fail(systemReason(err));
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A regular file, or none yet: written beside it and put in place when complete.
    temp_ = target_ + ".partial-XXXXXX";
    const int fd = ::mkostemp(temp_.data(), O_CLOEXEC);  // mode 0600: the cases are private
    if (fd < 0) {
        fail(systemReason(errno));
        temp_.clear();
        return;
    }
    buffer_.fd = fd;
    ownsFd_ = true;
}

void OutputFile::fail(const std::string& reason) {
    const std::string where = path_ == "-" ? "standard output" : path_;
    problem_ = "cannot write " + where + ": " + reason;
    reason_ = reason;
}

OutputFile::~OutputFile() {
    if (ownsFd_ && buffer_.fd >= 0) ::close(buffer_.fd);
    if (!temp_.empty() && !done_) ::unlink(temp_.c_str());
}

bool OutputFile::commit() {
    if (!ok()) return false;
    if (!buffer_.drain() || !stream_) {
        if (buffer_.error) {
            fail(systemReason(buffer_.error));
        } else {
            fail("input/output error");
        }
        return false;
    }
    if (temp_.empty()) return true;
    if (::fdatasync(buffer_.fd) != 0 || ::close(buffer_.fd) != 0) {
        fail(systemReason(errno));
        buffer_.fd = -1;
        return false;
    }
    buffer_.fd = -1;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        fail(systemReason(errno));
        return false;
    }
    done_ = true;
    return true;
}

InputFile::InputFile(const std::string& path, std::uint64_t mostBytes)
    : most_(mostBytes), name_(path == "-" ? "standard input" : path), data_(1 << 16) {
    setg(data_.data(), data_.data(), data_.data());
    if (path == "-") {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            problem_ = "cannot open " + name_ + ": " + systemReason(errno);
            return;
        }
        ownsFd_ = true;
        blocking(fd_);  // a pipe is waited on: no lock is held while an input is read
    }
    struct stat st {};
    if (ownsFd_ && ::fstat(fd_, &st) == 0 && S_ISFIFO(st.st_mode)) {
        // Opened without blocking, a FIFO that has no writer yet reads as empty: it is opened
        // again, waiting for its writer, and must still be the same FIFO.
        int fd = -1;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        struct stat again {};
        if (fd < 0 || ::fstat(fd, &again) != 0 || again.st_dev != st.st_dev ||
            again.st_ino != st.st_ino) {
            problem_ = "cannot open " + name_ + ": " +
                       (fd < 0 ? systemReason(errno) : "it changed while it was opened");
            if (fd >= 0) ::close(fd);
            return;
        }
        ::close(fd_);
        fd_ = fd;
    }
    if (::fstat(fd_, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            problem_ = "cannot read " + name_ + ": it is a folder";
            return;
        }
        regular_ = S_ISREG(st.st_mode);
        size_ = regular_ ? static_cast<std::uint64_t>(st.st_size) : 0;
        if (regular_ && path == "-") size_ = 0;  // read from wherever it stands
    }
}

InputFile::~InputFile() {
    if (ownsFd_ && fd_ >= 0) ::close(fd_);
}

int InputFile::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!problem_.empty() || fd_ < 0) return traits_type::eof();
    for (;;) {
        const ssize_t n = ::read(fd_, data_.data(), data_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem_ = "cannot read " + name_ + ": " + systemReason(errno);
            return traits_type::eof();
        }
        if (n == 0) {
            if (regular_ && read_ < size_)
                problem_ = name_ + " became shorter while it was read (" + std::to_string(read_) +
                           " of " + std::to_string(size_) + " bytes)";
            return traits_type::eof();
        }
        read_ += static_cast<std::uint64_t>(n);
        if (read_ > most_) {
            tooLarge_ = true;
            const std::uint64_t mib = std::uint64_t{1} << 20;
            const std::string cap = most_ % (mib << 10) == 0 ? std::to_string(most_ >> 30) + " GiB"
                                    : most_ % mib == 0       ? std::to_string(most_ >> 20) + " MiB"
                                                             : std::to_string(most_) + " bytes";
            problem_ = name_ + " is larger than " + cap + ", the most one import reads";
            return traits_type::eof();
        }
        setg(data_.data(), data_.data(), data_.data() + n);
        return traits_type::to_int_type(*gptr());
    }
}

}  // namespace quorvale
