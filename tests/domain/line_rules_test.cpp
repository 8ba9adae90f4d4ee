#include "domain/line_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "domain/tax_case.h"

namespace quorvale {
namespace {

TEST(LineRules, PassiveLossKeepsOneTenthAndItsGrossMemo) {
    struct Case {
        float typed, kept, memo;
    } cases[] = {
        {-50000, -5000, -50000},
        {-5, -0.5f, -5},
        {3000, 3000, 0},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        TaxCase tc;
        applyPassiveLossRule(tc, c.typed);
        EXPECT_FLOAT_EQ(tc.passiveIncomeLoss, c.kept) << c.typed;
        EXPECT_FLOAT_EQ(tc.passiveLossGross, c.memo) << c.typed;
    }
}

TEST(LineRules, FloorsOfLines9And16) {
    struct Case {
        float gross, agi;
        double rate;
        float expected;
    } cases[] = {
        {5000, 40000, kMedicalFloorRate, 2000}, {3000, 40000, kMedicalFloorRate, 0},
        {2999, 40000, kMedicalFloorRate, 0},    {1000, 40000, kMiscFloorRate, 200},
        {700, 40000, kMiscFloorRate, 0},        {500, 0, kMiscFloorRate, 500},
        {-100, 0, kMedicalFloorRate, 0},        {std::nanf(""), 0, kMiscFloorRate, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(aboveFloor(c.gross, c.agi, c.rate), c.expected, 0.001) << c.gross;
    // Line 8 below 0: the floor is 0, never a deduction from nothing.
    const struct {
        float gross, agi;
        double rate;
        float expected;
    } belowZero[] = {
        {0, -5000, kMedicalFloorRate, 0},
        {0, -40000, kMiscFloorRate, 0},
        {100, -5000, kMedicalFloorRate, 100},
        {100, -5000, kMiscFloorRate, 100},
        {-50, -5000, kMiscFloorRate, 0},
        {0, -std::numeric_limits<float>::infinity(), kMedicalFloorRate, 0},
        {0, std::nanf(""), kMedicalFloorRate, 0},
    };
    for (const auto& c : belowZero)
        EXPECT_EQ(aboveFloor(c.gross, c.agi, c.rate), c.expected) << c.gross << " " << c.agi;
    // The rates are the single-precision decimals: 7.5% of 40,000 is a hair above 3,000.
    EXPECT_LT(aboveFloor(5000, 40000, kMedicalFloorRate), 2000.0f);
}

TEST(LineRules, PersonalInterestCountsTheTenthRoundedDown) {
    struct Case {
        float typed, tenth;
        int memo;
    } cases[] = {
        {1234, 123, 1230}, {5, 0, 0}, {-50, -5, -50}, {9999999, 999999, 9999990}, {10, 1, 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(personalInterestTenth(c.typed), c.tenth) << c.typed;
        EXPECT_EQ(personalInterestMemo(personalInterestTenth(c.typed)), c.memo) << c.typed;
    }
    EXPECT_EQ(personalInterestMemo(std::numeric_limits<float>::infinity()), INT32_MAX);
}

TEST(LineRules, SignsAndNegatives) {
    EXPECT_EQ(withoutSign(-2000), 2000);
    EXPECT_EQ(withoutSign(2000), 2000);
    EXPECT_EQ(withoutSign(-1500), 1500);
    EXPECT_EQ(notBelowZero(-200), 0);
    EXPECT_EQ(notBelowZero(200), 200);
}

TEST(LineRules, AdjustedGrossIncomeIsZeroWhenLine7ReachesLine6) {
    struct Case {
        float line6, line7, line8;
    } cases[] = {
        {30000, 2000, 28000}, {30000, 40000, 0}, {30000, 30000, 0}, {-500, 0, 0}, {500, 0, 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(adjustedGrossIncome(c.line6, c.line7), c.line8) << c.line6 << " " << c.line7;
}

TEST(LineRules, TotalsAddTheirLines) {
    TaxCase tc;
    tc.wages = 1000, tc.interestDividends = 200, tc.capitalGainLoss = -300;
    tc.passiveIncomeLoss = -5000, tc.otherIncome = 50;
    EXPECT_EQ(totalIncome(tc), -4050);
    tc.medicalDeduction = 2000, tc.taxesPaid = 10, tc.mortgageInterest = 20;
    tc.personalInterest = 123, tc.investmentInterest = 30, tc.charitableContributions = 40;
    tc.casualtyLosses = 1500, tc.miscDeduction = 200, tc.movingExpenses = 7;
    EXPECT_EQ(itemizedTotal(tc), 3930);
    tc.medicalDeduction = -9000;
    EXPECT_EQ(itemizedTotal(tc), 0);
}

TEST(LineRules, TaxableIncomeBelowOneIsZero) {
    EXPECT_EQ(taxableIncome(20000, 5450, 4100), 10450);
    EXPECT_EQ(taxableIncome(5000, 5450, 4100), 0);
    EXPECT_EQ(taxableIncome(10000.5f, 5000, 5000), 0);
    EXPECT_EQ(taxableIncome(10001, 5000, 5000), 1);
}

TEST(LineRules, ExemptionCounts) {
    struct Case {
        float status;
        double persons;
        CountCheck expected;
    } cases[] = {
        {1, 1, CountCheck::TooFew},    {1, 2, CountCheck::Accepted}, {2, 0, CountCheck::TooFew},
        {3, 0, CountCheck::TooFew},    {4, 0, CountCheck::TooFew},   {4, 1, CountCheck::Accepted},
        {2, 30, CountCheck::Accepted}, {2, 31, CountCheck::TooMany}, {1, 31, CountCheck::TooMany},
        {2, -3, CountCheck::TooFew},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkExemptionCount(filingStatusOf(c.status), c.persons), c.expected)
            << c.status << " " << c.persons;
}

TEST(LineRules, FingerprintAddsTheTotalsAndTheHeadingsLeadingNumber) {
    TaxCase tc;
    tc.totalIncome = 30000, tc.adjustedGrossIncome = 28000, tc.totalDeductions = 3250;
    tc.taxableIncome = 22700, tc.taxLiability = 3676.5f;
    tc.caseHeading = "JANE Q PUBLIC 123-45-6789 ";
    EXPECT_FLOAT_EQ(caseFingerprint(tc), 87626.5f);
    tc.caseHeading = "3RD AVENUE CLUB 123-45-6789 ";
    EXPECT_FLOAT_EQ(caseFingerprint(tc), 87629.5f);
    // Only the first 38 characters of the heading count.
    tc.caseHeading = std::string(37, ' ') + "12";
    EXPECT_FLOAT_EQ(caseFingerprint(tc), 87627.5f);
}

}  // namespace
}  // namespace quorvale
