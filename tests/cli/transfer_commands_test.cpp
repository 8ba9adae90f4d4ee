// The appends of an import: all or nothing when the disk refuses them part-way, and only once
// the lock of the case file is free (waited for a few seconds at most).
#include "cli/transfer_commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "domain/case_file.h"
#include "domain/tax_case.h"
#include "screens/store/store_fixtures.h"
#include "support/program_run.h"

namespace quorvale::testing {
namespace {

std::string manyCases(int n) {
    std::string csv = "taxpayerName,filingStatus,wages,exemptionPersons\r\n";
    for (int i = 1; i <= n; ++i) csv += "CASE " + std::to_string(i) + ",2,1000,1\r\n";
    return csv;
}

class WithPassword {
public:
    WithPassword() { ::setenv("QUORVALE_PASSWORD", "OPENSAFE", 1); }
    ~WithPassword() { ::unsetenv("QUORVALE_PASSWORD"); }
};

TEST(TransferCommands, AnImportTheDiskRefusesPartWayLeavesTheFileAsItWas) {
    TempDir dir;
    WithPassword password;
    TaxCase one = storedCase("JOHN DOE", 2, 52000);
    one.exemptionPersons = 1;
    writeCaseFile({one});
    // A torn record at the end, as a damaged file may have: it is written over, and put back.
    writeFile(kCaseFileName, readFile(kCaseFileName) + "TORN");
    const std::string before = readFile(kCaseFileName);
    writeFile("cases.csv", manyCases(1000));
    {
        FileSizeLimit limit(before.size() + 10 * kRecordLength);
        EXPECT_EQ(runImport({"cases.csv"}), 1);
    }
    EXPECT_EQ(readFile(kCaseFileName), before);
    // With room, all of them, over the torn record.
    EXPECT_EQ(runImport({"cases.csv"}), 0);
    EXPECT_EQ(readFile(kCaseFileName).size(), 1002u * kRecordLength);
    EXPECT_EQ(storedRecord(3).substr(0, 6), "CASE 1");
}

TEST(TransferCommands, AnImportWaitsAWhileForTheLockOfTheCaseFile) {
    TempDir dir;
    writeCaseFile({});
    writeFile("cases.csv", manyCases(3));
    const std::string before = readFile(kCaseFileName);
    // Another program holds the file, as a save does while it writes.
    const int held = ::open(kCaseFileName, O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);

    ProgramIo io;
    io.set = {"QUORVALE_PASSWORD=OPENSAFE"};
    const pid_t pid = startProgram({"import", "cases.csv"}, io);
    ASSERT_GT(pid, 0);

    // The import waits behind this lock (for at most a few seconds); meanwhile nothing is
    // written.
    int status = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_EQ(readFile(kCaseFileName), before);
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the import ended while the file was held";

    lock.l_type = F_UNLCK;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &lock), 0);
    ::close(held);
    EXPECT_EQ(waitProgram(pid).status, 0);
    EXPECT_EQ(readFile(kCaseFileName).size(), 4u * kRecordLength);
}

}  // namespace
}  // namespace quorvale::testing
