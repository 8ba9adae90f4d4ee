// TAXCASES shared with other runs and other users: the locks, the check before an overwrite,
// private new files, and the names that are not a plain file of the user's.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "console/key_script.h"
#include "console/script_console.h"
#include "domain/case_file.h"
#include "domain/tax_case.h"
#include "screens/flow/flow.h"
#include "screens/flow/session.h"
#include "screens/store/password.h"
#include "screens/store/store_fixtures.h"
#include "support/harness.h"
#include "support/screen_text.h"

using namespace std::string_literals;

namespace quorvale {
namespace {

using testing::dump;
using testing::numberedCases;
using testing::readFile;
using testing::runScript;
using testing::showsAt;
using testing::storedRecord;
using testing::TempDir;
using testing::textAt;
using testing::writeCaseFile;
using testing::writeFile;

// A short wait for the lock, so that a test of a file held by another run takes no time.
class ShortLockWait {
public:
    ShortLockWait() { setLockWait(std::chrono::milliseconds(100)); }
    ~ShortLockWait() { setLockWait(kLockWait); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;
};

// Six cases with the persons of page 4 answered, so that a case called up goes through it.
void sixCases() {
    std::vector<TaxCase> cases = numberedCases(6);
    for (TaxCase& tc : cases) tc.exemptionPersons = 1;
    writeCaseFile(cases);
}

const std::string kInUse = "TAXCASES is in use by another run (waited 1 s)";

TEST(CaseFileLock, AWriterHasTheFileAloneAndReadersShareIt) {
    TempDir dir;
    ShortLockWait wait;
    writeCaseFile(numberedCases(2));
    const struct {
        FileLock held, wanted;
        bool waits;
    } cases[] = {
        {FileLock::Exclusive, FileLock::Exclusive, true},
        {FileLock::Exclusive, FileLock::Shared, true},
        {FileLock::Shared, FileLock::Exclusive, true},
        {FileLock::Shared, FileLock::Shared, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.held) * 10 + int(c.wanted));
        CaseFile holder = openCaseFile(c.held);  // another run's operation, in this process
        ASSERT_TRUE(holder.readable());
        const auto start = std::chrono::steady_clock::now();
        CaseFile other = openCaseFile(c.wanted);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(other.readable(), !c.waits);
        if (c.waits) {
            EXPECT_EQ(other.problem(), kInUse);
            EXPECT_GE(waited, std::chrono::milliseconds(100));
            EXPECT_FALSE(other.writeRecord(4, CaseRecord{}).ok);
        } else {
            EXPECT_EQ(other.countRecords(), 3);
        }
        // The lock goes with the operation: once the holder closes, the file is free.
        holder.close();
        other.close();
        CaseFile after = openCaseFile(FileLock::Exclusive);
        EXPECT_TRUE(after.readable()) << after.problem();
    }
    EXPECT_EQ(readFile(kCaseFileName).size(), 3u * kRecordLength);
}

TEST(CaseFileLock, ASaveThatCannotHaveTheFileIsToldAndTheCaseStays) {
    TempDir dir;
    ShortLockWait wait;
    writeCaseFile(numberedCases(2));
    const std::string before = readFile(kCaseFileName);
    CaseFile holder = openCaseFile(FileLock::Shared);  // another run lists the cases
    const auto r = runScript(
        "{Enter}{Enter}NEW ONE{Enter}123456789{Enter}{F1}2NN 52000{Enter}{Enter}{Enter}{Enter}"
        "{Enter}{F1}{Enter}{F1}N{F1}1{Enter}{F6}");
    ASSERT_EQ(r.context(), 5000) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 21, 3, "NOT SAVED: " + kInUse + ".")) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 22, 3, "The case is still here"));
    EXPECT_EQ(r.session->tc.taxpayerName, "NEW ONE");
    EXPECT_EQ(r.session->tc.wages, 52000);
    EXPECT_EQ(readFile(kCaseFileName), before);
}

// Case 5 called up and taken to page 4; the printer command (Alt-P) stands for another run that
// changes the stored case meanwhile: it puts wages of 61,000 into record 6.
// The called-up case (single) answers its two age and blindness questions on the way.
const std::string kCallUp5ToPage4 = "{Enter}{Enter}5{Enter}{F1}NN {F1}{F1}{F1}";
const std::string kOtherRunChangesCase5 =
    "|cat >/dev/null; printf '\\000\\100\\156\\107' | "
    "dd of=TAXCASES bs=1 seek=671 conv=notrunc 2>/dev/null";  // 5 * 128 + 31

