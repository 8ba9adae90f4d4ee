#include "tools/password_guard.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "domain/password_code.h"

namespace quorvale {
namespace {

// Asks on the terminal with the echo off; nothing when standard input is not a terminal or the
// word cannot be read.
std::optional<std::string> askOnTerminal() {
    if (!isatty(STDIN_FILENO)) return std::nullopt;
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    std::fputs("Password: ", stderr);
    std::fflush(stderr);
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return std::nullopt;
    std::string word;
    bool ended = false;
    char c = 0;
    while (read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            ended = true;
            break;
        }
        word.push_back(c);
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!ended) return std::nullopt;
    return word;
}

}  // namespace

GuardOutcome guardCaseFile(const CaseRecord& first, const char* fromEnvironment) {
    std::optional<std::string> word;
    if (fromEnvironment) {
        word = fromEnvironment;
    } else {
        word = askOnTerminal();
    }
    if (!word)
        return {false,
                "the stored cases need the password: set QUORVALE_PASSWORD, or run from a "
                "terminal to be asked for it"};
    // The password prompt of the screens folds letters to upper case; so does the guard.
    for (char& c : *word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!passwordMatches(first, *word)) return {false, "the password is not right"};
    return {true, ""};
}

}  // namespace quorvale
