#include "screens/store/password.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "console/script_console.h"
#include "domain/case_file.h"
#include "screens/flow/session.h"
#include "screens/store/store_fixtures.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using testing::dump;
using testing::readFile;
using ScriptRun = testing::Run;
using testing::runScript;
using testing::showsAt;
using testing::TempDir;

TEST(PasswordEncoding, IsFixedForeverBecauseFilesHoldIt) {
    EXPECT_EQ(encodePassword("OPENSAFE"), " 338399");
    EXPECT_EQ(encodePassword(""), " 1990");  // the addend alone
    EXPECT_EQ(encodePassword("A"), " 3146");
    EXPECT_EQ(encodePassword("OPENSAFEXYZ"), encodePassword("OPENSAFE"));  // eight count
    EXPECT_NE(encodePassword("AB"), encodePassword("BA"));
    EXPECT_NE(encodePassword("AB"), encodePassword("AB "));
}

TEST(PasswordEncoding, AnyEightAcceptedCharactersGiveAtMostSevenDigits) {
    for (int c = 32; c <= 127; ++c) {
        const std::string encoded = encodePassword(std::string(8, static_cast<char>(c)));
        EXPECT_TRUE(isEncodedPassword(encoded)) << c << ": " << encoded;
        EXPECT_LE(encoded.size(), 8u) << c << ": " << encoded;
    }
    EXPECT_EQ(encodePassword(std::string(8, '\x7f')), " 1882054");  // the largest
}

TEST(PasswordEncoding, OnlyABlankAndDigitsIsAnEncodedPassword) {
    EXPECT_TRUE(isEncodedPassword(" 338399"));
    EXPECT_TRUE(isEncodedPassword(" 0"));
    EXPECT_FALSE(isEncodedPassword(" "));
    EXPECT_FALSE(isEncodedPassword("338399"));
    EXPECT_FALSE(isEncodedPassword(" 3383 99"));
    EXPECT_FALSE(isEncodedPassword("OPENSAFE"));
    EXPECT_FALSE(isEncodedPassword(""));
}

