// The case store's import commit: the rollback journal beside the file puts back an append
// that never finished, and a journal that cannot be trusted never cuts the file; an import is
// all or nothing, within the record limit, onto case files only.
#include "domain/case_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "domain/case_file.h"
#include "domain/password_code.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

const std::string kJournal = journalPath(kCaseFileName);

void putNumber(std::string& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// The journal of an append to the file as it is now, in the layout the store writes: magic,
// device, inode, old length, tail length and tail, FNV-1a of all before.
std::string journalFor(const std::string& file, std::uint64_t inodeShift = 0) {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    const std::string bytes = readFile(file);
    const std::size_t tail = bytes.size() % kRecordLength;
    std::string j = "QVJRNL01";
    putNumber(j, static_cast<std::uint64_t>(st.st_dev), 8);
    putNumber(j, static_cast<std::uint64_t>(st.st_ino) + inodeShift, 8);
    putNumber(j, bytes.size(), 8);
    putNumber(j, tail, 4);
    j += bytes.substr(bytes.size() - tail);
    std::uint64_t h = 1469598103934665603ull;
    for (char c : j) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    putNumber(j, h, 8);
    return j;
}

// What an import killed part-way leaves: its journal, and some of its records over the torn
// tail.
std::string interruptedImport(const std::string& journal) {
    writeFile(kJournal, journal);
    ::chmod(kJournal.c_str(), 0600);
    const std::string before = readFile(kCaseFileName);
    const std::size_t whole = before.size() / kRecordLength * kRecordLength;
    writeFile(kCaseFileName, before.substr(0, whole) + std::string(5 * kRecordLength + 17, 'N'));
    return before;
}

class CaseStore : public ::testing::Test {
protected:
    void SetUp() override {
        writeCaseFile(numberedCases(2));
        writeFile(kCaseFileName, readFile(kCaseFileName) + "TORN");  // a damaged file's tail
    }
    TempDir dir;
};

TEST_F(CaseStore, AnAppendThatNeverFinishedIsRolledBackByTheNextReaderOrWriter) {
    for (const FileLock lock : {FileLock::Shared, FileLock::Exclusive}) {
        SCOPED_TRACE(lock == FileLock::Shared ? "a reader" : "a writer");
        const std::string before = interruptedImport(journalFor(kCaseFileName));
        CaseFile file = openCaseFile(lock);
        ASSERT_TRUE(file.readable()) << file.problem();
        EXPECT_EQ(file.countRecords(), 3);
        file.close();
        EXPECT_EQ(readFile(kCaseFileName), before);
        EXPECT_FALSE(std::filesystem::exists(kJournal));
    }
}

TEST_F(CaseStore, AJournalThatCannotBeTrustedNeverCutsTheFile) {
    const std::string valid = journalFor(kCaseFileName);
    std::string beyond = journalFor(kCaseFileName);
    beyond[24] = static_cast<char>(0xF0);  // an old length beyond the file: the checksum fails
    const struct {
        const char* what;
        std::string journal;
        bool removed;
    } cases[] = {
        {"another file's (other inode)", journalFor(kCaseFileName, 1), true},
        {"cut short", valid.substr(0, valid.size() - 3), true},
        {"empty, as a commit leaves it before it is removed", "", true},
        {"damaged", beyond, true},
        {"not a journal", "hello, world", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(kJournal, c.journal);
        const std::string before = readFile(kCaseFileName) + std::string(kRecordLength, 'N');
        writeFile(kCaseFileName, before);
        CaseFile file = openCaseFile(FileLock::Shared);
        ASSERT_TRUE(file.readable()) << file.problem();
        file.close();
        EXPECT_EQ(readFile(kCaseFileName), before);
        EXPECT_EQ(std::filesystem::exists(kJournal), !c.removed);
    }
}

TEST_F(CaseStore, AJournalOfAnotherUserOrALinkIsLeftAloneAndAnImportRefused) {
    const std::string journal = journalFor(kCaseFileName);
    writeFile("elsewhere", journal);
    std::filesystem::create_symlink("elsewhere", kJournal);
    std::string grown = readFile(kCaseFileName) + std::string(kRecordLength, 'N');
    writeFile(kCaseFileName, grown);
    {
        CaseFile file = openCaseFile(FileLock::Exclusive);
        ASSERT_TRUE(file.readable()) << file.problem();
    }
    EXPECT_EQ(readFile(kCaseFileName), grown);
    EXPECT_TRUE(std::filesystem::is_symlink(kJournal));
    RecordSpool spool(kCaseFileName);
    ASSERT_TRUE(spool.add(recordFromCase(storedCase("NEW"))));
    const ImportOutcome refused = importRecords(kCaseFileName, spool, "OPENSAFE", CaseRecord{});
    EXPECT_FALSE(refused.outcome.ok);
    EXPECT_NE(refused.outcome.problem.find("TAXCASES-journal is in the way"), std::string::npos)
        << refused.outcome.problem;
    EXPECT_EQ(readFile(kCaseFileName), grown);
    std::filesystem::remove(kJournal);

    if (::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    writeFile(kJournal, journal);
    ASSERT_EQ(::chown(kJournal.c_str(), 65534, 65534), 0);
    {
        CaseFile file = openCaseFile(FileLock::Shared);
        ASSERT_TRUE(file.readable()) << file.problem();
    }
    EXPECT_EQ(readFile(kCaseFileName), grown);
    EXPECT_TRUE(std::filesystem::exists(kJournal));
}

TEST_F(CaseStore, TheJournalLiesBesideTheFileAtTheEndOfItsLinksWhateverNameWasTyped) {
    // The user's own link B/TAXCASES -> ../A/TAXCASES: a journal beside the link is no journal
    // of the file's; the one beside A/TAXCASES is, through either name.
    std::filesystem::create_directory("A");
    std::filesystem::create_directory("B");
    std::filesystem::rename(kCaseFileName, "A/TAXCASES");
    std::filesystem::create_symlink("../A/TAXCASES", "B/TAXCASES");
    std::filesystem::create_symlink("../B/TAXCASES", "B/twice");
    const std::string cases = readFile("A/TAXCASES");
    writeFile("A/TAXCASES-journal", journalFor("A/TAXCASES"));
    writeFile("A/TAXCASES", cases + std::string(3 * kRecordLength, 'N'));
    writeFile("B/TAXCASES-journal", readFile("A/TAXCASES-journal"));
    {
        CaseFile file = openCaseFile(FileLock::Shared, "B/twice");
        ASSERT_TRUE(file.readable()) << file.problem();
        EXPECT_EQ(file.countRecords(), 3);
    }
    EXPECT_EQ(readFile("A/TAXCASES"), cases);
    EXPECT_FALSE(std::filesystem::exists("A/TAXCASES-journal"));
    EXPECT_TRUE(std::filesystem::exists("B/TAXCASES-journal"));  // not this file's: untouched

    // An import through the link writes its journal beside A/TAXCASES: while one is there, the
    // next import stops at it, through either name.
    std::filesystem::remove("B/TAXCASES-journal");
    ASSERT_EQ(::mkdir("A/TAXCASES-journal", 0700), 0);
    RecordSpool spool("B/TAXCASES");
    ASSERT_TRUE(spool.add(recordFromCase(storedCase("NEW"))));
    for (const char* name : {"A/TAXCASES", "B/TAXCASES"}) {
        SCOPED_TRACE(name);
        const ImportOutcome refused = importRecords(name, spool, "OPENSAFE", CaseRecord{});
        EXPECT_NE(refused.outcome.problem.find("A/TAXCASES-journal is in the way"),
                  std::string::npos)
            << refused.outcome.problem;
    }
    EXPECT_EQ(readFile("A/TAXCASES"), cases);
    std::filesystem::remove("A/TAXCASES-journal");
    const ImportOutcome done = importRecords("B/TAXCASES", spool, "OPENSAFE", CaseRecord{});
    ASSERT_TRUE(done.outcome.ok) << done.outcome.problem;
    EXPECT_FALSE(std::filesystem::exists("A/TAXCASES-journal"));
    EXPECT_FALSE(std::filesystem::exists("B/TAXCASES-journal"));
}

TEST_F(CaseStore, AFileOrAJournalOfMoreThanOneNameIsNotJournalled) {
    // A second name of the file would have a journal of its own, which a run through the first
    // never sees: an import is refused, and a journal beside either is not trusted.
    ASSERT_EQ(::link(kCaseFileName, "second"), 0);
    const std::string before = readFile(kCaseFileName);
    RecordSpool spool(kCaseFileName);
    ASSERT_TRUE(spool.add(recordFromCase(storedCase("NEW"))));
    const ImportOutcome refused = importRecords(kCaseFileName, spool, "OPENSAFE", CaseRecord{});
    EXPECT_EQ(refused.outcome.problem, "TAXCASES has 2 names; an import needs one");
    EXPECT_EQ(readFile(kCaseFileName), before);
    EXPECT_FALSE(std::filesystem::exists(kJournal));

    const std::string journal = journalFor(kCaseFileName);
    const std::string grown = before + std::string(kRecordLength, 'N');
    writeFile(kCaseFileName, grown);
    writeFile(kJournal, journal);
    openCaseFile(FileLock::Exclusive).close();
    EXPECT_EQ(readFile(kCaseFileName), grown);
    EXPECT_TRUE(std::filesystem::exists(kJournal));

    std::filesystem::remove("second");
    ASSERT_EQ(::link(kJournal.c_str(), "journal-too"), 0);
    openCaseFile(FileLock::Exclusive).close();
    EXPECT_EQ(readFile(kCaseFileName), grown);
    EXPECT_TRUE(std::filesystem::exists(kJournal));
    std::filesystem::remove("journal-too");
    openCaseFile(FileLock::Exclusive).close();
    EXPECT_EQ(readFile(kCaseFileName), before);
    EXPECT_FALSE(std::filesystem::exists(kJournal));
}

TEST_F(CaseStore, AnImportIsAllOrNothing) {
    RecordSpool spool(kCaseFileName);
    for (int i = 1; i <= 20000; ++i)  // more than two blocks of the spool
        ASSERT_TRUE(spool.add(recordFromCase(storedCase("NEW " + std::to_string(i)))));
    ASSERT_TRUE(spool.flush());
    const std::string before = readFile(kCaseFileName);
    {
        // The disk refuses it part-way: nothing stays, and no journal either.
        FileSizeLimit limit(before.size() + 100 * kRecordLength);
        const ImportOutcome failed = importRecords(kCaseFileName, spool, "OPENSAFE", CaseRecord{});
        EXPECT_FALSE(failed.outcome.ok);
    }
    EXPECT_EQ(readFile(kCaseFileName), before);
    EXPECT_FALSE(std::filesystem::exists(kJournal));
    EXPECT_TRUE(importRecords(kCaseFileName, spool, "WRONG", CaseRecord{}).wrongPassword);
    EXPECT_EQ(readFile(kCaseFileName), before);

    const ImportOutcome done = importRecords(kCaseFileName, spool, "OPENSAFE", CaseRecord{});
    ASSERT_TRUE(done.outcome.ok) << done.outcome.problem;
    EXPECT_EQ(done.firstCase, 3);
    EXPECT_FALSE(done.setUp);
    EXPECT_EQ(readFile(kCaseFileName).size(), (3u + 20000u) * kRecordLength);
    EXPECT_EQ(storedRecord(4).substr(0, 5), "NEW 1");  // over the torn tail
    EXPECT_EQ(storedRecord(20003).substr(0, 9), "NEW 20000");
    EXPECT_FALSE(std::filesystem::exists(kJournal));
}

TEST_F(CaseStore, AnImportPastTheRecordLimitOrOntoAShortFileWritesNothing) {
    RecordSpool spool(kCaseFileName);
    ASSERT_TRUE(spool.add(recordFromCase(storedCase("A"))));
    ASSERT_TRUE(spool.add(recordFromCase(storedCase("B"))));
    const std::string first = readFile(kCaseFileName).substr(0, kRecordLength);
    writeFile(kCaseFileName, first);
    std::filesystem::resize_file(kCaseFileName, std::uintmax_t{kRecordLength} * (kRecordLimit - 1));
    const ImportOutcome full = importRecords(kCaseFileName, spool, "OPENSAFE", CaseRecord{});
    EXPECT_FALSE(full.outcome.ok);
    EXPECT_EQ(full.outcome.problem,
              "TAXCASES cannot take 2 more records: it holds 2,147,483,645 of at most "
              "2,147,483,646");
    EXPECT_EQ(std::filesystem::file_size(kCaseFileName),
              std::uintmax_t{kRecordLength} * (kRecordLimit - 1));

    writeFile(kCaseFileName, "hello");
    const ImportOutcome tooShort = importRecords(kCaseFileName, spool, "OPENSAFE", CaseRecord{});
    EXPECT_EQ(tooShort.outcome.problem,
              "TAXCASES is not a case file (only 5 bytes); it is left as it is");
    EXPECT_EQ(readFile(kCaseFileName), "hello");
}

TEST_F(CaseStore, TheFileMayLieAtAnyPathAndItsMessagesNameIt) {
    std::filesystem::create_directory("other");
    const std::string path = "other/cases";
    const CaseRecord password = passwordRecord(TaxCase{}, "OPENSAFE");
    EXPECT_EQ(setUpPassword(path, password).result, SetUpResult::Done);
    EXPECT_EQ(setUpPassword(path, password).result, SetUpResult::SetUpMeanwhile);
    const SaveOutcome saved = appendRecord(path, recordFromCase(storedCase("JOHN DOE")));
    ASSERT_TRUE(saved.outcome.ok) << saved.outcome.problem;
    EXPECT_EQ(saved.appendedAs, 1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(openCaseFile(FileLock::Shared, path).countRecords(), 2);
    const CaseFile missing = openCaseFile(FileLock::Shared, "other/none", IfMissing::Report);
    EXPECT_TRUE(missing.missing());
    EXPECT_EQ(missing.problem(), "cannot open other/none: No such file or directory");
    EXPECT_FALSE(std::filesystem::exists("other/none"));
    ASSERT_EQ(::mkfifo("other/pipe", 0600), 0);
    EXPECT_EQ(openCaseFile(FileLock::Shared, "other/pipe").problem(),
              "other/pipe is a pipe (FIFO), not a data file");
}

}  // namespace
}  // namespace quorvale::testing
