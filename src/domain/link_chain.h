#pragma once
// Where a name leads: its chain of symbolic links followed one hop at a time, each hop judged by
// its owner, so that a link another user planted anywhere along the way is never followed.
#include <string>

namespace quorvale {

// At most this many links from a name to its file.
inline constexpr int kMostLinkHops = 40;

struct LinkChainEnd {
    // The last name of the chain: not a link (or not there at all) when it was looked at. Its
    // folder and name are the file's own, whatever name was typed.
    std::string path;
    // Why the chain is not followed, as what follows a name: "is another user's link (uid N),
    // not followed" for the first hop, "leads to another user's link (uid N), not followed" for
    // a later one. Empty otherwise.
    std::string refused;
    // The platform error that stopped it: ELOOP past kMostLinkHops links, or the error of a
    // readlink. 0 otherwise.
    int error = 0;
    // The chain ends at one of the kernel's links in /proc to something without a name (a pipe,
    // a socket: /dev/stdout, say): `path` is that link, opened by following it.
    bool kernelLink = false;
};

// Follows the links of `path` one at a time (lstat, then readlink, a relative target taken
// from the link's folder): each hop must belong to this user or to root. The final name is to
// be opened with O_NOFOLLOW, so that a link put there meanwhile is refused, not followed.
LinkChainEnd followLinks(const std::string& path);

}  // namespace quorvale
