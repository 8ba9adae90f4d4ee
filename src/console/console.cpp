/*
 * Implements the sound, clock and printer parts of the console that the back ends share. A beep or
 * tone goes to the sound log and then to the speaker, each only if it is set. Date and time read
 * the clock through one helper, so a fixed time governs both. A report goes nowhere, to the end of
 * a file or into a shell command, and a failed system call comes back as a PrintOutcome with words
 * for the screen.
 */
#include "console/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace quorvale {

// Only a bar in first place makes a command: "|lp -s" gives the target "lp -s", while "out|1" is a
// file path.
PrinterDestination PrinterDestination::parse(const std::string& text) {
    if (text.empty()) return {};
    if (text[0] == '|') return {Kind::Command, text.substr(1)};
    return {Kind::File, text};
}

std::string soundLogNumber(double value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // The shortest form of a double needs at most 24 characters, so the buffer is large enough and
    // "0" is a mere fallback. to_chars ignores the locale, which keeps the decimal point a point.
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void Console::beep() {
    if (soundLog_) soundLog_("beep");
    if (speaker_) speaker_->beep();
}

void Console::tone(double hertz, double ticks) {
    if (soundLog_) soundLog_("tone " + soundLogNumber(hertz) + " " + soundLogNumber(ticks));
    if (speaker_) speaker_->tone(hertz, ticks);
}

namespace {

std::tm now(const std::optional<std::tm>& fixed) {
    if (fixed) return *fixed;
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return local;
}

}  // namespace

std::string Console::date() const {
    const std::tm t = now(fixedClock_);
    char buf[48];
    // tm_mon counts from 0 and tm_year from 1900: month 0 of year 91 prints as 01 and 1991.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.tm_mon + 1, t.tm_mday,
                  (t.tm_year + 1900) % 10000);
    return buf;
}

std::string Console::time() const {
    const std::tm t = now(fixedClock_);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return buf;
}

namespace {

PrintOutcome failed(std::string problem) {
    PrintOutcome outcome;
    outcome.ok = false;
    outcome.problem = std::move(problem);
    return outcome;
}

PrintOutcome printToFile(const std::string& path, const std::string& report) {
    // A new printer file is the user's alone, like TAXCASES; an existing one keeps its mode.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return failed("Cannot open " + path + ": " + std::strerror(errno));
    struct stat st {};
    // Only a regular file has a length to go back to; a device or pipe keeps what it already took.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    std::size_t done = 0;
    int err = 0;
    while (done < report.size()) {
        const ssize_t n = ::write(fd, report.data() + done, report.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so EIO stands in for it and the failure is
            // still reported.
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Half a report is no report: a file that filled up gets its old length back.
    if (err != 0 && done > 0 && regular) {
        // st_size was read before the first write, so it is the old end: a file of 5000 bytes that
        // took 1200 more goes back to 5000.
        while (::ftruncate(fd, st.st_size) != 0 && errno == EINTR) {
        }
    }
    // Some file systems report a full disk only at close, so its result counts too. An earlier
    // write error is kept, being the first cause.
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) return failed("Cannot write " + path + ": " + std::strerror(err));
    return {};
}

// The first line of what the command said on its standard error, without the line end.
std::string firstLine(int fd) {
    std::string text;
    char buf[512];
    // The command wrote through a duplicate of this descriptor, which shares its offset, so the
    // position must go back to the start before reading.
    if (::lseek(fd, 0, SEEK_SET) != 0) return text;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.find('\n') != std::string::npos || text.size() > 4096) break;
    }
    // Without a line end find gives npos, and substr then keeps the whole text.
    text = text.substr(0, text.find('\n'));
    if (!text.empty() && text.back() == '\r') text.pop_back();
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

// Runs the command through /bin/sh with the report on its standard input; the terminal is lent
// to it (its standard output). Its standard error is kept for the screen: a failing command's
// message written on the terminal would be hidden behind the screen, and left there after the
// program ends.
PrintOutcome printToCommand(const std::string& command, const std::string& report) {
    // A printer command that stops reading must not kill the program.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    PrintOutcome outcome;
    std::FILE* said = std::tmpfile();
    int in[2] = {-1, -1};
    pid_t pid = -1;
    // O_CLOEXEC closes the child's copy of the write end at exec; with it open the command would
    // never see the end of its input. The copies made by dup2 do not carry the flag and stay open.
    if (said != nullptr && ::pipe2(in, O_CLOEXEC) == 0) pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(::fileno(said), 2);
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // pid is also still -1 when the temporary file or the pipe could not be made, so this branch
    // covers all three failures.
    if (pid < 0) {
        outcome = failed("Cannot start the printer command: " + std::string(std::strerror(errno)));
        outcome.fromCommand = true;
    } else {
        ::close(in[0]);
        // -1 marks the end as closed, so the clean-up loop below does not close a number that may
        // be in use again.
        in[0] = -1;
        std::size_t done = 0;
        while (done < report.size()) {
            const ssize_t n = ::write(in[1], report.data() + done, report.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(in[1]);
        // The write end has to be closed before the wait: a command that reads to the end of its
        // input would otherwise never finish, and neither would waitpid.
        in[1] = -1;
        int status = 0;
        pid_t waited = 0;
        while ((waited = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (waited < 0) {
            outcome = failed("The printer command failed: " + std::string(std::strerror(errno)));
        } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
            // 127 comes from the child when execl fails, and from the shell when it cannot find
            // the command.
            outcome = failed("The printer command was not found");
        } else if (WIFSIGNALED(status)) {
            outcome = failed("The printer command was stopped by signal " +
                             std::to_string(WTERMSIG(status)));
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            outcome =
                failed("The printer command failed (status " +
                       std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status) + ")");
        } else if (done != report.size()) {
            // Tested last, because a command that failed explains the short write better than the
            // short write does.
            outcome = failed("The printer command did not take the whole report");
        }
        if (!outcome.ok) {
            outcome.message = firstLine(::fileno(said));
            outcome.fromCommand = true;
        }
    }
    for (int fd : in)
        if (fd >= 0) ::close(fd);
    if (said != nullptr) std::fclose(said);
    sigaction(SIGPIPE, &old, nullptr);
    return outcome;
}

}  // namespace

PrintOutcome Console::print(const std::string& report) {
    switch (printer_.kind) {
        case PrinterDestination::Kind::None:
            return {};
        case PrinterDestination::Kind::File:
            return printToFile(printer_.target, report);
        case PrinterDestination::Kind::Command: {
            // Only a command can take the terminal, so the hooks frame this case alone.
            beforePrinting();
            PrintOutcome outcome = printToCommand(printer_.target, report);
            afterPrinting();
            return outcome;
        }
    }
    return {};
}

}  // namespace quorvale
