#include "domain/payroll_tax.h"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

// Amounts are unrounded doubles; a millionth of a cent covers the binary noise of the rates.
constexpr double kNoise = 1e-8;

struct ReturnCase {
    const char* what;
    double pwages, psemp, swages, ssemp;
    double fica, tfica, deduction, earned;
};

// Worked by hand from the 1990 rules: 7.65% of wages up to 51,300 from each of employee and
// employer; 15.3% of 92.35% of self-employment earnings on at most 51,300 less the person's
// wages, none when the 92.35% is under 400; half the self-employment tax off AGI.
const ReturnCase kReturnCases[] = {
    {"one earner below the base", 30000, 0, 0, 0, 4590, 2295, 0, 30000},
    {"one earner above the base", 60000, 0, 0, 0, 7848.90, 3924.45, 0, 60000},
    {"one earner at the base", 51300, 0, 0, 0, 7848.90, 3924.45, 0, 51300},
    {"two earners, one above the base", 40000, 0, 60000, 0, 13968.90, 6984.45, 0, 100000},
    {"two earners above the base", 70000, 0, 90000, 0, 15697.80, 7848.90, 0, 160000},
    {"self-employment alone", 0, 20000, 0, 0, 2825.91, 2825.91, 1412.955, 18587.045},
    {"self-employment above the base", 0, 80000, 0, 0, 7848.90, 7848.90, 3924.45, 76075.55},
    {"just under the 400 floor", 0, 433, 0, 0, 0, 0, 0, 433},
    {"just over the 400 floor", 0, 434, 0, 0, 61.322247, 61.322247, 30.6611235, 403.3388765},
    {"wages and earnings over the base", 40000, 20000, 0, 0, 7848.90, 4788.90, 864.45, 59135.55},
    {"wages above the base leave no room", 60000, 10000, 0, 0, 7848.90, 3924.45, 0, 70000},
    {"a self-employment loss pays nothing", 30000, -5000, 0, 0, 4590, 2295, 0, 25000},
    {"wages of one, earnings of the other", 30000, 0, 0, 50000, 11654.775, 9359.775, 3532.3875,
     76467.6125},
};

TEST(PayrollTax, HandCheckedReturns) {
    for (const ReturnCase& c : kReturnCases) {
        const ReturnPayrollTax p = returnPayrollTax(c.pwages, c.psemp, c.swages, c.ssemp);
        EXPECT_NEAR(p.total(), c.fica, kNoise) << c.what;
        EXPECT_NEAR(p.taxpayersShare(), c.tfica, kNoise) << c.what;
        EXPECT_NEAR(p.selfEmploymentDeduction(), c.deduction, kNoise) << c.what;
        EXPECT_NEAR(p.earnedIncome(), c.earned, kNoise) << c.what;
    }
}

TEST(PayrollTax, EachPersonOnTheirOwnBase) {
    // The spouse's wages leave the taxpayer's room under the base untouched.
    const ReturnPayrollTax p = returnPayrollTax(10000, 50000, 51300, 0);
    EXPECT_NEAR(p.taxpayer.employeeTax, 765, kNoise);
    EXPECT_NEAR(p.taxpayer.selfEmploymentEarnings, 46175, kNoise);
    EXPECT_NEAR(p.taxpayer.selfEmploymentTax, 0.153 * 41300, kNoise);
    EXPECT_NEAR(p.spouse.employeeTax, 3924.45, kNoise);
    EXPECT_NEAR(p.spouse.employerTax, 3924.45, kNoise);
    EXPECT_EQ(p.spouse.selfEmploymentTax, 0);
}

TEST(PayrollTax, BelowTheFloorNoEarningsAreCounted) {
    const PersonPayrollTax under = personPayrollTax(0, 433);
    EXPECT_EQ(under.selfEmploymentEarnings, 0);
    EXPECT_EQ(under.selfEmploymentTax, 0);
    const PersonPayrollTax over = personPayrollTax(0, 434);
    EXPECT_NEAR(over.selfEmploymentEarnings, 400.799, kNoise);
}

TEST(PayrollTax, ASeparateHospitalInsuranceBaseIsHonoured) {
    // The 1991 law: hospital insurance on wages up to 125,000.
    Law law1991 = kLaw1990;
    law1991.payrollTax.socialSecurityWageBase = 53400;
    law1991.payrollTax.hospitalInsuranceWageBase = 125000;
    const PersonPayrollTax wages = personPayrollTax(60000, 0, law1991);
    EXPECT_NEAR(wages.employeeTax, 0.062 * 53400 + 0.0145 * 60000, kNoise);
    const PersonPayrollTax both = personPayrollTax(60000, 20000, law1991);
    // No social security room is left; hospital insurance on all 18,470 of the earnings.
    EXPECT_NEAR(both.selfEmploymentTax, 0.029 * 18470, kNoise);
}

TEST(PayrollTax, NothingForNothing) {
    const ReturnPayrollTax p = returnPayrollTax(0, 0, 0, 0);
    EXPECT_EQ(p.total(), 0);
    EXPECT_EQ(p.taxpayersShare(), 0);
    const ReturnPayrollTax negative = returnPayrollTax(-1000, -1000, 0, 0);
    EXPECT_EQ(negative.total(), 0);
}

// The table is usable where a constant is needed.
static_assert(personPayrollTax(1000, 0).employeeTax > 76 &&
              personPayrollTax(1000, 0).employeeTax < 77);

}  // namespace
}  // namespace quorvale
