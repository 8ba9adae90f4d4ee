// The command line of the built program: exit statuses, usage errors, snapshots.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/run.h"
#include "cli/options.h"
#include "support/harness.h"
#include "support/program_run.h"

namespace quorvale {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

struct Result {
    int status;
    std::string err;
};

// Runs the program with the arguments (split at spaces) and the text on its standard input;
// its output goes to out.txt.
Result quorvale(const std::string& args, const std::string& stdinText = "") {
    writeFile("stdin.txt", stdinText);
    std::vector<std::string> words;
    for (std::size_t from = 0; from < args.size();) {
        const std::size_t end = std::min(args.find(' ', from), args.size());
        if (end > from) words.push_back(args.substr(from, end - from));
        from = end + 1;
    }
    testing::ProgramIo io;
    io.in = "stdin.txt";
    io.out = "out.txt";
    io.err = "err.txt";
    return {testing::runProgram(words, io).status, readFile("err.txt")};
}

TEST(CommandLine, UsageErrorsExitWith2AndSayWhatIsWrong) {
    TempDir dir;
    writeFile("bad.keys", "ab\n  {Nope}");
    writeFile("ok.keys", "");
    writeFile("overlong.keys", "{Enter}\n{Enter}\xC1\x81");
    std::filesystem::create_directory("folder.keys");
    // One byte over the limit, as a sparse file.
    writeFile("huge.keys", "");
    std::filesystem::resize_file("huge.keys", (std::uintmax_t{64} << 20) + 1);
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--keys bad.keys", "line 2, column 3: unknown key name {Nope}"},
        {"--keys missing.keys", "cannot read the key script missing.keys"},
        {"--keys folder.keys", "the key script folder.keys is a folder"},
        {"--keys huge.keys", "the key script huge.keys is larger than 64 MiB"},
        {"--keys overlong.keys", "line 2, column 8: not valid UTF-8 text (bytes C1 81)"},
        {"--frobnicate", "unknown option --frobnicate"},
        {"--keys ok.keys --default-password SHORT", "eight letters A to Z"},
        {"--keys ok.keys --default-password OPEN5AFE", "eight letters A to Z"},
        {"--keys ok.keys --default-password opensafe", "eight letters A to Z"},
        {"--keys ok.keys --clock 1991-02-30T10:00:00", "expected YYYY-MM-DDTHH:MM:SS"},
        {"--keys ok.keys --clock yesterday", "expected YYYY-MM-DDTHH:MM:SS"},
        {"--keys", "needs a value"},
        {"--snapshots s.jsonl", "needs --keys"},
        {"--keys ok.keys --sound loud", "--sound must be"},
        {"--keys ok.keys --no-mouse=yes", "--no-mouse takes no value"},
        {"--keys ok.keys --no-color=1", "--no-color takes no value"},
        {"", "must be a terminal"},
    };
    for (const auto& c : cases) {
        const Result r = quorvale(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    }
    setenv("QUORVALE_DEFAULT_PASSWORD", "BAD", 1);
    EXPECT_EQ(quorvale("--keys ok.keys").status, 2);
    EXPECT_EQ(quorvale("--keys ok.keys --default-password GOODWORD").status, 0);  // the option wins
    unsetenv("QUORVALE_DEFAULT_PASSWORD");
}

TEST(CommandLine, AnEmptyScriptEndsAtTheFirstTitleScreen) {
    TempDir dir;
    writeFile("empty.keys", "");
    const Result r =
        quorvale("--keys empty.keys --snapshots snap.jsonl --clock 1991-03-15T13:05:00");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string snap = readFile("snap.jsonl");
    EXPECT_EQ(
        snap.rfind("{\"n\": 1, \"end\": \"keys exhausted\", \"keysRead\": 0, \"context\": 38000, "
                   "\"cursor\": {\"row\": 25, \"column\": 80, \"visible\": false}, \"text\": [",
                   0),
        0u)
        << snap.substr(0, 200);
    EXPECT_NE(snap.find("\"  To Start A Case PRESS  < Enter←>  "), std::string::npos);
    EXPECT_NE(snap.find("╔══════"), std::string::npos);
    EXPECT_EQ(std::count(snap.begin(), snap.end(), '\n'), 1);
}

TEST(CommandLine, SnapshotsAtSnapAndAtTheEndFromStandardInput) {
    TempDir dir;
    const Result r = quorvale("--keys - --snapshots snap.jsonl", "x{Snap}y\nq");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string snap = readFile("snap.jsonl");
    EXPECT_EQ(snap.rfind("{\"n\": 1, \"end\": null, \"keysRead\": 1,", 0), 0u);
    EXPECT_NE(snap.find("\n{\"n\": 2, \"end\": \"program ended\", \"keysRead\": 3,"),
              std::string::npos);
    // A snapshot asked for right after the key that ends the program is written too.
    EXPECT_EQ(quorvale("--keys - --snapshots last.jsonl", "q{Snap}").status, 0);
    const std::string last = readFile("last.jsonl");
    EXPECT_EQ(last.rfind("{\"n\": 1, \"end\": null", 0), 0u);
    EXPECT_NE(last.find("\n{\"n\": 2, \"end\": \"program ended\""), std::string::npos);
}

// Snapshots that could not be written used to be dropped without a word, and the run ended with
// exit status 0 as if they were all there.
TEST(CommandLine, RegressionSnapshotsThatCouldNotBeWrittenEndedTheRunAsASuccess) {
    TempDir dir;
    const Result r = quorvale("--keys - --snapshots /dev/full", "x{Snap}y");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quorvale: cannot write a snapshot: No space left on device\n");
}

// The terminal's own settings leave a headless run exactly as it was.
TEST(CommandLine, TerminalSettingsChangeNothingHeadless) {
    TempDir dir;
    const std::string script =
        readFile(std::string(QUORVALE_SOURCE_DIR) + "/tests/fixtures/whole_case.keys");
    writeFile("case.keys", script + "{Snap}");
    const std::string common = "--keys case.keys --clock 1991-03-15T13:05:00 --sound-log ";
    writeFile("TAXCASES", "");
    ASSERT_EQ(quorvale(common + "plain.log --snapshots plain.jsonl").status, 0);
    std::remove("TAXCASES");
    setenv("NO_COLOR", "1", 1);
    const Result r =
        quorvale(common + "set.log --snapshots set.jsonl --no-mouse --no-color --cursor-follows");
    unsetenv("NO_COLOR");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GT(readFile("plain.jsonl").size(), 10000u);
    EXPECT_EQ(readFile("set.jsonl"), readFile("plain.jsonl"));
    EXPECT_EQ(readFile("set.log"), readFile("plain.log"));
}

TEST(CommandLine, HelpAndVersion) {
    TempDir dir;
    EXPECT_EQ(quorvale("--help").status, 0);
    EXPECT_NE(readFile("out.txt").find("--keys FILE"), std::string::npos);
    EXPECT_NE(readFile("out.txt").find("at most 64 MiB"), std::string::npos);
    EXPECT_EQ(quorvale("--version").status, 0);
    EXPECT_EQ(readFile("out.txt"), "quorvale 3.1.0\n");
}

TEST(KeyScriptFile, IsReadWholeUpToItsLimitAndNoFurther) {
    TempDir dir;
    writeFile("ten.keys", "0123456789");
    std::filesystem::create_directory("folder.keys");
    EXPECT_EQ(readKeyScript("ten.keys", 10), "0123456789");
    const struct {
        const char* path;
        std::size_t limit;
        const char* says;
    } refused[] = {
        {"ten.keys", 9, "the key script ten.keys is larger than 9 bytes"},
        {"folder.keys", 100, "the key script folder.keys is a folder"},
        {"missing.keys", 100, "cannot read the key script missing.keys: No such file"},
    };
    for (const auto& c : refused) {
        try {
            readKeyScript(c.path, c.limit);
            ADD_FAILURE() << "read: " << c.path;
        } catch (const CommandError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace quorvale
