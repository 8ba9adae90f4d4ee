// Cases saved with F6 on page 4 and called up again in later runs by their number.
#include <gtest/gtest.h>

#include <random>

#include "domain/case_file.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

using namespace std::string_literals;

namespace quorvale::testing {
namespace {

using Outcome = Run;

// A typed amount: empty (Enter alone), up to six digits, or a minus sign and up to five.
std::string amount(std::mt19937& random, bool negatives) {
    const unsigned pick = random() % 8;
    if (pick == 0) return "";
    if (negatives && pick == 1) return "-" + std::to_string(random() % 100000);
    return std::to_string(random() % 1000000);
}

// Case k of a varied set: every status, losses, negatives the pages refuse, itemized or not,
// and counts that raise the audit flag. No age or blindness increase: it is not stored.
CaseInput variedCase(int k, std::mt19937& random) {
    CaseInput c;
    c.name = "CASE " + std::to_string(k);
    c.ssn = std::to_string(100000000 + k * 4099);
    c.status = 1 + k % 4;
    c.answers = c.status == 1 ? "NNNN" : "NN";
    for (std::string& line : c.page1) line = amount(random, true);
    c.line7 = k % 5 == 0 ? "" : amount(random, true);
    c.itemize = k % 3 != 0;
    for (std::string& line : c.page3) line = amount(random, true);
    const int least = c.status == 1 ? 2 : 1;
    c.persons = std::to_string(k % 17 == 0 ? 11 + k % 20 : least + static_cast<int>(random() % 5));
    return c;
}

// The values of lines 1 to 21 with their memos, the status and the identification.
void expectSameLines(const TaxCase& saved, const TaxCase& loaded) {
    EXPECT_EQ(loaded.taxpayerName, saved.taxpayerName);
    EXPECT_EQ(loaded.socialSecurityNo, saved.socialSecurityNo);
    EXPECT_EQ(loaded.filingStatus, saved.filingStatus);
    const struct {
        const char* name;
        float TaxCase::*field;
    } lines[] = {
        {"1", &TaxCase::wages},
        {"2", &TaxCase::interestDividends},
        {"3", &TaxCase::capitalGainLoss},
        {"4", &TaxCase::passiveIncomeLoss},
        {"4 memo", &TaxCase::passiveLossGross},
        {"5", &TaxCase::otherIncome},
        {"6", &TaxCase::totalIncome},
        {"7", &TaxCase::retirementDeduction},
        {"8", &TaxCase::adjustedGrossIncome},
        {"9 memo", &TaxCase::medicalGross},
        {"9", &TaxCase::medicalDeduction},
        {"10", &TaxCase::taxesPaid},
        {"11", &TaxCase::mortgageInterest},
        {"12", &TaxCase::personalInterest},
        {"13", &TaxCase::investmentInterest},
        {"14", &TaxCase::charitableContributions},
        {"15", &TaxCase::casualtyLosses},
        {"16 memo", &TaxCase::miscGross},
        {"16", &TaxCase::miscDeduction},
        {"17", &TaxCase::movingExpenses},
        {"18", &TaxCase::totalDeductions},
        {"19", &TaxCase::exemptionPersons},
        {"19 amount", &TaxCase::exemptionAmount},
        {"20", &TaxCase::taxableIncome},
        {"21", &TaxCase::taxLiability},
    };
    for (const auto& line : lines)
        EXPECT_EQ(loaded.*line.field, saved.*line.field) << "line " << line.name;
    EXPECT_EQ(loaded.personalInterestMemo, saved.personalInterestMemo);
    EXPECT_EQ(loaded.standardDeductionUsed, saved.standardDeductionUsed);
}

TEST(SaveAndCallUp, TwoHundredCasesComeBackWithEveryLine) {
    TempDir dir;
    writeCaseFile({});
    std::mt19937 random(1990);
    std::vector<TaxCase> saved;
    std::vector<std::vector<std::string>> page4Rows;
    for (int k = 1; k <= 200; ++k) {
        const Outcome r = runScript(kToNamePrompt + toPage4End(variedCase(k, random)) + "{F6}");
        ASSERT_EQ(r.context(), 5000) << k << "\n" << dump(r.screen());
        ASSERT_EQ(r.session->run.caseNumber, k);
        ASSERT_TRUE(showsAt(r.screen(), 21, 46, "  SAVED        Rec. # " + std::to_string(k) + " "))
            << dump(r.screen());
        saved.push_back(r.session->tc);
        std::vector<std::string> rows;
        for (int row = 4; row <= 20; ++row) rows.push_back(r.screen().rowText(row));
        page4Rows.push_back(rows);
    }
    EXPECT_EQ(readFile(kCaseFileName).size(), 201u * kRecordLength);

    int standard = 0, audits = 0, losses = 0;
    for (int k = 1; k <= 200; ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        // The age and blindness questions of the stored status come before page 1.
        const std::string answers =
            saved[static_cast<std::size_t>(k - 1)].filingStatus == 1 ? "NNNN " : "NN ";
        const Outcome r =
            runScript(kToNamePrompt + std::to_string(k) + "{Enter}{F1}" + answers + "{F1}{F1}{F1}");
        ASSERT_EQ(r.context(), 5000) << dump(r.screen());
        const TaxCase& loaded = r.session->tc;
        const TaxCase& original = saved[static_cast<std::size_t>(k - 1)];
        expectSameLines(original, loaded);
        for (int row = 4; row <= 20; ++row)
            EXPECT_EQ(r.screen().rowText(row),
                      page4Rows[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(row - 4)])
                << "row " << row;
        standard += loaded.standardDeductionUsed;
        audits += loaded.exemptionPersons > 10;
        losses += loaded.passiveIncomeLoss < 0;
    }
    // The set covers what it means to cover.
    EXPECT_GT(standard, 20);
    EXPECT_LT(standard, 180);
    EXPECT_GT(audits, 5);
    EXPECT_GT(losses, 5);
}

// Six cases of single filers with one person each, "CASE 1" earning 1,000 to "CASE 6" 6,000.
void sixCases() {
    std::vector<TaxCase> cases = numberedCases(6);
    for (TaxCase& tc : cases) tc.exemptionPersons = 1;
    writeCaseFile(cases);
}

// F1 at the confirmation, then the age and blindness questions of a single filer.
const std::string kCallUp5 = kToNamePrompt + "5{Enter}{F1}NN "s;

TEST(SaveAndCallUp, ACalledUpCaseShowsItsRecordAndTheWaitsRefuseTheWorksheet) {
    TempDir dir;
    sixCases();
    const struct {
        std::string keys;
        int context;
    } pages[] = {{"", 2000}, {"{F1}", 3000}, {"{F1}{F1}", 4000}, {"{F1}{F1}{F1}", 5000}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.keys);
        const Outcome at = runScript(kCallUp5 + p.keys);
        ASSERT_EQ(at.context(), p.context) << dump(at.screen());
        expectShown(at.screen(), {{3, 64, " Retrieved File ", 0, 4},
                                  {2, 69, " Rec. # 5 ", 15, 9},
                                  {2, 3, "CASE 5 123-45-6789 Single Filer         ", 15, 9}});
        const Outcome f4 = runScript(kCallUp5 + p.keys + "{F4}");
        EXPECT_EQ(f4.context(), p.context);
        EXPECT_EQ(f4.sounds.size(), at.sounds.size() + 1);
        EXPECT_EQ(f4.sounds.back(), "beep");
        EXPECT_EQ(f4.screen().version(), at.screen().version());  // nothing else happened
    }
}

// Case 5 called up by its number at the name prompt, or picked from the list.
const std::string kWaysToCallUp5[] = {kCallUp5, kToNamePrompt + "{F10}5{Enter}{F1}NN "s};

TEST(SaveAndCallUp, ACalledUpCaseIsSavedOverItsRecordOnceThenAppended) {
    for (const std::string& callUp : kWaysToCallUp5) {
        SCOPED_TRACE(callUp);
        TempDir dir;
        sixCases();
        const std::string before = readFile(kCaseFileName);
        const std::string changed = callUp + "{F3}1{Enter}{Esc}52000{Enter}{F1}{F1}{F1}{F6}";
        const Outcome resaved = runScript(changed);
        ASSERT_EQ(resaved.context(), 5000) << dump(resaved.screen());
        const std::string after = readFile(kCaseFileName);
        ASSERT_EQ(after.size(), before.size());
        EXPECT_EQ(after.substr(0, 5 * 128), before.substr(0, 5 * 128));
        EXPECT_EQ(after.substr(6 * 128), before.substr(6 * 128));
        EXPECT_EQ(storedRecord(6).substr(0, 27), "CASE 5" + std::string(21, ' '));
        EXPECT_EQ(storedRecord(6).substr(31, 4), "\x00\x20\x4b\x47"s);  // 52,000
        expectShown(resaved.screen(), {{21, 45, "Re-", 15, 9},
                                       {21, 48, "SAVED  ", 7, 12},
                                       {21, 55, "With Changes as Rec# 5 ", 15, 9}});

        const Outcome again = runScript(changed + "{F6}");
        EXPECT_EQ(readFile(kCaseFileName).size(), before.size() + 128);
        EXPECT_EQ(storedRecord(8), storedRecord(6).substr(0, 106) + storedRecord(8).substr(106));
        EXPECT_TRUE(showsAt(again.screen(), 21, 55, "With Changes as Rec# 7 "))
            << dump(again.screen());
        EXPECT_EQ(count(again.sounds, "tone 900 8"), 2);
    }
}

TEST(SaveAndCallUp, ANewCaseAfterACalledUpOneIsAppendedAndLeavesItAlone) {
    CaseInput fresh;
    fresh.name = "NEW ONE";
    fresh.page1 = {"33000", "", "", "", ""};
    // F7 on page 1, or F2 (start over) at the confirmation of the case called up.
    const std::string ways[] = {kCallUp5 + "{F7}{Enter}", kToNamePrompt + "5{Enter}{F2}"s,
                                kToNamePrompt + "{F10}5{Enter}{F2}"s};
    for (const std::string& leave : ways) {
        SCOPED_TRACE(leave);
        TempDir dir;
        sixCases();
        const std::string caseFive = storedRecord(6);
        const Outcome r = runScript(leave + toPage4End(fresh) + "{F6}");
        ASSERT_EQ(r.context(), 5000) << dump(r.screen());
        EXPECT_EQ(storedRecord(6), caseFive);
        EXPECT_EQ(storedRecord(8).substr(0, 7), "NEW ONE");
        EXPECT_TRUE(showsAt(r.screen(), 21, 46, "  SAVED        Rec. # 7 ")) << dump(r.screen());
        EXPECT_FALSE(showsAt(r.screen(), 21, 45, "Re-"));
        EXPECT_FALSE(r.session->tc.recordLoaded);
        EXPECT_TRUE(showsAt(r.screen(), 2, 3, "NEW ONE 123-45-6789 <    Single Filer    >"));
    }
}

}  // namespace
}  // namespace quorvale::testing
