#include "screens/store/case_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <random>

#include "cli/options.h"
#include "console/script_console.h"
#include "domain/case_file.h"
#include "screens/flow/case_ops.h"
#include "screens/flow/session.h"
#include "screens/store/password.h"
#include "screens/store/store_fixtures.h"
#include "support/harness.h"
#include "support/screen_text.h"

using namespace std::string_literals;

namespace quorvale {
namespace {

using ScriptRun = testing::Run;
using testing::coloursAt;
using testing::dump;
using testing::numberedCases;
using testing::readFile;
using testing::runFrom;
using testing::showsAt;
using testing::storedCase;
using testing::storedRecord;
using testing::TempDir;
using testing::textAt;
using testing::writeCaseFile;

// The name prompt of a user who gave the right password.
ScriptRun atNamePrompt(const std::string& keys) {
    return runFrom(
        Target{Screen::Identification}, [](Session& s) { s.run.passwordOk = true; }, keys);
}

std::string entry(int caseNo, const std::string& name) {
    return " " + std::to_string(caseNo) + "   " + name + std::string(27 - name.size(), ' ');
}

TEST(CaseList, APasswordRecordAloneListsNothing) {
    TempDir dir;
    writeCaseFile({});
    const ScriptRun run = atNamePrompt("{F10}");
    const ScreenBuffer& sc = run.screen();
    EXPECT_EQ(run.context(), 975);
    EXPECT_TRUE(showsAt(sc, 1, 30, "  RECORDS ON FILE   ")) << dump(sc);
    EXPECT_TRUE(coloursAt(sc, 1, 30, 20, 0, 4));
    EXPECT_EQ(textAt(sc, 3, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(showsAt(sc, 24, 2,
                        "To Retrieve a Case < Enter\x1b> Record Number;           <F2>\x1a<F10> To "
                        "List Again"));
    EXPECT_TRUE(coloursAt(sc, 24, 45, 9, 0, 0));
    EXPECT_EQ(run.sounds, std::vector<std::string>{"tone 300 0.7"});

    const ScriptRun beyond = atNamePrompt("{F10}1{Enter}");
    EXPECT_EQ(beyond.end, "program ended");
    EXPECT_EQ(beyond.sounds.back(), "beep");
    const ScriptRun zero = atNamePrompt("{F10}0{Enter}");
    EXPECT_EQ(zero.context(), 710);
    EXPECT_EQ(zero.sounds.back(), "beep");
}

TEST(CaseList, FortyCasesTakeTwoScreens) {
    TempDir dir;
    writeCaseFile(numberedCases(40));
    const ScriptRun first = atNamePrompt("{F10}");
    const ScreenBuffer& sc = first.screen();
    EXPECT_TRUE(showsAt(sc, 3, 1, entry(1, "CASE 1"))) << dump(sc);
    EXPECT_TRUE(showsAt(sc, 3, 43, entry(2, "CASE 2")));
    EXPECT_TRUE(showsAt(sc, 7, 1, " 9   CASE 9" + std::string(21 + 10, ' ') + " 10   CASE 10"));
    EXPECT_TRUE(showsAt(sc, 21, 43, " 38   CASE 38"));
    EXPECT_EQ(textAt(sc, 22, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(showsAt(sc, 25, 33, "Press A  <Key>"));
    EXPECT_TRUE(showsAt(sc, 1, 30, "  RECORDS ON FILE   "));

    const ScriptRun second = atNamePrompt("{F10} ");
    EXPECT_TRUE(showsAt(second.screen(), 3, 1, " 39   CASE 39")) << dump(second.screen());
    EXPECT_TRUE(showsAt(second.screen(), 3, 43, " 40   CASE 40"));
    EXPECT_EQ(textAt(second.screen(), 4, 1, 80), std::string(80, ' '));
    EXPECT_TRUE(showsAt(second.screen(), 24, 2, "To Retrieve a Case"));
}

// Runs `change` whenever the script takes a snapshot: a {Snap} between two keys stands for
// another run that changes the file while this one waits.
class ChangeAtSnapshot : private std::streambuf, public std::ostream {
public:
    explicit ChangeAtSnapshot(std::function<void()> change)
        : std::ostream(static_cast<std::streambuf*>(this)), change_(std::move(change)) {}

private:
    int overflow(int c) override { return c; }
    int sync() override {
        change_();
        return 0;
    }
    std::function<void()> change_;
};

ScriptRun listWhileChanged(const std::string& keys, ChangeAtSnapshot& hook) {
    return runFrom(
        Target{Screen::Identification},
        [&hook](Session& s) {
            s.run.passwordOk = true;
            dynamic_cast<ScriptConsole&>(s.con).setSnapshotStream(&hook);
        },
        keys);
}

TEST(CaseList, EachScreenSeesTheFileAsItIsWhenTheKeyComes) {
    struct Change {
        const char* what;
        int casesAfter;    // the cases the file holds once the first screen is shown
        const char* keys;  // after the first screen
        const char* row3;  // the second screen's first row, "" when the list has ended
    };
    const Change changes[] = {
        {"grown", 50, " ", " 39   CASE 39"},
        {"shrunk", 20, " ", ""},
        {"shrunk to the screen", 38, " ", ""},
        {"emptied", 0, " ", ""},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeCaseFile(numberedCases(40));
        ChangeAtSnapshot hook([&] { writeCaseFile(numberedCases(c.casesAfter)); });
        const ScriptRun run = listWhileChanged(std::string("{F10}{Snap}") + c.keys, hook);
        const ScreenBuffer& sc = run.screen();
        EXPECT_TRUE(showsAt(sc, 24, 2, "To Retrieve a Case")) << dump(sc);
        if (*c.row3) {
            EXPECT_TRUE(showsAt(sc, 3, 1, c.row3)) << dump(sc);
            EXPECT_TRUE(showsAt(sc, 8, 43, " 50   CASE 50")) << dump(sc);
            EXPECT_EQ(textAt(sc, 9, 1, 80), std::string(80, ' '));
        } else {
            EXPECT_EQ(textAt(sc, 3, 1, 80), std::string(80, ' ')) << dump(sc);
        }
        // The count is the file's at the end of the list: one past it ends the program.
        EXPECT_EQ(run.session->run.recordCount, c.casesAfter + 1);
    }
}

TEST(CaseList, ACaseAddedWhileTheListWaitsCanBeCalledUp) {
    TempDir dir;
    writeCaseFile(numberedCases(40));
    ChangeAtSnapshot hook([] { writeCaseFile(numberedCases(45)); });
    const ScriptRun run = listWhileChanged("{F10}{Snap} 45{Enter}", hook);
    EXPECT_NE(run.end, "program ended");
    EXPECT_EQ(run.session->tc.taxpayerName, "CASE 45") << dump(run.screen());
    ChangeAtSnapshot shrink([] { writeCaseFile(numberedCases(30)); });
    const ScriptRun gone = listWhileChanged("{F10}{Snap} 35{Enter}", shrink);
    EXPECT_EQ(gone.end, "program ended");
    EXPECT_EQ(gone.sounds.back(), "beep");
}

TEST(CaseList, NamesAreListedExactlyAsStored) {
    TempDir dir;
    TaxCase odd = storedCase("x");
    std::string bytes = testing::bytesOf(passwordRecord(TaxCase{}, "OPENSAFE"));
    bytes += testing::bytesOf(recordFromCase(storedCase("JOHN DOE")));
    CaseRecord raw = recordFromCase(odd);
    setNameField(raw, std::string("  LEAD\x01\xb2") + std::string(19, 'Z'));
    bytes += testing::bytesOf(raw);
    testing::writeFile(kCaseFileName, bytes);
    const ScriptRun run = atNamePrompt("{F10}");
    const ScreenBuffer& sc = run.screen();
    EXPECT_TRUE(showsAt(sc, 3, 1, entry(1, "JOHN DOE")));
    EXPECT_TRUE(coloursAt(sc, 3, 13, 20, 14, 9));  // the stored blanks are written, not painted
    EXPECT_TRUE(showsAt(sc, 3, 43, std::string(" 2     LEAD\x01\xb2") + std::string(19, 'Z')));
}

TEST(CaseList, ARandomFileIsListedAndCalledUpWithoutACrash) {
    TempDir dir;
    std::mt19937 random(7);
    std::string noise(20 * 128 + 13, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    testing::writeFile(kCaseFileName, noise);
    // The status the noise left is none of 1 to 4: it is asked for, then its questions.
    const ScriptRun listed = atNamePrompt("{F10}19{Enter}{F1}2NN ");
    EXPECT_EQ(listed.context(), code(ScreenContext::Page1));
    const ScriptRun direct = atNamePrompt("19{Enter}{F1}2NN ");
    EXPECT_EQ(direct.context(), code(ScreenContext::Page1));
    EXPECT_EQ(direct.session->overwriteRecord, 20);
}

TEST(Retrieval, FromTheListACaseShowsItsNumberAndOpensOnItsPages) {
    TempDir dir;
    writeCaseFile(numberedCases(6));
    const ScriptRun run = atNamePrompt("{F10}5{Enter}");
    const ScreenBuffer& sc = run.screen();
    EXPECT_TRUE(showsAt(sc, 5, 10, "<F1> Proceed # 5 CASE 5 OR <F2> To Start Over")) << dump(sc);
    EXPECT_EQ(textAt(sc, 14, 1, 80), std::string(80, ' '));  // not a new file
    const Session& s = *run.session;
    EXPECT_EQ(s.tc.wages, 5000);
    EXPECT_EQ(s.tc.caseHeading, "CASE 5 123-45-6789 ");
    EXPECT_EQ(s.tc.filingStatusLabel, "Single Filer         ");
    EXPECT_EQ(s.tc.stampTime, " 1:05 PM   ");
    EXPECT_TRUE(s.tc.recordLoaded);
    EXPECT_TRUE(s.tc.lineEntered[19]);
    EXPECT_FALSE(s.tc.lineEntered[20]);
    EXPECT_TRUE(s.run.retrievedCase);
    EXPECT_TRUE(s.run.caseFileInUse);
    EXPECT_EQ(s.run.caseNumber, 5);
    EXPECT_EQ(s.tc.shownCaseNo, 5);
    EXPECT_EQ(s.overwriteRecord, 6);
    EXPECT_EQ(atNamePrompt("{F10}5{Enter}{F1}NN ").context(), code(ScreenContext::Page1));
}

TEST(Retrieval, ByNumberAtTheNamePromptItShowsLikeACaseFromTheList) {
    TempDir dir;
    writeCaseFile(numberedCases(6));
    const ScriptRun run = atNamePrompt("5{Enter}");
    const ScreenBuffer& sc = run.screen();
    EXPECT_TRUE(showsAt(sc, 5, 10, "<F1> Proceed # 5 CASE 5 OR <F2> To Start Over")) << dump(sc);
    EXPECT_TRUE(showsAt(sc, 2, 20, "Get Taxpayer's Name"));  // drawn over the identification
    EXPECT_EQ(textAt(sc, 14, 2, 78), std::string(78, ' '));
    EXPECT_EQ(run.session->tc.shownCaseNo, 5);
    EXPECT_EQ(run.session->run.caseNumber, 5);
    EXPECT_EQ(run.session->overwriteRecord, 6);

    const ScriptRun beyond = atNamePrompt("7{Enter}");
    EXPECT_EQ(beyond.context(), 38000);  // the program starts afresh
    EXPECT_FALSE(beyond.session->run.passwordOk);
}

TEST(Retrieval, ACaseNumberStillWorksAfterANewCaseOrAStartOver) {
    TempDir dir;
    writeCaseFile(numberedCases(6));
    const ScriptRun afterStartOver = atNamePrompt("5{Enter}{F2}3{Enter}");
    EXPECT_TRUE(showsAt(afterStartOver.screen(), 5, 10, "<F1> Proceed # 3 CASE 3 OR"))
        << dump(afterStartOver.screen());
    const ScriptRun afterNewCase = atNamePrompt("{F7}{Enter}4{Enter}");
    EXPECT_TRUE(showsAt(afterNewCase.screen(), 5, 10, "<F1> Proceed # 4 CASE 4 OR"))
        << dump(afterNewCase.screen());
}

TEST(Retrieval, TheRecordNumberPromptTakesDigitsAndSomeFunctionKeys) {
    TempDir dir;
    writeCaseFile(numberedCases(6));
    const ScriptRun refused = atNamePrompt("{F10}{F3}{F4}{F10}A");
    EXPECT_EQ(refused.context(), 975);
    EXPECT_EQ(refused.sounds,
              (std::vector<std::string>{"tone 300 0.7", "beep", "beep", "beep", "beep"}));

    const ScriptRun away = atNamePrompt("{F10}3{F1}");
    EXPECT_EQ(away.context(), 710);  // F1 there starts the case afresh
    EXPECT_FALSE(away.session->tc.recordLoaded);
    EXPECT_FALSE(away.session->run.retrievedCase);
    EXPECT_EQ(away.session->run.caseNumber, 0);

    const ScriptRun empty = atNamePrompt("{F10}{F2}");
    EXPECT_EQ(empty.context(), 710);
    EXPECT_EQ(empty.sounds.back(), "beep");

    const ScriptRun again = atNamePrompt("{F10}3{F6}");
    EXPECT_EQ(again.context(), 975);  // nothing for F6 to do here: the prompt is asked again
    EXPECT_TRUE(showsAt(again.screen(), 24, 2, "To Retrieve a Case"));
    EXPECT_FALSE(again.session->tc.recordLoaded);
}

// saveCase on a prepared session, as F6 on page 4 reaches it.
struct SaveRun {
    ScriptConsole console{{}};
    Session s{console};
    std::vector<std::string> sounds;
    SaveRun() {
        console.setFixedClock(parseClock("1991-03-15T13:05:00"));
        console.setSoundLog([this](const std::string& line) { sounds.push_back(line); });
        s.run.screenContext = ScreenContext::Page4;
        s.tc = storedCase("JANE ROE", 1, 41000);
        s.tc.stampTime = "old";
    }
    void loadCaseNo(int n) {
        loadStoredCase(s, n + 1);
        markLoaded(s);
        s.run.retrievedCase = true;
        s.run.caseNumber = n;
    }
    const ScreenBuffer& sc() const { return console.screen(); }
};

TEST(Saving, ANewCaseIsAppendedAndReportedByItsNumber) {
    TempDir dir;
    writeCaseFile(numberedCases(11));  // 12 records
    SaveRun run;
    saveCase(run.s);
    EXPECT_EQ(run.sounds, (std::vector<std::string>{"tone 450 0.7", "tone 900 8"}));
    EXPECT_EQ(readFile(kCaseFileName).size(), 13u * 128);
    EXPECT_EQ(storedRecord(13).substr(0, 8), "JANE ROE");
    EXPECT_EQ(storedRecord(13).substr(117, 11), " 1:05 PM   ");
    EXPECT_TRUE(showsAt(run.sc(), 21, 46, "  SAVED        Rec. # 12 ")) << dump(run.sc());
    EXPECT_TRUE(coloursAt(run.sc(), 21, 46, 9, 7, 12));
    EXPECT_EQ(run.s.run.caseNumber, 12);
    EXPECT_TRUE(run.s.run.caseSaved);
    EXPECT_EQ(run.s.run.screenContext, ScreenContext::AfterSave);
    EXPECT_EQ(run.s.tc.stampTime, " 1:05 PM");
}

TEST(Saving, ACalledUpCaseIsOverwrittenOnceThenAppended) {
    TempDir dir;
    writeCaseFile(numberedCases(12));
    const std::string before = readFile(kCaseFileName);
    SaveRun run;
    run.loadCaseNo(5);
    run.s.tc.wages = 52000;
    saveCase(run.s);
    const std::string after = readFile(kCaseFileName);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 5 * 128), before.substr(0, 5 * 128));
    EXPECT_EQ(after.substr(6 * 128), before.substr(6 * 128));
    EXPECT_EQ(storedRecord(6).substr(31, 4), "\x00\x20\x4b\x47"s);
    EXPECT_TRUE(showsAt(run.sc(), 21, 45, "Re-SAVED  ")) << dump(run.sc());
    EXPECT_TRUE(showsAt(run.sc(), 21, 55, "With Changes as Rec# 5 "));
    EXPECT_EQ(run.s.overwriteRecord, 0);

    saveCase(run.s);
    EXPECT_EQ(readFile(kCaseFileName).size(), 14u * 128);
    EXPECT_EQ(storedRecord(14).substr(0, 6), "CASE 5");
    EXPECT_TRUE(showsAt(run.sc(), 21, 55, "With Changes as Rec# 13 "));
    EXPECT_EQ(run.s.run.caseNumber, 13);
}

TEST(Saving, ANewCaseAfterACalledUpOneDoesNotTouchIt) {
    TempDir dir;
    writeCaseFile(numberedCases(6));
    SaveRun run;
    run.loadCaseNo(5);
    clearCase(run.s);
    run.s.run.retrievedCase = false;
    run.s.tc.taxpayerName = "SOMEONE ELSE";
    const std::string caseFive = storedRecord(6);
    saveCase(run.s);
    EXPECT_EQ(storedRecord(6), caseFive);
    EXPECT_EQ(storedRecord(8).substr(0, 12), "SOMEONE ELSE");
}

TEST(Saving, WithoutAPasswordRecordTheCaseStillBecomesCaseOne) {
    for (bool missing : {true, false}) {
        TempDir dir;
        if (!missing) testing::writeFile(kCaseFileName, "");
        SaveRun run;
        run.s.settings.defaultPassword = "TAXSTORE";
        saveCase(run.s);
        const std::string file = readFile(kCaseFileName);
        ASSERT_EQ(file.size(), 256u);
        const std::string word = encodePassword("TAXSTORE");
        EXPECT_EQ(file.substr(0, 27), word + std::string(27 - word.size(), ' '));
        EXPECT_EQ(file.substr(27, 4), std::string(4, '\0'));  // not the case's fields
        EXPECT_EQ(file.substr(106, 22), "03-15-91    1:05 PM   ");
        EXPECT_EQ(file.substr(128, 8), "JANE ROE");
        EXPECT_TRUE(showsAt(run.sc(), 21, 46, "  SAVED        Rec. # 1 "));
        EXPECT_EQ(run.s.run.caseNumber, 1);
    }
}

TEST(Saving, AFailedSaveKeepsTheCaseAndSaysWhy) {
    TempDir dir;
    std::filesystem::create_directory(kCaseFileName);
    SaveRun run;
    saveCase(run.s);
    EXPECT_TRUE(showsAt(run.sc(), 21, 3, "NOT SAVED: TAXCASES is a folder, not a data file."))
        << dump(run.sc());
    EXPECT_TRUE(showsAt(run.sc(), 22, 3, "The case is still here"));
    EXPECT_FALSE(run.s.run.caseSaved);
    EXPECT_EQ(run.s.tc.stampTime, "old");
    EXPECT_EQ(run.s.tc.taxpayerName, "JANE ROE");
    EXPECT_EQ(run.s.tc.wages, 41000);
}

TEST(Saving, AFullDiskLeavesNoTornRecordAndTheSaveCanBeTriedAgain) {
    TempDir dir;
    writeCaseFile(numberedCases(11));
    const std::string before = readFile(kCaseFileName);
    SaveRun run;
    {
        testing::FileSizeLimit limit(12 * 128 + 64);
        saveCase(run.s);
    }
    EXPECT_EQ(readFile(kCaseFileName), before);
    EXPECT_TRUE(showsAt(run.sc(), 21, 3,
                        "NOT SAVED: TAXCASES cannot be written (the file size limit is reached)."))
        << dump(run.sc());
    EXPECT_EQ(run.s.run.caseNumber, 0);
    saveCase(run.s);
    EXPECT_EQ(storedRecord(13).substr(0, 8), "JANE ROE");
    EXPECT_TRUE(showsAt(run.sc(), 21, 46, "  SAVED        Rec. # 12 "));
}

TEST(Saving, AFailedOverwriteKeepsTheCaseTiedToItsRecord) {
    TempDir dir;
    writeCaseFile(numberedCases(8));
    const std::string before = readFile(kCaseFileName);
    SaveRun run;
    run.loadCaseNo(5);
    run.s.tc.wages = 1;
    {
        testing::FileSizeLimit limit(5 * 128 + 60);
        saveCase(run.s);
    }
    EXPECT_EQ(readFile(kCaseFileName), before);
    EXPECT_EQ(run.s.overwriteRecord, 6);
    saveCase(run.s);
    EXPECT_EQ(readFile(kCaseFileName).size(), before.size());
    EXPECT_EQ(storedRecord(6).substr(31, 4), "\x00\x00\x80\x3f"s);
}

TEST(Saving, AFileThatMayNotBeChangedIsToldOnTheScreen) {
    TempDir dir;
    writeCaseFile(numberedCases(2));
    testing::Immutable locked(kCaseFileName);
    if (!locked.ok()) GTEST_SKIP() << "chattr +i is not available here";
    SaveRun run;
    saveCase(run.s);
    EXPECT_TRUE(
        showsAt(run.sc(), 21, 3, "NOT SAVED: TAXCASES cannot be changed (permission denied)."))
        << dump(run.sc());
}

}  // namespace
}  // namespace quorvale
