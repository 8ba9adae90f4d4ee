#include "cli/password_source.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "cli/command_line.h"
#include "domain/password_code.h"

namespace quorvale {
namespace {

constexpr std::size_t kLongestWord = 8;

// The terminal as it was before the echo went off, for the signal handler to put back.
termios savedTerminal{};
volatile std::sig_atomic_t echoOff = 0;

void restoreAndRaise(int sig) {
    if (echoOff) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// The default word of the program's prompt: QUORVALE_DEFAULT_PASSWORD when it is eight letters
// A to Z, as the program takes it.
std::string defaultWord() {
    const char* env = std::getenv("QUORVALE_DEFAULT_PASSWORD");
    return env && isDefaultPasswordWord(env) ? env : kDefaultPassword;
}

// One line from the terminal with the echo off; empty when it cannot be read.
std::optional<std::string> askTerminal(const std::string& caseFile) {
    const std::string prompt = "Password for " + caseFile + " (Enter alone for the default): ";
    if (::write(STDERR_FILENO, prompt.data(), prompt.size()) < 0) return std::nullopt;
    termios t{};
    if (tcgetattr(STDIN_FILENO, &t) != 0) return std::nullopt;
    savedTerminal = t;
    void (*previous[std::size(kSignals)])(int);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        previous[i] = std::signal(kSignals[i], restoreAndRaise);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    t.c_lflag |= ICANON;
    echoOff = 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
    std::string line;
    bool ended = false;
    for (char c; !ended;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        if (c == '\n' || c == '\r') {
            ended = true;
        } else {
            line += c;
        }
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
    echoOff = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) std::signal(kSignals[i], previous[i]);
    if (::write(STDERR_FILENO, "\n", 1) < 0) {
    }
    if (!ended) return std::nullopt;
    return line.empty() ? defaultWord() : line;
}

}  // namespace

std::string passwordWord(std::string_view given) {
    if (given.size() > kLongestWord) throw runFailure("a password has at most eight characters");
    std::string word;
    for (char c : given) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 32 || code > 127)
            throw runFailure(
                "a password holds only the characters 32 to 127 (letters, digits, signs)");
        word += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return word;
}

std::string obtainPassword(const std::string& caseFile) {
    if (const char* env = std::getenv("QUORVALE_PASSWORD")) return passwordWord(env);
    if (!isatty(STDIN_FILENO))
        throw runFailure("no password: set QUORVALE_PASSWORD, or run from a terminal to be asked");
    const std::optional<std::string> typed = askTerminal(caseFile);
    if (!typed) throw runFailure("no password was typed");
    return passwordWord(*typed);
}

}  // namespace quorvale
