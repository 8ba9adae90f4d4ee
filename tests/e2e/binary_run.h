#pragma once
// The built program run as a child process in the current folder, and readers of what it
// writes: the snapshot file and files of lines.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace quorvale::testing {

inline const std::string kFixtures = std::string(QUORVALE_SOURCE_DIR) + "/tests/fixtures/";

struct Exit {
    int status = -1;         // the exit status, -1 when it did not exit by itself
    int signal = 0;          // the signal that ended it, 0 when none did
    long peakKilobytes = 0;  // the child's largest resident set
};

// The environment for the program, with AddressSanitizer (when it is built in) told to hand
// freed memory back at once: its quarantine would otherwise grow with the length of the run.
inline std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    std::string asan = "ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
    for (char** e = environ; *e; ++e) {
        const std::string var = *e;
        if (var.rfind("ASAN_OPTIONS=", 0) == 0) {
            asan += ':';
            asan += var.substr(13);
        } else {
            env.push_back(var);
        }
    }
    env.push_back(asan);
    return env;
}

// Runs quorvale with the arguments in the current folder, its output thrown away.
inline Exit quorvale(const std::vector<std::string>& args) {
    std::vector<std::string> all = {QUORVALE_BINARY, "--clock", "1991-03-15T13:05:00"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = childEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t io;
    posix_spawn_file_actions_init(&io);
    posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&io, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    Exit exit;
    if (posix_spawn(&pid, argv[0], &io, nullptr, argv.data(), envp.data()) == 0) {
        int raw = 0;
        rusage usage{};
        if (wait4(pid, &raw, 0, &usage) == pid) {
            if (WIFEXITED(raw)) exit.status = WEXITSTATUS(raw);
            if (WIFSIGNALED(raw)) exit.signal = WTERMSIG(raw);
            exit.peakKilobytes = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&io);
    return exit;
}

// One line of the snapshot file, with the fields the tests read.
struct Snapshot {
    std::string end;  // "null", "keys exhausted" or "program ended"
    long keysRead = -1;
    int context = -1;
    std::vector<std::string> text;  // 25 rows of UTF-8
};

inline std::string after(const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\": ");
    return at == std::string::npos ? "" : line.substr(at + key.size() + 4);
}

inline std::vector<Snapshot> readSnapshots(const std::string& path) {
    std::vector<Snapshot> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        Snapshot s;
        const std::string end = after(line, "end");
        s.end = end.rfind("null", 0) == 0 ? "null" : end.substr(1, end.find('"', 1) - 1);
        s.keysRead = std::stol(after(line, "keysRead"));
        s.context = std::stoi(after(line, "context"));
        std::string rows = after(line, "text");
        std::size_t i = 1;  // past the '['
        while (s.text.size() < 25 && i < rows.size()) {
            i = rows.find('"', i) + 1;
            std::string row;
            for (; rows[i] != '"'; ++i) {
                if (rows[i] == '\\') ++i;
                row.push_back(rows[i]);
            }
            s.text.push_back(row);
            ++i;
        }
        out.push_back(s);
    }
    return out;
}

inline bool rowHas(const Snapshot& s, int row, const std::string& text) {
    return s.text.size() == 25 &&
           s.text[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
}

inline std::vector<std::string> lines(const std::string& text, const std::string& end) {
    std::vector<std::string> out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(end, from)) != std::string::npos; from = at + end.size())
        out.push_back(text.substr(from, at - from));
    EXPECT_EQ(from, text.size()) << "text after the last line end";
    return out;
}

}  // namespace quorvale::testing