TEST(CaseFileOverwrite, ACaseChangedByAnotherRunIsNotOverwrittenAndTheNextSaveAppends) {
    TempDir dir;
    sixCases();
    testing::RunOptions options;
    options.printer = kOtherRunChangesCase5;
    const auto told = runScript(kCallUp5ToPage4 + "{Alt-P}x{F6}", options);
    ASSERT_EQ(told.context(), 5000) << dump(told.screen());
    EXPECT_TRUE(showsAt(told.screen(), 21, 3,
                        "NOT SAVED: the stored case was changed by another run since called up."))
        << dump(told.screen());
    EXPECT_TRUE(showsAt(told.screen(), 22, 3,
                        "Its changes are kept; this case is still here: <F6> saves it as a new "
                        "case."));
    EXPECT_EQ(told.session->overwriteRecord, 0);
    EXPECT_EQ(told.session->tc.wages, 5000);  // the case as it was called up
    const std::string changed = storedRecord(6);
    EXPECT_EQ(changed.substr(31, 4), "\x00\x40\x6e\x47"s);  // 61,000: the other run's
    EXPECT_EQ(readFile(kCaseFileName).size(), 7u * kRecordLength);

    sixCases();
    const auto appended = runScript(kCallUp5ToPage4 + "{Alt-P}x{F6}{F6}", options);
    EXPECT_TRUE(showsAt(appended.screen(), 21, 55, "With Changes as Rec# 7 "))
        << dump(appended.screen());
    EXPECT_EQ(storedRecord(6), changed);
    TaxCase five = numberedCases(6)[4];
    five.exemptionPersons = 1;
    EXPECT_EQ(storedRecord(8).substr(0, 106),
              testing::bytesOf(recordFromCase(five)).substr(0, 106));
}

TEST(CaseFileOverwrite, ACaseNobodyChangedIsOverwrittenAsBefore) {
    TempDir dir;
    sixCases();
    testing::RunOptions options;
    options.printer = "|cat >/dev/null";
    const auto r = runScript(kCallUp5ToPage4 + "{Alt-P}x{F6}", options);
    EXPECT_TRUE(showsAt(r.screen(), 21, 55, "With Changes as Rec# 5 ")) << dump(r.screen());
    EXPECT_EQ(readFile(kCaseFileName).size(), 7u * kRecordLength);
}

