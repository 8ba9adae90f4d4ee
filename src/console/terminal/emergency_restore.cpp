#include "console/terminal/emergency_restore.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace quorvale::terminal {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxSignal = NSIG;

struct Saved {
    bool installed = false;
    struct sigaction previous {};
};
Saved g_saved[kMaxSignal];

// Written only while no signal handler can run (armRestore blocks them); read by the handler.
int g_fd = -1;
termios g_modes{};
char g_codes[512];
std::size_t g_codesLength = 0;
volatile std::sig_atomic_t g_armed = 0;

void restoreNow() {
    if (!g_armed) return;
    g_armed = 0;
    const char* p = g_codes;
    std::size_t left = g_codesLength;
    while (left > 0) {
        const ssize_t n = ::write(g_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    ::tcsetattr(g_fd, TCSANOW, &g_modes);
}

bool isCrash(int sig) {
    return std::find(std::begin(kCrashSignals), std::end(kCrashSignals), sig) !=
           std::end(kCrashSignals);
}

void onSignal(int sig, siginfo_t* info, void*) {
    const int savedErrno = errno;
    restoreNow();
    if (sig > 0 && sig < kMaxSignal) ::sigaction(sig, &g_saved[sig].previous, nullptr);
    // A real fault comes back the moment the handler returns, now to the previous action
    // (which reports it properly); a signal that was sent has to be sent again.
    if (!(isCrash(sig) && info != nullptr && info->si_code > 0)) {
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, sig);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        ::raise(sig);
    }
    errno = savedErrno;
}

void onExit() { restoreNow(); }

void install(int sig, bool keepIgnored) {
    struct sigaction previous {};
    if (::sigaction(sig, nullptr, &previous) != 0) return;
    if (keepIgnored && !(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_sigaction = onSignal;
    action.sa_flags = SA_SIGINFO;
    sigfillset(&action.sa_mask);
    if (::sigaction(sig, &action, nullptr) != 0) return;
    g_saved[sig].installed = true;
    g_saved[sig].previous = previous;
}

}  // namespace

void installSignalHandlers() {
    static const bool exitHookSet = std::atexit(onExit) == 0;
    (void)exitHookSet;
    for (int sig : kEndingSignals) install(sig, true);
    for (int sig : kCrashSignals) install(sig, false);
}

void removeSignalHandlers() {
    for (int sig = 1; sig < kMaxSignal; ++sig) {
        if (!g_saved[sig].installed) continue;
        ::sigaction(sig, &g_saved[sig].previous, nullptr);
        g_saved[sig].installed = false;
    }
}

void armRestore(int fd, const termios& modes, const std::string& codes) {
    sigset_t all, old;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &old);
    g_fd = fd;
    g_modes = modes;
    g_codesLength = std::min(codes.size(), sizeof g_codes);
    std::memcpy(g_codes, codes.data(), g_codesLength);
    g_armed = 1;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void disarmRestore() { g_armed = 0; }

}  // namespace quorvale::terminal
