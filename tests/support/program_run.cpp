#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>

extern char** environ;

namespace quorvale::testing {

std::vector<std::string> childEnvironment() {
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

pid_t startProgram(const std::vector<std::string>& args, const ProgramIo& io) {
    std::vector<std::string> all = {QUORVALE_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (const std::string& var : childEnvironment()) {
        const std::string name = var.substr(0, var.find('='));
        const auto named = [&](const std::string& v) {
            return v == name || v.rfind(name + "=", 0) == 0;
        };
        if (std::none_of(io.unset.begin(), io.unset.end(), named) &&
            std::none_of(io.set.begin(), io.set.end(), named))
            env.push_back(var);
    }
    env.insert(env.end(), io.set.begin(), io.set.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, io.in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, io.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, io.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

Exit waitProgram(pid_t pid) {
    Exit exit;
    int raw = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &raw, 0, &usage) == pid) {
        if (WIFEXITED(raw)) exit.status = WEXITSTATUS(raw);
        if (WIFSIGNALED(raw)) exit.signal = WTERMSIG(raw);
        exit.peakKilobytes = usage.ru_maxrss;
    }
    return exit;
}

Exit runProgram(const std::vector<std::string>& args, const ProgramIo& io) {
    return waitProgram(startProgram(args, io));
}

}  // namespace quorvale::testing
