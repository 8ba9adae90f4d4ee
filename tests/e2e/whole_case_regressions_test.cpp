// Faults found by running whole cases, each test named after the fault it pins: amounts
// typed and lost, counts accepted unchecked, stale values left on the screen, a called-up case
// that lost its increase or never reached a filing status, a stack that grew with F3.
#include <gtest/gtest.h>

#include "console/number_forms.h"
#include "e2e/binary_run.h"
#include "e2e/flow_scripts.h"
#include "screens/form/page_setup.h"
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

// A text typed into a line's field before the line was left (F3) is what the field shows when
// the line change comes back to it: Enter reads it, and does not keep the amount stored.
TEST(ScreenRegression, EnterReadsTheTextTypedBeforeALineChangeNotTheStoredAmount) {
    TempDir dir;
    writeCaseFile({});
    const CaseInput in;
    const std::string toPage1 = kToNamePrompt + toAgeBlindEnd(in) + " ";
    const struct {
        const char* keys;  // from the first line of page 1
        float TaxCase::*line;
        float stored;
        int row;
        const char* shown;
    } cases[] = {
        {"500{F3}1{Enter}{Enter}", &TaxCase::wages, 500, 4, "      500"},
        {"{Enter}{Enter}-300{F3}3{Enter}{Enter}", &TaxCase::capitalGainLoss, -300, 6, "     -300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const Outcome r = runScript(toPage1 + c.keys);
        EXPECT_EQ(r.session->tc.*c.line, c.stored);
        EXPECT_TRUE(showsAt(r.screen(), c.row, 45, c.shown)) << dump(r.screen());
    }
    // Line 10's label ends at the first column of its field; written again, it leaves the text
    // typed there.
    const Outcome page3 =
        runScript(kToNamePrompt + toPage2End(in) + "{F1}Y{Enter}500{F3}10{Enter}{Enter}");
    EXPECT_EQ(page3.session->tc.taxesPaid, 500);
    EXPECT_TRUE(showsAt(page3.screen(), 5, 45, "      500")) << dump(page3.screen());
    // Line 7's label runs through its field, between parentheses.
    const Outcome page2 = runScript(kToNamePrompt + toPage1End(in) + "{F1}1500{F3}7{Enter}{Enter}");
    EXPECT_EQ(page2.session->tc.retirementDeduction, 1500);
    EXPECT_TRUE(showsAt(page2.screen(), 4, 44, "(    1,500 )")) << dump(page2.screen());
}

// The new-case reset keeps the count of the case before; a count typed on line 19 of the next
// case before F3 is what Enter reads when the line change comes back to it.
TEST(ScreenRegression, EnterReadsTheCountTypedBeforeALineChangeNotThePreviousCases) {
    TempDir dir;
    writeCaseFile({});
    CaseInput first;
    first.page1 = {"30000", "", "", "", ""};
    first.persons = "3";
    CaseInput second = first;
    second.name = "JANE ROE";
    const Outcome r = runScript(kToNamePrompt + toPage4End(first) + "{F7}{Enter}" +
                                toPage3End(second) + "{F1}5{F3}19{Enter}{Enter}");
    ASSERT_EQ(r.context(), 5000) << dump(r.screen());
    EXPECT_EQ(r.session->tc.exemptionPersons, 5);
    EXPECT_TRUE(showsAt(r.screen(), 4, 17, " 5 times $2,050 equals     $   10,250"))
        << dump(r.screen());
}

// The amount a page drew is still kept by Enter alone, also where the label written again for
// the entry covers the first column of the amount (lines 10 to 17 end at column 45).
TEST(ScreenRegression, EnterOnTheAmountThePageDrewStillKeepsIt) {
    TempDir dir;
    writeCaseFile({});
    CaseInput in;
    in.page1 = {"40000", "", "", "", ""};
    in.itemize = true;
    in.page3 = {"", "1500", "", "1234", "", "", "", "", ""};
    const std::string atEnd = kToNamePrompt + toPage3End(in);
    const Outcome taxes = runScript(atEnd + "{F3}10{Enter}{Enter}");
    EXPECT_EQ(taxes.session->tc.taxesPaid, 1500);
    const Outcome interest = runScript(atEnd + "{F3}12{Enter}{Enter}");
    EXPECT_EQ(interest.session->tc.personalInterest, 123);  // not a tenth of the tenth
    const Outcome wages = runScript(kToNamePrompt + toPage1End(in) + "{F3}1{Enter}{Enter}");
    EXPECT_EQ(wages.session->tc.wages, 40000);
}

// A refused count stayed in the field, so the next digit typed joined it.
TEST(ScreenRegression, BothRefusalsOfTheCountClearTheField) {
    TempDir dir;
    writeCaseFile({});
    const struct {
        int status;
        const char* keys;
        float persons;
    } cases[] = {
        {2, "-5{Enter}2{Enter}", 2},  // too few, then 2: not 25
        {1, "00{Enter}2{Enter}", 2},  // too few on a joint return, then 2: not 20
        {2, "0{Enter}7{Enter}", 7},   // not 70
        {2, "31{Enter}4{Enter}", 4},  // too many, then 4
        {3, "0{Enter}{Enter}1{Enter}", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.keys);
        CaseInput in;
        in.status = c.status;
        in.answers = c.status == 1 ? "NNNN" : "NN";
        in.page1 = {"30000", "", "", "", ""};
        const Outcome r = runScript(kToNamePrompt + toPage3End(in) + "{F1}" + c.keys);
        ASSERT_EQ(r.context(), 5000);
        EXPECT_TRUE(r.session->tc.lineEntered[19]);
        EXPECT_EQ(r.session->tc.exemptionPersons, c.persons) << dump(r.screen());
    }
}

// After F3 and a refused line number, F2 left the prompt with the number still set: every
// amount typed afterwards showed black on white, also in the next case.
TEST(ScreenRegression, AnAbandonedLineChangeEndsTheLineChange) {
    TempDir dir;
    writeCaseFile({});
    const CaseInput in;
    const std::string toPage1 = kToNamePrompt + toAgeBlindEnd(in) + " ";
    for (const char* refused : {"8", "25"}) {
        SCOPED_TRACE(refused);
        const Outcome r = runScript(toPage1 + "{F3}" + refused + "{Enter}{F2}500{Enter}");
        ASSERT_EQ(r.context(), 2000);
        EXPECT_EQ(r.session->entry.changeLineNo, 0);
        EXPECT_TRUE(showsAt(r.screen(), 4, 45, "      500")) << dump(r.screen());
        EXPECT_TRUE(coloursAt(r.screen(), 4, 45, 9, 14, 9));

        CaseInput next = in;
        next.name = "JANE ROE";
        next.page1 = {"700", "", "", "", ""};
        const Outcome later =
            runScript(toPage1 + "{F3}" + refused + "{Enter}{F7}{Enter}" + toPage1End(next));
        EXPECT_TRUE(showsAt(later.screen(), 4, 45, "      700")) << dump(later.screen());
        EXPECT_TRUE(coloursAt(later.screen(), 4, 45, 9, 14, 9));
    }
}

// Page 4 written again after a change of line 19: the shorter bracket texts left the ends of
// the longer ones ("at $ 0,450" on row 7, a letter of the old band on row 19).
TEST(ScreenRegression, Page4WrittenAgainLeavesNothingOfTheTextsBefore) {
    TempDir dir;
    writeCaseFile({});
    CaseInput in;
    in.page1 = {"30000", "", "", "", ""};
    const Outcome lower = runScript(kToNamePrompt + toPage4End(in) + "{F3}19{Enter}{Esc}5{Enter}");
    ASSERT_EQ(lower.session->tc.exemptionPersons, 5);
    EXPECT_EQ(textAt(lower.screen(), 7, 59, 21), " at $ 0" + std::string(14, ' '))
        << dump(lower.screen());
    EXPECT_EQ(textAt(lower.screen(), 19, 28, 52),
              "            15% of amount over $ 0 " + std::string(17, ' '));

    in.page1 = {"110000", "", "", "", ""};  // band 4, its description ends at column 79
    const Outcome band3 = runScript(kToNamePrompt + toPage4End(in) + "{F3}19{Enter}{Esc}5{Enter}");
    EXPECT_EQ(textAt(band3.screen(), 7, 59, 21), " at $47,050" + std::string(10, ' '))
        << dump(band3.screen());
    EXPECT_EQ(textAt(band3.screen(), 19, 28, 52),
              "     $10,645.50 + 33% of amount over $47,050" + std::string(8, ' '))
        << dump(band3.screen());
}

// Line 12's memo written again shorter kept the end of the longer one ("$ 50 0").
TEST(ScreenRegression, TheLine12MemoWrittenShorterLeavesNothingOfTheLongerOne) {
    TempDir dir;
    writeCaseFile({});
    CaseInput in;
    in.page1 = {"40000", "", "", "", ""};
    in.itemize = true;
    in.page3 = {"", "", "", "5000", "", "", "", "", ""};
    const Outcome r = runScript(kToNamePrompt + toPage3End(in) + "{F3}12{Enter}{Esc}50{Enter}");
    ASSERT_EQ(r.session->tc.personalInterest, 5);
    EXPECT_EQ(textAt(r.screen(), 7, 55, 25), "10% of Gross Amt $ 50    ") << dump(r.screen());
}

// F3 while line 13 was asked again left its notes over lines 14 to 16, and its label's last
// underscore in the first column of its amount, when the line change went on to line 17; the
// notes asked with lines 11 and 12 did the same over the lines below them.
TEST(ScreenRegression, LeavingLine13ForALineChangeTakesItsNotesAway) {
    TempDir dir;
    writeCaseFile({});
    CaseInput in;
    in.page1 = {"40000", "", "", "", ""};
    in.itemize = true;
    in.page3 = {"5000", "1000", "1100", "1200", "1300", "1400", "1500", "1600", "1700"};
    const std::string atEnd = kToNamePrompt + toPage3End(in);
    const Outcome before = runScript(atEnd);
    for (const char* left : {"13", "12", "11", "10", "9", "16"}) {
        SCOPED_TRACE(left);
        const Outcome r = runScript(atEnd + "{F3}" + left + "{Enter}{F3}17{Enter}{Enter}");
        ASSERT_EQ(r.context(), 4000);
        for (int row = 4; row <= 12; ++row)
            EXPECT_EQ(r.screen().rowText(row), before.screen().rowText(row))
                << "row " << row << "\n"
                << dump(r.screen());
    }
    EXPECT_TRUE(showsAt(before.screen(), 8, 45, "    1,300"));

    // Line 13 not answered yet: its notes go while the line number is asked, and what was
    // typed in its field stays there, to be read when the line is asked again.
    const std::string toLine13 =
        kToNamePrompt + toPage2End(in) + "{F1}Y" + typed({"", "", "", ""}) + "77{F3}";
    const Outcome prompt = runScript(toLine13);
    for (int row = 9; row <= 11; ++row)
        EXPECT_EQ(textAt(prompt.screen(), row, 2, 78), std::string(78, ' '))
            << "row " << row << "\n"
            << dump(prompt.screen());
    EXPECT_TRUE(showsAt(prompt.screen(), 8, 45, "77"));
    const Outcome read = runScript(toLine13 + "13{Enter}{Enter}");
    EXPECT_EQ(read.session->tc.investmentInterest, 77);
}

// A case from the file whose filing status is none of 1 to 4 went from page 4's refusal to page
// 1 and back for ever: it reaches the filing status screen.
TEST(ScreenRegression, ACalledUpCaseWithADamagedStatusReachesTheFilingStatusScreen) {
    TempDir dir;
    const Outcome fromPage4 = runFrom(
        Target{Screen::Page4},
        [](Session& s) {
            prepareCase(s, 0);
            s.tc.filingStatus = 7;
            answerPages(s, 3);
            s.run.caseFileInUse = true;
            s.tc.recordLoaded = true;
        },
        "x");
    EXPECT_EQ(fromPage4.context(), code(ScreenContext::FilingStatusEntry))
        << dump(fromPage4.screen());

    for (float status : {0.0f, 7.0f, 2.5f, -1.0f}) {
        SCOPED_TRACE(status);
        TaxCase odd = storedCase("ODD STATUS", status, 20000);
        odd.exemptionPersons = 1;
        writeCaseFile({odd});
        const Outcome r = runScript(std::string(kToNamePrompt) + "1{Enter}{F1}");
        EXPECT_EQ(r.context(), code(ScreenContext::FilingStatusEntry)) << dump(r.screen());
        const Outcome chosen =
            runScript(std::string(kToNamePrompt) + "1{Enter}{F1}2NN {F1}{F1}{F1}");
        EXPECT_EQ(chosen.context(), 5000) << dump(chosen.screen());
        EXPECT_EQ(chosen.session->tc.filingStatus, 2);
        EXPECT_EQ(chosen.session->tc.taxLiability, toSingle(0.15 * (20000 - 3250 - 2050)));
    }
}

// The file does not hold the age and blindness increase: a case called up in a fresh run lost
// it, and one called up later in a run took the increase of the case before.
TEST(ScreenRegression, ACalledUpCaseGetsItsOwnAgeAndBlindnessIncrease) {
    TempDir dir;
    writeCaseFile({});
    CaseInput in;
    in.answers = "YY";
    in.page1 = {"20000", "", "", "", ""};
    const Outcome saved = runScript(kToNamePrompt + toPage4End(in) + "{F6}");
    ASSERT_NEAR(saved.session->tc.taxLiability, 1965, 0.01);

    const Outcome fresh = runScript(std::string(kToNamePrompt) + "1{Enter}{F1}YY {F1}{F1}{F1}");
    ASSERT_EQ(fresh.context(), 5000) << dump(fresh.screen());
    EXPECT_EQ(fresh.session->tc.ageBlindIncrease, 1600);
    EXPECT_NEAR(fresh.session->tc.taxLiability, 1965, 0.01);
    EXPECT_TRUE(showsAt(fresh.screen(), 11, 45, "    1,965"));

    CaseInput other = in;
    other.name = "JANE ROE";
    const Outcome later =
        runScript(kToNamePrompt + toPage4End(other) + "{F7}{Enter}1{Enter}{F1}NN {F1}{F1}{F1}");
    ASSERT_EQ(later.context(), 5000) << dump(later.screen());
    EXPECT_EQ(later.session->tc.ageBlindIncrease, 0);
    EXPECT_NEAR(later.session->tc.taxLiability, 2205, 0.01);

    // The questions are those of the stored status: four on a joint return.
    TaxCase joint = storedCase("JOINT", 1, 30000);
    joint.exemptionPersons = 2;
    writeCaseFile({joint});
    const Outcome asked = runScript(std::string(kToNamePrompt) + "1{Enter}{F1}YNYN");
    EXPECT_EQ(asked.context(), code(ScreenContext::AgeBlindness));
    EXPECT_TRUE(showsAt(asked.screen(), 20, 3,
                        "Total Increase in Standard Deduction due to Age and/or Blindness  $1,300"))
        << dump(asked.screen());
}

// Line 8 below 0 (page 2's forward rule takes line 6 over as it is) made the floors of lines 9
// and 16 negative: deductions that nobody typed.
TEST(ScreenRegression, NoDeductionFromNothingWhenLine8IsBelowZero) {
    TempDir dir;
    writeCaseFile({});
    CaseInput in;
    in.page1 = {"-5000", "", "", "", ""};
    const std::string toPage3 = kToNamePrompt + toPage1End(in) + "{F1}{F1}Y";
    const Outcome r = runScript(toPage3 + "{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}" +
                                "100{Enter}{Enter}");
    ASSERT_EQ(r.session->tc.adjustedGrossIncome, -5000);
    EXPECT_EQ(r.session->tc.medicalDeduction, 0);
    EXPECT_EQ(r.session->tc.miscDeduction, 100);  // the gross amount, above a floor of 0
    EXPECT_TRUE(showsAt(r.screen(), 4, 45, "        0")) << dump(r.screen());
    EXPECT_TRUE(showsAt(r.screen(), 11, 45, "      100"));
}

}  // namespace
}  // namespace quorvale::testing
