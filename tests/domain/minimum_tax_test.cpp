#include "domain/minimum_tax.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

constexpr double kNoise = 1e-8;
constexpr FilingStatus kJoint = FilingStatus::MarriedJointly;
constexpr FilingStatus kSingle = FilingStatus::Single;
constexpr FilingStatus kSeparate = FilingStatus::MarriedSeparately;
constexpr FilingStatus kHead = FilingStatus::HeadOfHousehold;

struct Case {
    const char* what;
    MinimumTaxReturn in;
    double income, exemption, tentative, owed;
};

MinimumTaxReturn notItemizing(FilingStatus status, double agi, double regularTax) {
    MinimumTaxReturn r;
    r.status = status;
    r.adjustedGrossIncome = agi;
    r.regularTax = regularTax;
    return r;
}

MinimumTaxReturn itemizing(FilingStatus status, double agi, double mortgage, double regularTax) {
    MinimumTaxReturn r = notItemizing(status, agi, regularTax);
    r.itemizes = true;
    r.mortgageInterest = mortgage;
    return r;
}

MinimumTaxReturn withMedical(MinimumTaxReturn r, double medicalGross) {
    r.medicalGross = medicalGross;
    return r;
}

// Worked by hand from Form 6251 of 1990. The regular taxes are the 1990 schedules' for the same
// returns: a single filer with AGI 50,000 and the standard deduction has taxable income 44,700
// and tax 9,987.50; a joint return with AGI 100,000 itemizing 60,000 of property taxes and
// 10,000 of mortgage interest, two persons, has taxable income 25,900 and tax 3,885; with AGI
// 250,000, 200,000 of property taxes and 20,000 of mortgage interest the same 25,900.
const Case kCases[] = {
    {"below the exemption", notItemizing(kSingle, 20000, 1800), 20000, 30000, 0, 0},
    {"owes nothing beside the regular tax", notItemizing(kSingle, 50000, 9987.50), 50000, 30000,
     4200, 0},
    {"binding through large property taxes", itemizing(kJoint, 100000, 10000, 3885), 90000, 40000,
     10500, 6615},
    {"in the exemption's phase-out", itemizing(kJoint, 250000, 20000, 3885), 230000, 20000, 44100,
     40215},
    {"exemption wholly phased out", notItemizing(kSeparate, 160000, 0), 160000, 0, 33600, 33600},
    {"head of household phase-out", notItemizing(kHead, 152500, 30000), 152500, 20000, 27825, 0},
    {"medical expenses above 10% of AGI", withMedical(itemizing(kSingle, 60000, 5000, 9000), 10000),
     51000, 30000, 4410, 0},
    {"medical expenses under 10% of AGI count nothing",
     withMedical(itemizing(kSingle, 60000, 0, 9000), 5000), 60000, 30000, 6300, 0},
    {"a return that does not itemize keeps its AGI",
     withMedical(notItemizing(kJoint, 160000, 0), 50000), 160000, 37500, 25725, 25725},
    {"no status, no exemption", notItemizing(FilingStatus::None, 1000, 0), 1000, 0, 210, 210},
};

TEST(MinimumTax, HandCheckedReturns) {
    for (const Case& c : kCases) {
        const MinimumTax m = minimumTax(c.in);
        EXPECT_NEAR(m.income, c.income, kNoise) << c.what;
        EXPECT_NEAR(m.exemption, c.exemption, kNoise) << c.what;
        EXPECT_NEAR(m.tentative, c.tentative, kNoise) << c.what;
        EXPECT_NEAR(m.owed, c.owed, kNoise) << c.what;
    }
}

TEST(MinimumTax, EveryAllowedDeductionCountsAndNoOther) {
    MinimumTaxReturn r = itemizing(kJoint, 200000, 1000, 0);
    r.investmentInterest = 2000;
    r.charitableContributions = 4000;
    r.casualtyLosses = 8000;
    r.movingExpenses = 16000;
    r.medicalGross = 20000 + 32000;  // 32,000 above the floor of 20,000
    EXPECT_NEAR(minimumTaxDeductions(r), 63000, kNoise);
    r.casualtyLosses = -8000;  // a sign left on a line counts as 0
    EXPECT_NEAR(minimumTaxDeductions(r), 55000, kNoise);
}

TEST(MinimumTax, ExemptionPhasesOutAtAQuarterOfTheExcess) {
    struct Row {
        FilingStatus status;
        double income, exemption;
    } rows[] = {
        {kJoint, 150000, 40000},  {kJoint, 150004, 39999}, {kJoint, 310000, 0},
        {kSingle, 112500, 30000}, {kSingle, 232500, 0},    {kSeparate, 75000, 20000},
        {kSeparate, 155000, 0},   {kHead, 112500, 30000},  {kHead, 200000, 8125},
    };
    for (const Row& row : rows)
        EXPECT_NEAR(minimumTaxExemption(row.status, row.income), row.exemption, kNoise)
            << static_cast<int>(row.status) << " " << row.income;
}

TEST(MinimumTax, CareCreditHeldToTheTentativeMinimumTax) {
    struct Row {
        double credit, regular, tentative, allowed;
    } rows[] = {
        {480, 3885, 0, 480},     // no minimum tax: the regular tax is the only limit
        {480, 3885, 3600, 285},  // room of 285 above the tentative minimum tax
        {480, 3885, 5000, 0},    // the minimum tax binds: no room at all
        {480, 300, 0, 300},      // the regular tax is the limit, as before
        {480, -10, 0, 0},        // a tax below 0 leaves no room
        {-5, 3885, 0, 0},        // no credit below 0
    };
    for (const Row& row : rows)
        EXPECT_NEAR(creditAboveMinimumTax(row.credit, row.regular, row.tentative), row.allowed,
                    kNoise)
            << row.credit << " " << row.regular << " " << row.tentative;
}

TEST(MinimumTax, TheTaxOfTheReturnIsTheLargerOfTheTwo) {
    // fiitax = max(regular, tentative) less the care credit it leaves room for.
    const MinimumTax m = minimumTax(itemizing(kJoint, 100000, 10000, 3885));
    const double care = creditAboveMinimumTax(480, 3885, m.tentative);
    EXPECT_EQ(care, 0);
    EXPECT_NEAR(std::max(3885.0, m.tentative) - care, 3885 + m.owed, kNoise);
}

}  // namespace
}  // namespace quorvale
