#include "cli/key_script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "cli/options.h"

namespace quorvale {

std::string readKeyScript(const std::string& path, std::size_t limit) {
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "from standard input" : path;
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw inputError("cannot read the key script " + name + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        bool own;
        ~Closer() {
            if (own) ::close(fd);
        }
    } closer{fd, !standardInput};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        throw inputError("the key script " + name + " is a folder");
    std::string text;
    std::array<char, 65536> chunk;
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw inputError("cannot read the key script " + name + ": " + std::strerror(errno));
        if (n == 0) return text;
        if (static_cast<std::size_t>(n) > limit - text.size())
            throw inputError("the key script " + name + " is larger than " +
                             (limit % (1 << 20) == 0 ? std::to_string(limit >> 20) + " MiB"
                                                     : std::to_string(limit) + " bytes"));
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace quorvale
