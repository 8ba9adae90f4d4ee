// quorvale taxsim as a coprocess: a program that writes one row and waits for its answer gets
// it before it writes the next, and the run ends when its input does.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace quorvale {
namespace {

class Coprocess {
public:
    explicit Coprocess(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<std::string> all = {QUORVALE_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        const std::vector<std::string> env = testing::childEnvironment();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            std::vector<char*> argv, envp;
            for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
    }
    ~Coprocess() {
        closeInput();
        if (fromChild_ >= 0) close(fromChild_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    void write(const std::string& text) const {
        ASSERT_EQ(::write(toChild_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void closeInput() {
        if (toChild_ >= 0) close(toChild_);
        toChild_ = -1;
    }
    // What the child has written until `until` is in it, or the timeout passes.
    std::string readUntil(const std::string& until, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (received_.find(until) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fromChild_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
            char buf[4096];
            const ssize_t n = read(fromChild_, buf, sizeof buf);
            if (n <= 0) break;
            received_.append(buf, static_cast<std::size_t>(n));
        }
        return received_;
    }
    int wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1, fromChild_ = -1;
    std::string received_;
};

TEST(TaxsimCoprocess, EachAnswerComesBeforeTheNextRowIsWritten) {
    Coprocess taxsim({"taxsim"});
    ASSERT_TRUE(taxsim.started());
    using std::chrono::milliseconds;
    taxsim.write("taxsimid,year,mstat,pwages\n101,1990,1,20000\n");
    std::string out = taxsim.readUntil("101,1990,0,2205.00,", milliseconds(10000));
    ASSERT_NE(out.find("101,1990,0,2205.00,"), std::string::npos) << out;
    // Half a row: nothing more is answered until its line ends.
    taxsim.write("102,1990,1,");
    taxsim.write("30000\n");
    out = taxsim.readUntil("102,1990,0,4387.50,", milliseconds(10000));
    ASSERT_NE(out.find("102,1990,0,4387.50,"), std::string::npos) << out;
    taxsim.closeInput();
    EXPECT_EQ(taxsim.wait(), 0);
}

}  // namespace
}  // namespace quorvale
