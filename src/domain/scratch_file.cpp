#include "domain/scratch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorvale {

ScratchFile::ScratchFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string path = std::string(dir && *dir ? dir : "/tmp") + "/quorvale-scratch-XXXXXX";
    fd_ = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd_ < 0) {
        reason_ = "a temporary file cannot be made in " + path.substr(0, path.rfind('/')) + ": " +
                  std::strerror(errno);
        return;
    }
    ::unlink(path.c_str());
    ::fchmod(fd_, 0600);
}

ScratchFile::~ScratchFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t ScratchFile::append(const void* data, std::size_t size) {
    const std::int64_t start = end_;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(end_));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason_ = n < 0 ? std::strerror(errno) : "nothing was written";
            return -1;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        end_ += n;
    }
    return start;
}

bool ScratchFile::readAt(std::int64_t offset, void* into, std::size_t size) {
    char* p = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            reason_ = n < 0 ? std::strerror(errno) : "the file is shorter than was written";
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace quorvale
