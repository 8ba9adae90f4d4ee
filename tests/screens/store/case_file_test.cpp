#include "domain/case_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>

#include "cli/options.h"
#include "console/script_console.h"
#include "screens/flow/session.h"
#include "screens/flow/stamp.h"
#include "screens/store/store_fixtures.h"
#include "support/harness.h"

namespace quorvale {
namespace {

using testing::bytesOf;
using testing::readFile;
using testing::storedCase;
using testing::storedRecord;
using testing::TempDir;
using testing::writeFile;

std::string bytesAt(const CaseRecord& r, int offset, int width) {
    return bytesOf(r).substr(offset, width);
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(CaseRecord, FieldsLieWhereTheFileKeepsThem) {
    TaxCase tc = storedCase("JOHN DOE", 2, 52000);
    tc.passiveIncomeLoss = -1500;
    tc.stampDate = "03-15-91";
    tc.stampTime = " 1:05 PM";
    const CaseRecord r = recordFromCase(tc);
    EXPECT_EQ(bytesAt(r, 0, 27), "JOHN DOE" + std::string(19, ' '));
    EXPECT_EQ(hex(bytesAt(r, 27, 4)), "00 00 00 40");  // status 2.0
    EXPECT_EQ(hex(bytesAt(r, 31, 4)), "00 20 4B 47");  // 52,000
    EXPECT_EQ(hex(bytesAt(r, 43, 4)), "00 80 BB C4");  // -1,500
    EXPECT_EQ(bytesAt(r, 95, 11), "123-45-6789");
    EXPECT_EQ(bytesAt(r, 106, 11), "03-15-91   ");
    EXPECT_EQ(bytesAt(r, 117, 11), " 1:05 PM   ");
}

TEST(CaseRecord, TextsArePaddedOrCutAndComeBackAsTheFileHoldsThem) {
    TaxCase tc = storedCase("  LEADING BLANKS", 1);
    tc.socialSecurityNo = "123-45";
    CaseRecord r = recordFromCase(tc);
    TaxCase back;
    loadCase(back, r);
    EXPECT_EQ(back.taxpayerName, "  LEADING BLANKS");  // trailing blanks go, leading stay
    EXPECT_EQ(back.socialSecurityNo, "123-45     ");
    EXPECT_EQ(back.stampTime, " 1:05 PM   ");
    EXPECT_EQ(back.filingStatus, 1);

    tc.taxpayerName = std::string(27, 'A') + "BCD";
    tc.socialSecurityNo = "123-45-6789--";  // the field can hold 13 characters
    r = recordFromCase(tc);
    EXPECT_EQ(nameField(r), std::string(27, 'A'));
    EXPECT_EQ(bytesAt(r, 95, 11), "123-45-6789");
    EXPECT_EQ(bytesAt(r, 106, 1), "0");  // the cut text did not run into the next field
}

TEST(CaseRecord, EveryStoredNumberHasAPlaceOfItsOwn) {
    TaxCase tc;
    float TaxCase::*const stored[] = {
        &TaxCase::filingStatus,
        &TaxCase::wages,
        &TaxCase::interestDividends,
        &TaxCase::capitalGainLoss,
        &TaxCase::passiveIncomeLoss,
        &TaxCase::otherIncome,
        &TaxCase::retirementDeduction,
        &TaxCase::medicalGross,
        &TaxCase::taxesPaid,
        &TaxCase::mortgageInterest,
        &TaxCase::personalInterest,
        &TaxCase::investmentInterest,
        &TaxCase::charitableContributions,
        &TaxCase::casualtyLosses,
        &TaxCase::miscGross,
        &TaxCase::movingExpenses,
        &TaxCase::exemptionPersons,
    };
    float value = 1.5f;
    for (auto field : stored) tc.*field = value++;
    tc.totalIncome = 99;  // derived: not kept
    TaxCase back;
    loadCase(back, recordFromCase(tc));
    value = 1.5f;
    for (auto field : stored) EXPECT_EQ(back.*field, value++);
    EXPECT_EQ(back.totalIncome, 0);
}

TEST(Stamp, TwelveHourClockWithASignBlank) {
    const struct {
        const char* date;
        const char* time;
        const char* stampDate;
        const char* stampTime;
    } cases[] = {
        {"03-15-1991", "13:05:00", "03-15-91", " 1:05 PM"},
        {"03-15-1991", "00:15:59", "03-15-91", " 0:15 AM"},
        {"12-31-1999", "12:40:00", "12-31-99", " 12:40 PM"},
        {"01-01-2000", "11:59:00", "01-01-00", " 11:59 AM"},
        {"07-04-1990", "23:01:00", "07-04-90", " 11:01 PM"},
    };
    for (const auto& c : cases) {
        const Stamp st = stampFor(c.date, c.time);
        EXPECT_EQ(st.date, c.stampDate) << c.date;
        EXPECT_EQ(st.time, c.stampTime) << c.time;
    }
}

TEST(Stamp, ComesFromTheConsoleClock) {
    ScriptConsole console({});
    console.setFixedClock(parseClock("1991-03-15T13:05:00"));
    Session s(console);
    makeStamp(s);
    EXPECT_EQ(s.tc.stampDate, "03-15-91");
    EXPECT_EQ(s.tc.stampTime, " 1:05 PM");
}

TEST(CaseFile, AMissingFileIsCreatedEmptyAndGrowsByWholeRecords) {
    TempDir dir;
    EXPECT_EQ(openCaseFile().countRecords(), 0);
    EXPECT_TRUE(std::filesystem::exists(kCaseFileName));
    const CaseRecord first = recordFromCase(storedCase("FIRST"));
    const CaseRecord second = recordFromCase(storedCase("SECOND"));
    EXPECT_TRUE(writeRecord(1, first).ok);
    EXPECT_TRUE(writeRecord(2, second).ok);
    EXPECT_TRUE(writeRecord(1, second).ok);  // in place
    EXPECT_EQ(readFile(kCaseFileName), bytesOf(second) + bytesOf(second));
    const FileOutcome hole = writeRecord(4, first);
    EXPECT_FALSE(hole.ok);
    EXPECT_EQ(readFile(kCaseFileName).size(), 256u);
}

TEST(CaseFile, DamagedFilesAreReadWithoutACrash) {
    TempDir dir;
    std::mt19937 random(1990);
    std::string noise(5 * 128 + 77, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    writeFile(kCaseFileName, noise);
    CaseFile file = openCaseFile();
    EXPECT_EQ(file.countRecords(), 5);  // the torn record at the end is not counted
    for (int n = 1; n <= 7; ++n) {
        const auto r = file.readRecord(n);
        ASSERT_TRUE(r.has_value());
        TaxCase tc;
        loadCase(tc, *r);
        EXPECT_LE(tc.taxpayerName.size(), 27u);
        EXPECT_EQ(tc.socialSecurityNo.size(), 11u);
    }
    EXPECT_EQ(bytesOf(*file.readRecord(6)).substr(0, 77), noise.substr(5 * 128));

    writeFile(kCaseFileName, std::string(100, 'x'));
    EXPECT_EQ(openCaseFile().countRecords(), 0);

    TaxCase odd = storedCase("ODD NUMBERS");
    odd.filingStatus = std::numeric_limits<float>::quiet_NaN();
    odd.wages = std::numeric_limits<float>::infinity();
    odd.otherIncome = 1e38f;
    TaxCase back;
    loadCase(back, recordFromCase(odd));
    EXPECT_TRUE(std::isnan(back.filingStatus));
    EXPECT_FALSE(isFilingStatus(back.status()));
    EXPECT_TRUE(std::isinf(back.wages));
    EXPECT_EQ(back.otherIncome, 1e38f);
}

TEST(CaseFile, AFailedAppendLeavesNoTornRecord) {
    TempDir dir;
    testing::writeCaseFile(testing::numberedCases(11));  // 12 records
    const std::string before = readFile(kCaseFileName);
    FileOutcome outcome;
    {
        testing::FileSizeLimit limit(12 * 128 + 64);  // room for half a record
        outcome = writeRecord(13, recordFromCase(storedCase("NEW")));
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.problem, "TAXCASES cannot be written (the file size limit is reached)");
    EXPECT_EQ(readFile(kCaseFileName), before);
}

TEST(CaseFile, AFailedAppendOverATornEndPutsItBack) {
    TempDir dir;
    const std::string torn = bytesOf(recordFromCase(storedCase("ONE"))) + std::string(40, 'T');
    writeFile(kCaseFileName, torn);
    FileOutcome outcome;
    {
        testing::FileSizeLimit limit(128 + 90);
        outcome = writeRecord(2, recordFromCase(storedCase("TWO")));
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(readFile(kCaseFileName), torn);
}

TEST(CaseFile, AFailedOverwriteGetsItsOldBytesBack) {
    TempDir dir;
    testing::writeCaseFile(testing::numberedCases(8));
    const std::string before = readFile(kCaseFileName);
    FileOutcome outcome;
    {
        testing::FileSizeLimit limit(5 * 128 + 60);  // inside record 6
        outcome = writeRecord(6, recordFromCase(storedCase("CHANGED", 3, 7)));
    }
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(readFile(kCaseFileName), before);
}

TEST(CaseFile, AFolderInThePlaceOfTheFileIsReportedInWords) {
    TempDir dir;
    std::filesystem::create_directory(kCaseFileName);
    CaseFile file = openCaseFile();
    EXPECT_FALSE(file.readable());
    EXPECT_EQ(file.problem(), "TAXCASES is a folder, not a data file");
    EXPECT_EQ(file.countRecords(), 0);
    EXPECT_FALSE(file.readRecord(1).has_value());
    EXPECT_FALSE(writeRecord(1, CaseRecord{}).ok);
}

TEST(CaseFile, AFileThatMayNotBeChangedCanStillBeRead) {
    TempDir dir;
    testing::writeCaseFile(testing::numberedCases(2));
    const std::string before = readFile(kCaseFileName);
    testing::Immutable locked(kCaseFileName);
    if (!locked.ok()) GTEST_SKIP() << "chattr +i is not available here";
    CaseFile file = openCaseFile();
    EXPECT_TRUE(file.readable());
    EXPECT_EQ(file.countRecords(), 3);
    EXPECT_EQ(nameField(*file.readRecord(3)).substr(0, 6), "CASE 2");
    const FileOutcome outcome = file.writeRecord(4, CaseRecord{});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.problem, "TAXCASES cannot be changed (permission denied)");
    file.close();
    EXPECT_EQ(readFile(kCaseFileName), before);
}

TEST(CaseFile, AMissingFileInAFolderThatMayNotBeChangedCountsAsEmpty) {
    TempDir dir;
    testing::Immutable locked(dir.path());
    if (!locked.ok()) GTEST_SKIP() << "chattr +i is not available here";
    CaseFile file = openCaseFile();
    EXPECT_TRUE(file.readable());
    EXPECT_EQ(file.countRecords(), 0);
    const FileOutcome outcome = file.writeRecord(1, CaseRecord{});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.problem, "TAXCASES cannot be created (permission denied)");
    EXPECT_FALSE(std::filesystem::exists(kCaseFileName));
}

}  // namespace
}  // namespace quorvale
