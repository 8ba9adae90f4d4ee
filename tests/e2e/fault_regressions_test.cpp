// Faults found by running whole cases, each pinned by the flow that showed it.
#include <gtest/gtest.h>

#include "e2e/binary_run.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

using Outcome = Run;

// Enter alone after a refused exemption count passed the field's leftovers (the typed count
// and the refusal text) as "the amount the page drew there", so the count was accepted
// unchecked: a joint return with no persons, or a single filer with none after 9,999,999.
TEST(FaultRegression, EnterAfterARefusedExemptionCountIsCheckedAgain) {
    const struct {
        int status;
        const char* keys;  // typed at line 19
        int refusals;
        const char* shown;
        int column;
    } cases[] = {
        {1, "1{Enter}{Enter}", 2, "At least claim self & spouse ", 49},
        {2, "0{Enter}{Enter}", 2, "At least claim self         ", 52},
        {3, "{Enter}{Enter}", 2, "At least claim self         ", 52},
        // The refused count is erased, so Enter alone then reads an empty field: too few.
        {2, "9999999{Enter}{Enter}", 2, "At least claim self         ", 52},
        {1, "1{Enter}{Enter}{Enter}", 3, "At least claim self & spouse ", 49},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.keys);
        TempDir dir;
        writeCaseFile({});
        CaseInput in;
        in.status = c.status;
        in.answers = c.status == 1 ? "NNNN" : "NN";
        in.page1 = {"30000", "", "", "", ""};
        const Outcome r = runScript(kToNamePrompt + toPage3End(in) + "{F1}" + c.keys);
        ASSERT_EQ(r.context(), 5000);
        EXPECT_FALSE(r.session->tc.lineEntered[19]);
        EXPECT_EQ(r.session->tc.exemptionPersons, 0);
        EXPECT_EQ(count(r.sounds, "beep"), c.refusals);
        EXPECT_TRUE(showsAt(r.screen(), 4, c.column, c.shown)) << dump(r.screen());
        EXPECT_FALSE(showsAt(r.screen(), 7, 3, "20. Taxable Income")) << "no tax without a count";
    }
}

// The count the page shows is still kept by Enter alone, and a refused one typed over it is
// checked again like any other.
TEST(FaultRegression, TheCountShownIsKeptButNotOnceARefusalCoversIt) {
    TempDir dir;
    writeCaseFile({});
    CaseInput joint;
    joint.status = 1;
    joint.answers = "NNNN";
    joint.page1 = {"30000", "", "", "", ""};
    joint.persons = "2";
    const std::string atEnd = kToNamePrompt + toPage4End(joint);
    const Outcome kept = runScript(atEnd + "{F3}19{Enter}{Enter}");
    EXPECT_EQ(kept.session->tc.exemptionPersons, 2);
    EXPECT_EQ(count(kept.sounds, "beep"), 0);
    EXPECT_TRUE(showsAt(kept.screen(), 4, 17, " 2 times $2,050 equals     $    4,100"));

    const Outcome refused = runScript(atEnd + "{F3}19{Enter}{Esc}1{Enter}{Enter}");
    EXPECT_EQ(count(refused.sounds, "beep"), 2);
    EXPECT_TRUE(showsAt(refused.screen(), 4, 49, "At least claim self & spouse "))
        << dump(refused.screen());
    EXPECT_EQ(refused.session->tc.exemptionPersons, 2);  // the accepted count stays
}

// F3 pressed at the line number prompt ran the new line change inside the one before, so a user
// who kept pressing it ran the stack out: the program died with a segmentation fault.
TEST(FaultRegression, F3AgainAndAgainAtTheLineNumberPromptRunsInConstantMemory) {
    TempDir dir;
    writeCaseFile({});
    const std::string toPage1 = kToNamePrompt + toPage1End(CaseInput{});
    std::string many = toPage1, few = toPage1;
    for (int i = 0; i < 100000; ++i) many += "{F3}";
    for (int i = 0; i < 100; ++i) few += "{F3}";
    // As long a script, in items and in bytes: the prompt refuses F9 with a beep.
    for (int i = 0; i < 99900; ++i) few += "{F9}";
    writeFile("many.keys", many + "1{Enter}");
    writeFile("few.keys", few + "1{Enter}");
    const Exit a = quorvale({"--keys", "many.keys", "--snapshots", "many.jsonl"});
    const Exit b = quorvale({"--keys", "few.keys", "--snapshots", "few.jsonl"});
    ASSERT_EQ(a.signal, 0);
    ASSERT_EQ(a.status, 0) << readFile("stderr.txt");
    ASSERT_EQ(b.status, 0) << readFile("stderr.txt");
    const std::vector<Snapshot> end = readSnapshots("many.jsonl");
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].context, 2000);
    EXPECT_TRUE(rowHas(end[0], 23, "If you are sure, hit <Esc> to erase No. 1 "))
        << end[0].text[22];
    EXPECT_LT(a.peakKilobytes, b.peakKilobytes + 512)
        << "peak " << a.peakKilobytes << " KB against " << b.peakKilobytes << " KB";

    // In-process the command goes on from a fresh prompt each time, with one tone a press.
    const Outcome r = runScript(toPage1 + "{F3}{F3}{F3}7{Enter}{F3}2{Enter}");
    EXPECT_EQ(count(r.sounds, "tone 600 0.7"), 4);
    EXPECT_EQ(count(r.sounds, "beep"), 1);  // line 7 is not on page 1
    EXPECT_EQ(r.session->entry.fieldRow, 5);
    EXPECT_TRUE(showsAt(r.screen(), 23, 1, "If you are sure, hit <Esc> to erase No. 2 "));
}

}  // namespace
}  // namespace quorvale::testing

namespace quorvale::testing {
namespace {

// Line 7's label, written again by a line change, covered the amount between its parentheses,
// so Enter without typing stored 0 instead of keeping the deduction.
TEST(FaultRegression, EnterOnLine7InALineChangeKeepsItsAmount) {
    TempDir dir;
    writeCaseFile({});
    CaseInput in;
    in.page1 = {"30000", "", "", "", ""};
    in.line7 = "1500";
    const Outcome r = runScript(kToNamePrompt + toPage2End(in) + "{F3}7{Enter}{Enter}");
    EXPECT_EQ(r.session->tc.retirementDeduction, 1500);
    EXPECT_EQ(r.session->tc.adjustedGrossIncome, 28500);
    EXPECT_TRUE(showsAt(r.screen(), 4, 45, "    1,500")) << dump(r.screen());
}

}  // namespace
}  // namespace quorvale::testing
