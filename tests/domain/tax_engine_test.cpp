// The engine gives what the pages give: each case of a table is typed through the screens to
// page 4, and every derived line the pages stored equals the engine's line for the same return.
#include "domain/tax_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "domain/tax_case.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale::testing {
namespace {

struct EngineCase {
    const char* what;
    CaseInput input;
};

CaseInput make(int status, std::string answers, std::vector<std::string> page1, std::string line7,
               std::vector<std::string> page3, std::string persons) {
    CaseInput c;
    c.status = status;
    c.answers = std::move(answers);
    c.page1 = std::move(page1);
    c.line7 = std::move(line7);
    c.itemize = !page3.empty();
    if (c.itemize) c.page3 = std::move(page3);
    c.persons = std::move(persons);
    return c;
}

const std::vector<std::string> kNoIncome = {"", "", "", "", ""};

TEST(TaxEngine, GivesEveryLineThePagesGive) {
    const EngineCase cases[] = {
        {"single, standard deduction", make(2, "NN", {"30000", "", "", "", ""}, "", {}, "1")},
        {"single, 65 and blind", make(2, "YY", {"25000", "300", "", "", ""}, "", {}, "1")},
        {"joint, itemized",
         make(1, "NNNN", {"90000", "1200", "-2500", "-8000", "700"}, "2000",
              {"9000", "4000", "12000", "3000", "500", "2500", "-700", "6000", "300"}, "4")},
        {"separate, top band with recapture",
         make(3, "NN", {"260000", "", "", "", ""}, "", {}, "1")},
        {"head of household, band 3", make(4, "YN", {"120000", "", "", "", ""}, "1000", {}, "3")},
        {"single, no taxable income", make(2, "NN", {"4000", "", "", "", ""}, "", {}, "1")},
        {"single, line 6 below line 7", make(2, "NN", {"1500", "", "", "", ""}, "2000", {}, "1")},
        {"single, a loss of line 6 carried into line 8",
         make(2, "NN", {"-5000", "", "", "", ""}, "", {"4000", "", "", "", "", "", "", "3000", ""},
              "1")},
        {"joint, itemized below the standard amount",
         make(1, "YYNN", {"40000", "", "", "", ""}, "", {"100", "200", "", "", "", "", "", "", ""},
              "2")},
        {"single, fractions from the floors",
         make(2, "NN", {"33333", "7", "", "", ""}, "",
              {"5001", "1", "1", "19", "1", "1", "1", "999", "1"}, "2")},
    };
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeCaseFile({});
        const testing::Run run = runScript(kToNamePrompt + toPage4End(c.input));
        ASSERT_EQ(run.context(), 5000) << dump(run.screen());
        const TaxCase& tc = run.session->tc;
        const TaxLines lines = computeReturn(taxReturnOf(tc));
        EXPECT_EQ(lines.totalIncome, tc.totalIncome);
        EXPECT_EQ(lines.adjustedGrossIncome, tc.adjustedGrossIncome);
        EXPECT_EQ(lines.medicalDeduction, tc.medicalDeduction);
        EXPECT_EQ(lines.miscDeduction, tc.miscDeduction);
        EXPECT_EQ(lines.totalDeductions, tc.totalDeductions);
        EXPECT_EQ(lines.standardDeductionUsed, tc.standardDeductionUsed);
        EXPECT_EQ(lines.exemptionAmount, tc.exemptionAmount);
        EXPECT_EQ(lines.taxableIncome, tc.taxableIncome);
        EXPECT_EQ(lines.taxLiability, tc.taxLiability);
        const BracketResult& shown = run.session->bracket;
        EXPECT_EQ(static_cast<float>(lines.bracket.rate), shown.rate);
        const Bracket texts = bracketTexts(tc.status(), lines.bracket);
        EXPECT_EQ(texts.rate, lines.bracket.rate);
        EXPECT_EQ(texts.beginsText, shown.beginsText);
        EXPECT_EQ(texts.endsText, shown.endsText);
        EXPECT_EQ(texts.description, shown.description);
        if (tc.passiveIncomeLoss < 0) {
            EXPECT_EQ(lines.passiveLossMemo, tc.passiveLossGross);
        }
        if (c.input.itemize) {
            EXPECT_EQ(lines.personalInterestMemo, tc.personalInterestMemo);
        }
    }
}

// Worked values, checked by hand.
TEST(TaxEngine, WorkedReturns) {
    TaxReturn single;
    single.filingStatus = FilingStatus::Single;
    single.wages = 37350;  // less 3,250 standard and 2,050 for one person: 32,050 taxable
    single.exemptionPersons = 1;
    TaxLines l = computeReturn(single);
    EXPECT_EQ(l.totalIncome, 37350);
    EXPECT_EQ(l.adjustedGrossIncome, 37350);
    EXPECT_TRUE(l.standardDeductionUsed);
    EXPECT_EQ(l.totalDeductions, 3250);
    EXPECT_EQ(l.taxableIncome, 32050);
    EXPECT_EQ(l.taxLiability, 2917.50f + 0.28f * 12600);  // 6,445.50
    EXPECT_EQ(l.bracket.rate, 28);
    EXPECT_EQ(l.bracket.band, 1);
    EXPECT_EQ(bracketTexts(single.filingStatus, l.bracket).beginsText, "$19,450");

    TaxReturn joint;
    joint.filingStatus = FilingStatus::MarriedJointly;
    joint.wages = 60000;
    joint.retirementDeduction = 2000;  // line 8 58,000
    joint.medicalGross = 5350;         // 5,350 - 4,350 = 1,000
    joint.miscGross = 1360;            // 1,360 - 1,160 = 200
    joint.mortgageInterest = 6000;
    joint.taxesPaid = -50;  // counts as 0
    joint.exemptionPersons = 2;
    joint.ageBlindIncrease = 1300;  // 5,450 + 1,300 = 6,750, below the 7,200 itemized
    l = computeReturn(joint);
    EXPECT_EQ(l.adjustedGrossIncome, 58000);
    // The floors multiply by the single-precision rates, a fraction of a cent off.
    EXPECT_NEAR(l.medicalDeduction, 1000, 0.005);
    EXPECT_NEAR(l.miscDeduction, 200, 0.005);
    EXPECT_NEAR(l.itemizedDeductions, 7200, 0.01);
    EXPECT_EQ(l.standardDeduction, 6750);
    EXPECT_FALSE(l.standardDeductionUsed);
    EXPECT_EQ(l.exemptionAmount, 4100);
    EXPECT_NEAR(l.taxableIncome, 46700, 0.01);
    EXPECT_NEAR(l.taxLiability, 4867.50 + 0.28 * (46700 - 32450), 0.01);

    // No schedule without a status: no tax, no band, and no standard deduction.
    TaxReturn none;
    none.wages = 50000;
    l = computeReturn(none);
    EXPECT_EQ(l.taxLiability, 0);
    EXPECT_EQ(l.bracket.rate, 0);
    EXPECT_EQ(l.bracket.band, -1);
    EXPECT_EQ(bracketTexts(none.filingStatus, l.bracket).description, "");
    EXPECT_FALSE(l.standardDeductionUsed);
    EXPECT_EQ(l.taxableIncome, 50000);
}

}  // namespace
}  // namespace quorvale::testing