TEST(CaseFileAccess, ANewFileIsPrivateAndAnExistingOneKeepsItsMode) {
    TempDir dir;
    const mode_t saved = ::umask(0);
    CaseFile created = openCaseFile(FileLock::Exclusive);
    ::umask(saved);
    created.close();
    struct stat st {};
    ASSERT_EQ(::stat(kCaseFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chmod(kCaseFileName, 0640);
    ASSERT_TRUE(writeRecord(1, CaseRecord{}).ok);
    ASSERT_EQ(::stat(kCaseFileName, &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(CaseFileAccess, NamesThatAreNoPlainFileAreRefusedInWords) {
    const struct {
        const char* what;
        std::string problem;
    } cases[] = {
        {"fifo", "TAXCASES is a pipe (FIFO), not a data file"},
        {"socket", "TAXCASES is a socket, not a data file"},
        {"device link", "TAXCASES is a device, not a data file"},
        {"foreign link", "TAXCASES is another user's link (uid 65534), not followed"},
        {"too many", "TAXCASES holds too many records (2,147,483,647 or more)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string what = c.what;
        if (what == "fifo") {
            ASSERT_EQ(::mkfifo(kCaseFileName, 0600), 0);
        } else if (what == "socket") {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", kCaseFileName);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            ::close(fd);
        } else if (what == "device link") {
            std::filesystem::create_symlink("/dev/null", kCaseFileName);
        } else if (what == "foreign link") {
            writeCaseFile(numberedCases(1));
            std::filesystem::rename(kCaseFileName, "cases");
            std::filesystem::create_symlink("cases", kCaseFileName);
            if (::lchown(kCaseFileName, 65534, 65534) != 0) GTEST_SKIP() << "lchown needs root";
        } else {
            writeFile(kCaseFileName, "");
            std::filesystem::resize_file(kCaseFileName, std::uintmax_t{128} << 31);
        }
        CaseFile file = openCaseFile(FileLock::Exclusive);
        EXPECT_FALSE(file.readable());
        EXPECT_EQ(file.problem(), c.problem);
        EXPECT_EQ(file.countRecords(), 0);
        const FileOutcome written = writeRecord(1, CaseRecord{});
        EXPECT_FALSE(written.ok);
        EXPECT_EQ(written.problem, c.problem);
        if (what == "foreign link") {
            EXPECT_EQ(readFile("cases").size(), 2u * kRecordLength);
        }
    }
}

TEST(CaseFileAccess, TheUsersOwnLinkIsFollowed) {
    TempDir dir;
    writeCaseFile(numberedCases(1));
    std::filesystem::rename(kCaseFileName, "cases");
    std::filesystem::create_symlink("cases", kCaseFileName);
    CaseFile file = openCaseFile(FileLock::Exclusive);
    ASSERT_TRUE(file.readable()) << file.problem();
    EXPECT_EQ(file.countRecords(), 2);
    EXPECT_TRUE(file.writeRecord(3, CaseRecord{}).ok);
    file.close();
    EXPECT_EQ(readFile("cases").size(), 3u * kRecordLength);
    EXPECT_TRUE(std::filesystem::is_symlink(kCaseFileName));
}

TEST(CaseFileAccess, AFileShorterThanOneRecordIsLeftAsItIs) {
    for (const std::string& bytes : {"x"s, std::string(127, 'y')}) {
        SCOPED_TRACE(bytes.size());
        TempDir dir;
        writeFile(kCaseFileName, bytes);
        const std::string problem =
            "TAXCASES is not a case file (only " + std::to_string(bytes.size()) +
            (bytes.size() == 1 ? " byte" : " bytes") + "); it is left as it is";
        // At the password prompt, which would otherwise set up a password over it.
        const auto prompt = runScript("{Enter}{Enter}");
        EXPECT_TRUE(showsAt(prompt.screen(), 17, 3, problem + ".")) << dump(prompt.screen());
        EXPECT_FALSE(prompt.session->run.passwordOk);
        // And at a save, which would otherwise write the password record first.
        const auto save = runScript(
            "{Enter}{Enter} NEW ONE{Enter}123456789{Enter}{F1}2NN {Enter}{Enter}{Enter}{Enter}"
            "{Enter}{F1}{Enter}{F1}N{F1}1{Enter}{F6}");
        ASSERT_EQ(save.context(), 5000) << dump(save.screen());
        EXPECT_TRUE(showsAt(save.screen(), 21, 3, "NOT SAVED: " + problem.substr(0, 55)))
            << dump(save.screen());
        EXPECT_EQ(readFile(kCaseFileName), bytes);
    }
}

// A console on which another run sets up its password (SECONDPW) while this run waits at its
// own set-up prompt.
class OtherRunSetsUpMeanwhile : public ScriptConsole {
public:
    using ScriptConsole::ScriptConsole;
    Key waitKey() override {
        otherRun();
        return ScriptConsole::waitKey();
    }
    std::optional<Key> pollKey() override {
        otherRun();
        return ScriptConsole::pollKey();
    }

private:
    void otherRun() {
        if (done_ || textAt(screen(), 5, 29, 26) != "Set Up Personal 'PASSWORD'") return;
        writeCaseFile({}, "SECONDPW");
        done_ = true;
    }
    bool done_ = false;
};

TEST(PasswordSetUpRace, APasswordSetUpMeanwhileStaysAndThePromptComesAgain) {
    const struct {
        const char* keys;  // after the set-up was told
        bool access;
    } cases[] = {{" FIRSTONE{Enter}", false}, {" SECONDPW{Enter}", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir;
        OtherRunSetsUpMeanwhile told(parseKeyScript("{Enter}FIRSTONE{Enter}{Enter}"));
        Session first(told);
        EXPECT_THROW(runFlow(first), ScriptExhausted);
        EXPECT_TRUE(showsAt(told.screen(), 11, 27, "PASSWORD NOT SET UP.")) << dump(told.screen());
        EXPECT_TRUE(
            showsAt(told.screen(), 17, 3, "Another run set up a password for TAXCASES meanwhile."));
        const std::string secondRun = readFile(kCaseFileName);
        EXPECT_EQ(secondRun, testing::bytesOf(passwordRecord(TaxCase{}, "SECONDPW")));

        OtherRunSetsUpMeanwhile again(parseKeyScript("{Enter}FIRSTONE{Enter}{Enter}"s + c.keys));
        writeFile(kCaseFileName, "");
        Session second(again);
        EXPECT_THROW(runFlow(second), ScriptExhausted);
        EXPECT_EQ(second.run.screenContext, ScreenContext::Identification) << dump(again.screen());
        EXPECT_EQ(second.run.passwordOk, c.access);
        EXPECT_EQ(readFile(kCaseFileName), secondRun);
    }
}

}  // namespace
}  // namespace quorvale