TEST(PasswordCheck, AcceptsTheEncodedAndThePlainFormOfRecordOne) {
    const struct {
        std::string stored;  // the name field of record 1 as written
        std::string typed;
        bool access;
    } cases[] = {
        {encodePassword("OPENSAFE"), "OPENSAFE", true},
        {encodePassword("OPENSAFE"), "OPENSAFF", false},
        {encodePassword(""), "", true},
        {"ABC", "ABC", true},  // a plain word of fewer than eight letters
        {"ABC", "ABCD", false},
        {"ABC", "abc", false},  // the prompt folds case before the word gets here
        {encodePassword("ABC"), "ABC", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        CaseRecord record;
        setNameField(record, c.stored);
        testing::writeFile(kCaseFileName, testing::bytesOf(record));
        ScriptConsole console({});
        Session s(console);
        s.entry.fieldText = c.typed;
        s.run.enteredPassword = encodePassword(c.typed);
        EXPECT_TRUE(checkPassword(s).ok);
        EXPECT_EQ(s.run.passwordOk, c.access) << "stored '" << c.stored << "' typed " << c.typed;
        EXPECT_TRUE(s.checkingPassword);
    }
}

// One step of the first run in an empty folder: the keys from the program start, and what the
// screen shows when they are used up.
struct FirstRunStep {
    const char* keys;
    int context;
    int row, column;
    const char* text;
};

TEST(PasswordSetUp, FirstRunInAnEmptyFolderStepByStep) {
    const FirstRunStep steps[] = {
        {"{Enter}", 30000, 10, 26, " Type in  OPENSAFE   Hit < Enter\x1b>"},
        {"{Enter}{Enter}", 30000, 5, 29, "Set Up Personal 'PASSWORD'"},
        {"{Enter}{Enter}", 30000, 22, 1,
         "     the program will default to 'OPENSAFE', as printed above.   Access to"},
        {"{Enter}{Enter}{Enter}", 13000, 11, 27, "PASSWORD OPENSAFE CONFIRMED."},
        {"{Enter}{Enter}{Enter}", 13000, 25, 24, " Press Any Key To Start A Case "},
        {"{Enter}{Enter}{Enter} ", 38000, 16, 3, "First Time User PRESS <Space Bar> "},
        {"{Enter}{Enter}{Enter} {Enter}", 30000, 10, 36, "OPENSAFE"},
        {"{Enter}{Enter}{Enter} {Enter}{Enter}", 710, 25, 10,
         "PRESS <F10> to list all previous Cases.   PRESS <F2> to Start Over"},
    };
    for (const auto& step : steps) {
        TempDir dir;
        const ScriptRun run = runScript(step.keys);
        EXPECT_EQ(run.end, "keys exhausted") << step.keys;
        EXPECT_EQ(run.context(), step.context) << step.keys;
        EXPECT_TRUE(showsAt(run.screen(), step.row, step.column, step.text)) << step.keys << "\n"
                                                                             << dump(run.screen());
    }
}

TEST(PasswordSetUp, WritesTheEncodedWordAndTheStampAsRecordOne) {
    TempDir dir;
    const ScriptRun run = runScript("{Enter}{Enter}{Enter}");
    const std::string file = readFile(kCaseFileName);
    ASSERT_EQ(file.size(), 128u);
    EXPECT_EQ(file.substr(0, 27), " 338399" + std::string(20, ' '));
    EXPECT_EQ(file.substr(27, 68), std::string(68, '\0'));  // the empty case: zeros
    EXPECT_EQ(file.substr(95, 11), std::string(11, ' '));
    EXPECT_EQ(file.substr(106, 11), "03-15-91   ");
    EXPECT_EQ(file.substr(117, 11), " 1:05 PM   ");
    EXPECT_TRUE(run.session->run.caseSaved);  // as the save's writer does; the restart clears it
}

TEST(PasswordSetUp, TheDefaultWordIsASetting) {
    TempDir dir;
    testing::RunOptions options;
    options.defaultPassword = "TAXSTORE";
    const ScriptRun setUp = runScript("{Enter}{Enter}", options);
    EXPECT_TRUE(showsAt(setUp.screen(), 10, 36, "TAXSTORE"));
    EXPECT_TRUE(showsAt(setUp.screen(), 22, 34, "'TAXSTORE', as printed above."));
    std::filesystem::remove(kCaseFileName);
    runScript("{Enter}{Enter}{Enter}", options);
    EXPECT_EQ(
        readFile(kCaseFileName).substr(0, 27),
        encodePassword("TAXSTORE") + std::string(27 - encodePassword("TAXSTORE").size(), ' '));
}

TEST(PasswordSetUp, AWordTypedOverTheDefaultKeepsItsTailAndIsShownOnlyOnce) {
    TempDir dir;
    const ScriptRun asked = runScript("{Enter}xyz");
    EXPECT_TRUE(testing::coloursAt(asked.screen(), 10, 36, 3, 0, 0));  // typed black on black
    EXPECT_EQ(asked.console->snapshot(nullptr).find("XYZ"), std::string::npos);
    EXPECT_TRUE(showsAt(asked.screen(), 10, 39, "NSAFE"));

    const ScriptRun confirmed = runScript("{Enter}xyz{Enter}{Enter}");
    EXPECT_TRUE(showsAt(confirmed.screen(), 11, 27, "PASSWORD XYZNSAFE CONFIRMED."));
    const std::string file = readFile(kCaseFileName);
    EXPECT_EQ(file.substr(0, encodePassword("XYZNSAFE").size()), encodePassword("XYZNSAFE"));
    EXPECT_EQ(file.find("XYZ"), std::string::npos);
}

TEST(PasswordSetUp, EscThenEnterSetsUpTheEmptyWord) {
    TempDir dir;
    runScript("{Enter}{Enter}{Esc}{Enter}");
    EXPECT_EQ(readFile(kCaseFileName).substr(0, 6), " 1990 ");
}

TEST(PasswordSetUp, AFailedWriteIsToldAndTheUserGoesOn) {
    TempDir dir;
    ScriptRun run, on;
    {
        testing::FileSizeLimit limit(0);  // nothing can be written, as on a full disk
        run = runScript("{Enter}{Enter}{Enter}");
        on = runScript("{Enter}{Enter}{Enter} JANE{Enter}");
    }
    const ScreenBuffer& sc = run.screen();
    EXPECT_TRUE(showsAt(sc, 11, 27, "PASSWORD OPENSAFE NOT SAVED.")) << dump(sc);
    EXPECT_TRUE(showsAt(sc, 17, 3, "TAXCASES cannot be written (the file size limit is reached)."));
    EXPECT_TRUE(showsAt(sc, 25, 24, " Press Any Key To Start A Case "));
    EXPECT_EQ(readFile(kCaseFileName), "");
    EXPECT_FALSE(run.session->run.caseSaved);

    EXPECT_EQ(on.context(), 900);  // on to the number prompt without access
    EXPECT_FALSE(on.session->run.passwordOk);
    EXPECT_EQ(on.session->tc.taxpayerName, "JANE");
}

struct CheckCase {
    const char* word;  // set up in TAXCASES
    const char* keys;  // at the prompt
    bool access;
};

TEST(PasswordCheck, GrantsOrDeniesAtTheIdentificationScreen) {
    const CheckCase cases[] = {
        {"OPENSAFE", "{Enter}", true},
        {"OPENSAFE", "{Esc}opensafe{Enter}", true},
        {"OPENSAFE", "{Esc}WRONG{Enter}", false},
        {"", "{Esc}{Enter}", true},
        {"", "{Enter}", false},
        {"ABCNSAFE", "abc{Enter}", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        testing::writeCaseFile({}, c.word);
        const ScriptRun run = runScript(std::string("{Enter}") + c.keys);
        EXPECT_EQ(run.context(), 710) << c.keys;
        EXPECT_EQ(run.session->run.passwordOk, c.access) << c.word << " / " << c.keys;
        EXPECT_EQ(showsAt(run.screen(), 25, 10, "  Access to Old files Denied, if needed,"),
                  !c.access)
            << c.keys;
        EXPECT_EQ(run.session->run.recordNumber, 0);
        EXPECT_TRUE(run.session->entry.fieldText.empty());
    }
}

TEST(PasswordCheck, AWrongPasswordClosesTheListWithABeep) {
    TempDir dir;
    testing::writeCaseFile(testing::numberedCases(3));
    const ScriptRun run = runScript("{Enter}{Esc}WRONG{Enter}{F10}");
    EXPECT_EQ(run.context(), 710);
    EXPECT_TRUE(showsAt(run.screen(), 25, 10,
                        "  Access to Old files Denied, if needed,  PRESS <F2> to Start Over"))
        << dump(run.screen());
    ASSERT_FALSE(run.sounds.empty());
    EXPECT_EQ(run.sounds.back(), "beep");
    EXPECT_EQ(run.sounds.size(), 1u);
}

TEST(PasswordPrompt, FunctionKeysLeaveWithoutACheck) {
    TempDir dir;
    const ScriptRun f1 = runScript("{Enter}{F1}");
    EXPECT_EQ(f1.context(), 0);  // the filing status screen, without a name
    EXPECT_TRUE(showsAt(f1.screen(), 1, 29, "INDICATE  Marital Status"));
    const ScriptRun refused = runScript("{Enter}{F3}{F4}");
    EXPECT_EQ(refused.context(), 30000);
    EXPECT_EQ(refused.sounds, (std::vector<std::string>{"beep", "beep"}));
    EXPECT_EQ(readFile(kCaseFileName), "");  // nothing was checked or set up
}

TEST(PasswordPrompt, AFileThatCannotBeReadIsToldAndTheStoredCasesStayClosed) {
    TempDir dir;
    std::filesystem::create_directory(kCaseFileName);
    const ScriptRun told = runScript("{Enter}{Enter}");
    EXPECT_TRUE(showsAt(told.screen(), 17, 3, "TAXCASES is a folder, not a data file."))
        << dump(told.screen());
    EXPECT_TRUE(showsAt(told.screen(), 25, 24, " Press Any Key To Start A Case "));
    const ScriptRun on = runScript("{Enter}{Enter} ");
    EXPECT_EQ(on.context(), 710);
    EXPECT_FALSE(on.session->run.passwordOk);
}

TEST(PasswordPrompt, StartingOverAgainAndAgainRunsInConstantStack) {
    TempDir dir;
    std::string keys = "{Enter}";
    for (int i = 0; i < 5000; ++i) keys += "{F2}";
    const ScriptRun run = runScript(keys);
    EXPECT_EQ(run.end, "keys exhausted");
    EXPECT_EQ(run.context(), 30000);
    EXPECT_EQ(run.sounds.size(), 5000u);
}

}  // namespace
}  // namespace quorvale
