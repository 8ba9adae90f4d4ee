// quorvale_fault_exec: runs a command with some of its system calls failing, for the fault
// tests of the case file.
//
//   quorvale_fault_exec [--errno N] CALL... -- COMMAND [ARG...]
//
// CALL is one of
//   open-rdwr   open and openat of a file for reading and writing (TAXCASES is the only file the
//               program opens so; the program, its libraries and the key script are opened
//               read-only and the snapshots write-only)
//   pread       pread64 of 128 bytes: reading a record (the dynamic loader reads the program
//               with pread64 too, never in pieces of that size)
//   pwrite      pwrite64: writing a record
//   fdatasync   flushing a record to the disk
//   ftruncate   cutting a failed append back
// Each fails with errno N (default EIO, 5) and does nothing. A seccomp filter does it, installed
// in this process and kept across the exec, so only the command and its children see the fault.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: quorvale_fault_exec [--errno N] "
                 "{open-rdwr|pread|pwrite|fdatasync|ftruncate}... -- COMMAND [ARG...]\n");
    std::exit(2);
}

constexpr unsigned argLow(int i) {
    return static_cast<unsigned>(offsetof(seccomp_data, args) + 8 * i);  // little-endian
}

sock_filter stmt(unsigned short code, unsigned k) { return BPF_STMT(code, k); }
sock_filter jump(unsigned short code, unsigned k, unsigned char yes, unsigned char no) {
    return BPF_JUMP(code, k, yes, no);
}

}  // namespace

int main(int argc, char** argv) {
    int err = EIO;
    std::vector<std::string> calls;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--errno") == 0 && i + 1 < argc) {
            err = std::atoi(argv[++i]);
        } else {
            calls.push_back(argv[i]);
        }
    }
    if (i + 1 >= argc || calls.empty()) usage();
    char** command = argv + i + 1;

    const unsigned fail = SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA);
    std::vector<sock_filter> program = {
        stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jump(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        stmt(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    // An open for reading and writing: the flags are the second argument of open, the third of
    // openat.
    auto openForWriting = [&](unsigned nr, int flagsArg) {
        program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 5));
        program.push_back(stmt(BPF_LD | BPF_W | BPF_ABS, argLow(flagsArg)));
        program.push_back(stmt(BPF_ALU | BPF_AND | BPF_K, O_ACCMODE));
        program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, O_RDWR, 0, 1));
        program.push_back(stmt(BPF_RET | BPF_K, fail));
        program.push_back(stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    };
    auto always = [&](unsigned nr) {
        program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1));
        program.push_back(stmt(BPF_RET | BPF_K, fail));
    };
    for (const std::string& call : calls) {
        if (call == "open-rdwr") {
            openForWriting(SYS_openat, 2);
            openForWriting(SYS_open, 1);
        } else if (call == "pread") {
            // The count is the third argument.
            program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_pread64, 0, 4));
            program.push_back(stmt(BPF_LD | BPF_W | BPF_ABS, argLow(2)));
            program.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, 128, 0, 1));
            program.push_back(stmt(BPF_RET | BPF_K, fail));
            program.push_back(stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        } else if (call == "pwrite") {
            always(SYS_pwrite64);
        } else if (call == "fdatasync") {
            always(SYS_fdatasync);
        } else if (call == "ftruncate") {
            always(SYS_ftruncate);
        } else {
            usage();
        }
    }
    program.push_back(stmt(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));

    sock_fprog fprog{static_cast<unsigned short>(program.size()), program.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) != 0) {
        std::perror("quorvale_fault_exec: seccomp");
        return 77;  // the tests count this as "cannot run here"
    }
    execvp(command[0], command);
    std::perror("quorvale_fault_exec: exec");
    return 127;
}
