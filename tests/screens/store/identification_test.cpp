#include "screens/store/identification.h"

#include <gtest/gtest.h>

#include <cmath>

#include "console/script_console.h"
#include "domain/case_file.h"
#include "screens/flow/session.h"
#include "screens/store/store_fixtures.h"
#include "support/harness.h"
#include "support/screen_text.h"

namespace quorvale {
namespace {

using ScriptRun = testing::Run;
using testing::coloursAt;
using testing::dump;
using testing::readFile;
using testing::runFrom;
using testing::runScript;
using testing::showsAt;
using testing::TempDir;

// The first run in an empty folder: set-up, restart, check, then a new case.
constexpr char kToNamePrompt[] = "{Enter}{Enter}{Enter} {Enter}{Enter}";

struct Step {
    std::string keys;  // after kToNamePrompt
    int context;
    int row, column;
    const char* text;
};

TEST(Identification, ANewCaseFromTheFirstRunToTheFilingStatus) {
    const Step steps[] = {
        {"", 710, 2, 20, "Get Taxpayer's Name and Social Security No."},
        {"", 710, 7, 13, "Input Taxpayer's NAME"},
        {"john doe", 710, 5, 13, "JOHN DOE"},
        {"john doe{Enter}", 900, 5, 42, "SS No."},
        {"john doe{Enter}123456789", 900, 5, 50, "123-45-6789"},
        {"john doe{Enter}123456789{Enter}", 900, 5, 10,
         "<F1> Proceed # 0 JOHN DOE OR <F2> To Start Over"},
        {"john doe{Enter}123456789{Enter}", 900, 14, 3,
         "Beginning a NEW file.  When finished, remember to SAVE using <F6> if needed"},
        {"john doe{Enter}123456789{Enter}", 900, 15, 3, "for future reference or update."},
        {"john doe{Enter}123456789{Enter}{F1}", 0, 1, 29, "INDICATE  Marital Status"},
        {"john doe{Enter}123456789{Enter}{F1}", 0, 4, 5, "Tax Payer     JOHN DOE"},
        {"john doe{Enter}123456789{Enter}{F1}", 0, 5, 5, "SOC. SEC. NO. 123-45-6789"},
        {"john doe{Enter}123456789{Enter}{F1}", 0, 18, 28, "< Enter\x1b>   1  2  3 or 4"},
    };
    for (const auto& step : steps) {
        TempDir dir;
        const ScriptRun run = runScript(kToNamePrompt + step.keys);
        EXPECT_EQ(run.end, "keys exhausted") << step.keys;
        EXPECT_EQ(run.context(), step.context) << step.keys;
        EXPECT_TRUE(showsAt(run.screen(), step.row, step.column, step.text)) << step.keys << "\n"
                                                                             << dump(run.screen());
    }

    TempDir dir;
    const ScriptRun run =
        runScript(kToNamePrompt + std::string("john doe{Enter}123456789{Enter}{F1}2"));
    EXPECT_EQ(run.context(), code(ScreenContext::AgeBlindness));
    const TaxCase& tc = run.session->tc;
    EXPECT_EQ(tc.taxpayerName, "JOHN DOE");
    EXPECT_EQ(tc.socialSecurityNo, "123-45-6789");
    EXPECT_EQ(tc.caseHeading, "JOHN DOE 123-45-6789 ");
    EXPECT_EQ(tc.filingStatus, 2);
    EXPECT_EQ(tc.filingStatusLabel, "<    Single Filer    >");
    EXPECT_EQ(tc.shownCaseNo, 0);
    EXPECT_EQ(run.sounds, (std::vector<std::string>{"tone 750 0.7", "tone 500 0.7"}));
    EXPECT_EQ(readFile(kCaseFileName).size(), 128u);  // a new case is not stored by itself
}

Target identification() { return Target{Screen::Identification}; }

TEST(Identification, EmptyAnswersAreAskedAgain) {
    TempDir dir;
    const ScriptRun name = runFrom(identification(), nullptr, "{Enter}{Enter}");
    EXPECT_EQ(name.context(), 710);
    EXPECT_EQ(name.screen().cursorRow(), 5);
    EXPECT_EQ(name.screen().cursorColumn(), 13);
    const ScriptRun number = runFrom(identification(), nullptr, "ANN{Enter}{Enter}{F1}");
    EXPECT_EQ(number.context(), 900);
    EXPECT_EQ(number.sounds, std::vector<std::string>{"beep"});  // no function key gets through
}

TEST(Identification, ALeadingNumberIsACaseNumberOnlyWithThePassword) {
    TempDir dir;
    testing::writeCaseFile(testing::numberedCases(4));
    const ScriptRun closed = runFrom(identification(), nullptr, "3RD AVENUE CLUB{Enter}");
    EXPECT_EQ(closed.context(), 900);
    EXPECT_EQ(closed.session->tc.taxpayerName, "3RD AVENUE CLUB");
    const ScriptRun open = runFrom(
        identification(), [](Session& s) { s.run.passwordOk = true; }, "3RD AVENUE CLUB{Enter}");
    EXPECT_EQ(open.session->tc.taxpayerName, "CASE 3");
    EXPECT_TRUE(showsAt(open.screen(), 5, 10, "<F1> Proceed # 3 CASE 3 OR <F2> To Start Over"));
}

TEST(ConfirmCase, StartingOverClearsTheCaseAndLeavesTheFile) {
    TempDir dir;
    testing::writeCaseFile(testing::numberedCases(6));
    const std::string before = readFile(kCaseFileName);
    const ScriptRun run = runFrom(
        identification(), [](Session& s) { s.run.passwordOk = true; }, "5{Enter}{F2}");
    EXPECT_EQ(run.context(), 710);
    const Session& s = *run.session;
    EXPECT_EQ(s.tc.taxpayerName, "");
    EXPECT_EQ(s.tc.wages, 0);
    EXPECT_FALSE(s.tc.recordLoaded);
    EXPECT_FALSE(s.run.retrievedCase);
    EXPECT_FALSE(s.run.caseFileInUse);
    EXPECT_EQ(s.run.caseNumber, 0);
    EXPECT_EQ(s.overwriteRecord, 0);
    EXPECT_TRUE(s.run.passwordOk);
    EXPECT_TRUE(showsAt(run.screen(), 5, 13, std::string(27, ' ')));
    EXPECT_EQ(run.sounds, std::vector<std::string>{"tone 700 0.7"});
    EXPECT_EQ(readFile(kCaseFileName), before);
}

TEST(FilingStatus, ShownAgainItNamesTheLastChoiceAndAsksForACorrection) {
    TempDir dir;
    const ScriptRun run = runFrom(
        Target{Screen::FilingStatus},
        [](Session& s) {
            s.tc.taxpayerName = "JOHN DOE";
            s.tc.filingStatus = 4;
        },
        "{Enter}{F1}x");
    const ScreenBuffer& sc = run.screen();
    EXPECT_TRUE(showsAt(sc, 20, 5, "Last Input for JOHN DOE <-Head of Household>")) << dump(sc);
    EXPECT_TRUE(showsAt(sc, 23, 18, "Input correct marital status then continue."));
    EXPECT_TRUE(coloursAt(sc, 23, 18, 5, 31, 9));  // blinking
    EXPECT_EQ(run.sounds, (std::vector<std::string>{"beep", "beep", "beep"}));
    EXPECT_EQ(run.context(), 0);

    const ScriptRun chosen = runFrom(
        Target{Screen::FilingStatus}, [](Session& s) { s.tc.filingStatus = 4; }, "1");
    EXPECT_EQ(chosen.session->tc.filingStatus, 1);
    EXPECT_EQ(chosen.session->tc.filingStatusLabel, "<Married-Joint Return>");
}

// A case from the file keeps its stored status but not its age and blindness increase: the
// questions of its status come first, then page 1. A status outside 1 to 4 is asked for.
TEST(FilingStatus, ACaseFromTheFileKeepsItsStatusAndIsAskedItsQuestions) {
    TempDir dir;
    const auto fromFile = [](float status) {
        return [status](Session& s) {
            s.run.caseFileInUse = true;
            s.tc.filingStatus = status;
        };
    };
    const ScriptRun asked = runFrom(Target{Screen::FilingStatus}, fromFile(2), "");
    EXPECT_EQ(asked.context(), code(ScreenContext::AgeBlindness));
    const ScriptRun answered = runFrom(Target{Screen::FilingStatus}, fromFile(2), "YN ");
    EXPECT_EQ(answered.context(), code(ScreenContext::Page1));
    EXPECT_EQ(answered.session->tc.filingStatus, 2);
    EXPECT_EQ(answered.session->tc.ageBlindIncrease, 800);
    const ScriptRun damaged = runFrom(Target{Screen::FilingStatus}, fromFile(7), "");
    EXPECT_EQ(damaged.context(), code(ScreenContext::FilingStatusEntry));
}

TEST(FilingStatus, TheLabelAfterLoadingComesFromTheSecondSet) {
    const std::pair<float, const char*> cases[] = {
        {1, "Married, Joint Return"},
        {2, "Single Filer         "},
        {3, "Married, Filing Separately"},
        {4, "Head of Household    "},
        {0, "kept"},
        {5, "kept"},
        {std::nanf(""), "kept"},
    };
    for (const auto& [status, label] : cases) {
        ScriptConsole console({});
        Session s(console);
        s.tc.filingStatus = status;
        s.tc.filingStatusLabel = "kept";
        statusLabelAfterLoad(s);
        EXPECT_EQ(s.tc.filingStatusLabel, label) << status;
    }
}

}  // namespace
}  // namespace quorvale
