#include "cli/file_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace quorvale {

int lockWholeFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0) {
        if (errno == EINTR) continue;
        if (errno == ENOLCK || errno == EINVAL) return 0;
        return errno;
    }
    return 0;
}

}  // namespace quorvale
