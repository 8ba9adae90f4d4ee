#pragma once
// The built program run as a child process, the one way every test that spawns it does: its
// arguments, where its standard streams go, and the environment it gets.
#include <sys/types.h>

#include <string>
#include <vector>

namespace quorvale::testing {

struct ProgramIo {
    std::string in = "/dev/null";    // the file standard input reads
    std::string out = "/dev/null";   // the file standard output is written to (truncated)
    std::string err = "/dev/null";   // the file standard error is written to (truncated)
    std::vector<std::string> unset;  // variables the child does not get ("QUORVALE_PASSWORD")
    std::vector<std::string> set;    // variables given to the child ("QUORVALE_PASSWORD=X")
};

struct Exit {
    int status = -1;         // the exit status, -1 when it did not exit by itself
    int signal = 0;          // the signal that ended it, 0 when none did
    long peakKilobytes = 0;  // the child's largest resident set
};

// The environment of this process for the program, with AddressSanitizer (when it is built in)
// told to hand freed memory back at once: its quarantine would otherwise grow with the length
// of the run.
std::vector<std::string> childEnvironment();

// Starts quorvale (QUORVALE_BINARY) with `args` in the current folder; the child's id, or -1
// when it cannot be started.
pid_t startProgram(const std::vector<std::string>& args, const ProgramIo& io = {});
// Waits for a child that startProgram started.
Exit waitProgram(pid_t pid);
// Both at once.
Exit runProgram(const std::vector<std::string>& args, const ProgramIo& io = {});

}  // namespace quorvale::testing
