#include "domain/link_chain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace quorvale {

LinkChainEnd followLinks(const std::string& path) {
    LinkChainEnd end;
    end.path = path;
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (::lstat(end.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return end;
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            end.refused = std::string(hop == 0 ? "is" : "leads to") + " another user's link (uid " +
                          std::to_string(st.st_uid) + "), not followed";
            return end;
        }
        if (hop == kMostLinkHops) {
            end.error = ELOOP;
            return end;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(end.path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
            end.error = n < 0 ? errno : ENAMETOOLONG;
            return end;
        }
        target.resize(static_cast<std::size_t>(n));
        if (target.front() != '/' && end.path.compare(0, 6, "/proc/") == 0) {
            end.kernelLink = true;  // "pipe:[1234]": no name to go on with
            return end;
        }
        if (target.front() != '/') {
            const std::size_t slash = end.path.find_last_of('/');
            if (slash != std::string::npos) target = end.path.substr(0, slash + 1) + target;
        }
        end.path = target;
    }
}

}  // namespace quorvale
