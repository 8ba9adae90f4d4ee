// The rules the batch calculator adds to the return: payroll and self-employment tax, the
// minimum tax, the surtax split, the marginal rates of each mtr code, the dependents by age and
// the business incomes. Every expected amount is worked by hand from the 1990 law: social
// security 6.2% and hospital insurance 1.45% of wages up to 51,300 from each of employee and
// employer; the self-employment tax 15.3% of 92.35% of the earnings; the minimum tax 21% above
// 40,000 / 30,000 / 20,000, less a quarter of the income above 150,000 / 112,500 / 75,000.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "calc/taxsim.h"
#include "support/taxsim_row.h"

namespace quorvale {
namespace {

using namespace taxsim;

constexpr double kNoise = 1e-6;

TEST(TaxsimPayroll, WagesBelowAndAboveTheBaseForOneAndTwoEarners) {
    struct Case {
        const char* what;
        Row row;
        double fica, tfica, ficar;
    };
    const Case cases[] = {
        {"one earner below the base", row({{Pwages, 30000}}), 4590, 2295, 15.3},
        {"one earner above the base", row({{Pwages, 60000}}), 7848.90, 3924.45, 0},
        {"one earner at the base", row({{Pwages, 51300}}), 7848.90, 3924.45, 0},
        // 7,848.90 on the first and 15.3% of 20,000 on the second; the taxpayer is above the
        // base, so one more cent of his wages adds no payroll tax.
        {"two earners", row({{Mstat, 2}, {Pwages, 60000}, {Swages, 20000}}), 10908.90, 5454.45, 0},
        {"two earners, the spouse's rate",
         row({{Mstat, 2}, {Pwages, 60000}, {Swages, 20000}, {Mtr, 86}}), 10908.90, 5454.45, 15.3},
        {"two earners both below the base, mtr 11",
         row({{Mstat, 2}, {Pwages, 30000}, {Swages, 20000}, {Mtr, 11}}), 7650, 3825, 15.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(checkRow(c.row));
        const Results r = computeRow(c.row);
        EXPECT_NEAR(r.fica, c.fica, kNoise);
        EXPECT_NEAR(r.tfica, c.tfica, kNoise);
        EXPECT_NEAR(r.v29, c.tfica, kNoise);
        EXPECT_NEAR(r.ficar, c.ficar, 0.005);
    }
}

TEST(TaxsimPayroll, SelfEmploymentTaxWithItsDeductionFromAgi) {
    // 10,000 of earnings: 9,235 net, tax 1,412.955, half of it (706.4775) off AGI.
    Results r = computeRow(row({{Psemp, 10000}}));
    EXPECT_NEAR(r.fica, 1412.955, kNoise);
    EXPECT_NEAR(r.tfica, 1412.955, kNoise);
    EXPECT_NEAR(r.v10, 9293.5225, kNoise);
    EXPECT_NEAR(r.v18, 3993.5225, kNoise);
    EXPECT_NEAR(r.v28, 599.028375, kNoise);
    EXPECT_NEAR(r.fiitax, 599.028375, kNoise);
    // The 400 floor: 433 makes 399.88 of net earnings and no tax; 434 makes 400.80.
    r = computeRow(row({{Psemp, 433}}));
    EXPECT_EQ(r.fica, 0);
    EXPECT_EQ(r.v10, 433);
    r = computeRow(row({{Psemp, 434}}));
    EXPECT_NEAR(r.fica, 0.153 * 0.9235 * 434, kNoise);
    // Wages 40,000 and earnings 20,000 (18,470 net): only 11,300 of base is left, 1,728.90 of
    // tax on it, 864.45 off AGI.
    r = computeRow(row({{Pwages, 40000}, {Psemp, 20000}}));
    EXPECT_NEAR(r.fica, 6120 + 1728.90, kNoise);
    EXPECT_NEAR(r.tfica, 3060 + 1728.90, kNoise);
    EXPECT_NEAR(r.v10, 60000 - 864.45, kNoise);
    // The earned income credit counts the earnings less the deduction: 5,000 of earnings give
    // 706.4775 of tax, earned income 4,646.76125, the credit 14% of it.
    r = computeRow(row({{Depx, 1}, {Psemp, 5000}}));
    EXPECT_NEAR(r.v25, 0.14 * 4646.76125, kNoise);
    EXPECT_NEAR(r.fiitax, -0.14 * 4646.76125, kNoise);
    // The spouse's earnings are the spouse's: each person has a base.
    r = computeRow(row({{Mstat, 2}, {Pwages, 60000}, {Ssemp, 10000}}));
    EXPECT_NEAR(r.fica, 7848.90 + 1412.955, kNoise);
}

// The deduction is exact, whatever its size and whatever the other incomes: a deduction below a
// dollar still counts, and AGI may go below 0 with it as it does without it.
TEST(TaxsimPayroll, TheDeductionIsNeitherLeftOutWhenSmallNorHeldAtZero) {
    // Of 10,000 of earnings (9,235 net) only 10 fit in the base: tax 1.53, 0.765 off AGI.
    Results r = computeRow(row({{Pwages, 51290}, {Psemp, 10000}}));
    EXPECT_NEAR(r.fica, 7848.90, kNoise);
    EXPECT_NEAR(r.v10, 61290 - 0.765, kNoise);
    // A loss of 2,000 beside 1,000 of earnings (70.65 of tax): AGI -1,035.325.
    r = computeRow(row({{Psemp, 1000}, {Otherprop, -2000}}));
    EXPECT_NEAR(r.v10, -1000 - 0.153 * 923.5 / 2, kNoise);
    EXPECT_NEAR(computeRow(row({{Otherprop, -2000}})).v10, -2000, kNoise);
}

// Code 11 shares the cent between the wages above 0; a negative wage takes none of it.
TEST(TaxsimMarginal, WagesOfOppositeSignShareTheCentByThePositiveOne) {
    const Results r = computeRow(row({{Mstat, 2}, {Pwages, -5000}, {Swages, 5000.01}, {Mtr, 11}}));
    EXPECT_NEAR(r.ficar, 15.3, 0.005);
    EXPECT_NEAR(r.frate, 0, 0.005);
}

TEST(TaxsimMinimumTax, ZeroBindingInItsPhaseOutAndTheCareCredit) {
    // No minimum tax for a return without preferences.
    Results r = computeRow(row({{Pwages, 30000}}));
    EXPECT_EQ(r.v26, 30000);
    EXPECT_EQ(r.v27, 0);
    EXPECT_NEAR(r.fiitax, r.v28, kNoise);
    // Property taxes of 60,000 on AGI 100,000: regular tax 8,097.50 on 37,950; the minimum tax
    // adds the taxes back: 21% of 70,000 = 14,700.
    r = computeRow(row({{Pwages, 100000}, {Proptax, 60000}}));
    EXPECT_NEAR(r.v28, 8097.50, kNoise);
    EXPECT_NEAR(r.v26, 100000, kNoise);
    EXPECT_NEAR(r.v27, 6602.50, kNoise);
    EXPECT_NEAR(r.fiitax, 14700, kNoise);
    // Joint, AGI 300,000 with 200,000 of taxes and 10,000 of mortgage interest: the income for
    // the minimum tax is 290,000, the exemption 40,000 - 25% of 140,000 = 5,000, the tentative
    // tax 21% of 285,000 = 59,850; the regular tax on 85,900 is 20,208.50.
    r = computeRow(row({{Mstat, 2}, {Pwages, 300000}, {Proptax, 200000}, {Mortgage, 10000}}));
    EXPECT_NEAR(r.v26, 290000, kNoise);
    EXPECT_NEAR(r.v28, 20208.50, kNoise);
    EXPECT_NEAR(r.v27, 59850 - 20208.50, kNoise);
    EXPECT_NEAR(r.fiitax, 59850, kNoise);
    // The care credit cannot take the tax below the tentative minimum tax: head of household,
    // AGI 40,000, taxes 20,000: regular tax 15% of 15,900 = 2,385, tentative 2,100; of the
    // credit of 480 (20% of 2,400) only 285 is allowed.
    r = computeRow(row({{Depx, 1}, {Pwages, 40000}, {Proptax, 20000}, {Childcare, 2400}}));
    EXPECT_NEAR(r.v28, 2385, kNoise);
    EXPECT_NEAR(r.v27, 0, kNoise);
    EXPECT_NEAR(r.v24, 285, kNoise);
    EXPECT_NEAR(r.credits, 285, kNoise);
    EXPECT_NEAR(r.fiitax, 2100, kNoise);
    // With taxes of 25,000 the regular tax (1,635) is below the tentative tax: no credit.
    r = computeRow(row({{Depx, 1}, {Pwages, 40000}, {Proptax, 25000}, {Childcare, 2400}}));
    EXPECT_NEAR(r.v27, 465, kNoise);
    EXPECT_EQ(r.v24, 0);
    EXPECT_NEAR(r.fiitax, 2100, kNoise);
    // Other itemized deductions are allowed (the reference rows carry 12,000 of them on
    // separate returns without a minimum tax).
    r = computeRow(row({{Mstat, 6}, {Pwages, 40000}, {Otheritem, 12000}}));
    EXPECT_NEAR(r.v26, 28000, kNoise);
    EXPECT_EQ(r.v27, 0);
}

TEST(TaxsimSurtax, TheSplitOfTheWorkedValues) {
    struct Case {
        Row row;
        double v18, v19, v20, v28;
    };
    const Case cases[] = {
        // Joint, four persons, taxable income 200,000.
        {row({{Mstat, 2}, {Depx, 2}, {Pwages, 213650}}), 200000, 51781.50, 1861.50, 57861.50},
        // Single, 120,000: the exemption's recapture complete at 574.
        {row({{Pwages, 125300}}), 120000, 31071.50, 574, 34174},
        // Separate at the end of the band's recapture, 123,570.
        {row({{Mstat, 6}, {Pwages, 123570 + 4775}}), 123570, 32490.35, 0, 36708.85},
        // Single in the 28% band: no surtax.
        {row({{Pwages, 35300}}), 30000, 5871.50, 0, 5871.50},
    };
    for (const Case& c : cases) {
        const Results r = computeRow(c.row);
        EXPECT_NEAR(r.v18, c.v18, kNoise);
        EXPECT_NEAR(r.v19, c.v19, kNoise);
        EXPECT_NEAR(r.v20, c.v20, kNoise);
        EXPECT_NEAR(r.v28, c.v28, kNoise);
    }
}

TEST(TaxsimMarginal, EachMtrCode) {
    // Joint, wages 40,000 and 20,000, taxable income 50,450: the 28% band.
    const Row joint = row({{Mstat, 2},
                           {Pwages, 40000},
                           {Swages, 20000},
                           {Dividends, 100},
                           {Intrec, 100},
                           {Otherprop, 100},
                           {Ltcg, 100}});
    // Single itemizing 10,000 on wages 50,000: taxable income 37,950, the 28% band.
    const Row itemizer =
        row({{Pwages, 50000}, {Proptax, 3000}, {Mortgage, 6000}, {Otheritem, 1000}});
    struct Case {
        Row base;
        double mtr, frate, ficar;
    };
    const Case cases[] = {
        {joint, 85, 28, 15.3},
        {joint, 86, 28, 15.3},
        {joint, 11, 28, 15.3},
        {joint, 12, 28, 0},
        {joint, 14, 28, 0},
        {joint, 17, 28, 0},
        {joint, 70, 28, 0},
        {joint, 0, 0, 0},
        {itemizer, 56, -28, 0},
        {itemizer, 66, -28, 0},
        // A deduction on a return that does not itemize changes nothing.
        {joint, 56, 0, 0},
        {joint, 66, 0, 0},
    };
    for (const Case& c : cases) {
        Row r = c.base;
        r[Mtr] = c.mtr;
        ASSERT_FALSE(checkRow(r)) << c.mtr;
        const Results out = computeRow(r);
        EXPECT_NEAR(out.frate, c.frate, 0.005) << c.mtr;
        EXPECT_NEAR(out.ficar, c.ficar, 0.005) << c.mtr;
    }
    // The default is the taxpayer's wages; a code the calculator does not know is refused.
    EXPECT_EQ(Row{}[Mtr], 85);
    Row unknown = joint;
    unknown[Mtr] = 99;
    const auto problem = checkRow(unknown);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->column, Mtr);
}

// Double precision: for wages from 0 to 10,000,000,000 of each status the rate for one more
// cent is the statutory rate but within a dollar of a kink (the first dollar of taxable income,
// the band limits, the end of the exemptions' recapture).
TEST(TaxsimMarginal, AWageSweepOfEachStatusGivesTheStatutoryRate) {
    struct Status {
        double mstat;
        double below;  // standard deduction and exemptions
        double limits[3];
        double persons;
    };
    const Status statuses[] = {{2, 5450 + 4100, {32450, 78400, 162770}, 2},
                               {1, 3250 + 2050, {19450, 47050, 97620}, 1},
                               {6, 2725 + 2050, {16225, 39200, 123570}, 1},
                               {3, 4750 + 2050, {26050, 67200, 134930}, 1}};
    int checked = 0;
    for (const Status& s : statuses) {
        const double recaptureEnd = s.limits[2] + 574 * s.persons / 0.05;
        const double kinks[] = {0, s.limits[0], s.limits[1], s.limits[2], recaptureEnd};
        for (double wages = 1; wages <= 1e10; wages *= 1.013) {
            for (double w : {wages, std::round(wages)}) {
                const double ti = w - s.below;
                bool nearKink = false;
                for (double k : kinks) nearKink = nearKink || std::fabs(ti - k) <= 1;
                if (nearKink) continue;
                const double rate = ti < 0               ? 0
                                    : ti <= s.limits[0]  ? 15
                                    : ti <= s.limits[1]  ? 28
                                    : ti <= recaptureEnd ? 33
                                                         : 28;
                const Results r = computeRow(row({{Mstat, s.mstat}, {Pwages, w}}));
                ASSERT_NEAR(r.frate, rate, 0.005) << s.mstat << " " << w;
                ++checked;
            }
        }
        // And at the largest amount accepted.
        const Results top = computeRow(row({{Mstat, s.mstat}, {Pwages, kLargestRowAmount}}));
        EXPECT_NEAR(top.frate, 28, 0.005);
    }
    EXPECT_GT(checked, 10000);
    // The example: a joint return with wages of 961,588,102 is at 28%.
    EXPECT_NEAR(computeRow(row({{Mstat, 2}, {Pwages, 961588102}})).frate, 28, 0.005);
}

TEST(TaxsimDependents, ByAgeForBothCredits) {
    // Head of household, AGI 25,000 (22%), child care 6,000.
    const Row base = row({{Depx, 2}, {Pwages, 25000}, {Childcare, 6000}});
    struct Case {
        const char* what;
        std::initializer_list<std::pair<Column, double>> columns;
        double care;
    };
    const Case cases[] = {
        {"no ages: both dependents", {}, 1056},
        {"one under 13, one 15", {{Age1, 5}, {Age2, 15}}, 528},
        {"both under 13", {{Age1, 5}, {Age2, 12}}, 1056},
        {"an age of 0 is no age", {{Age1, 5}, {Age2, 0}}, 528},
        {"dep13 without ages", {{Dep13, 1}}, 528},
        {"ages win over dep13", {{Dep13, 1}, {Age1, 3}, {Age2, 4}}, 1056},
        {"dep17 and dep18 change nothing", {{Dep17, 1}, {Dep18, 1}}, 1056},
    };
    for (const Case& c : cases) {
        Row r = base;
        for (const auto& [col, v] : c.columns) r[col] = v;
        ASSERT_FALSE(checkRow(r)) << c.what;
        EXPECT_NEAR(computeRow(r).v24, c.care, kNoise) << c.what;
    }
    // The earned income credit needs a child under 19: 953 at wages 9,000.
    Row eic = row({{Depx, 1}, {Pwages, 9000}});
    EXPECT_NEAR(computeRow(eic).v25, 953, kNoise);
    eic[Age1] = 18;
    EXPECT_NEAR(computeRow(eic).v25, 953, kNoise);
    eic[Age1] = 19;
    EXPECT_EQ(computeRow(eic).v25, 0);
    eic[Age2] = 2;
    EXPECT_NEAR(computeRow(eic).v25, 953, kNoise);
    // A negative age or a count that is not whole is refused.
    for (const auto& [col, v] : {std::pair{Age1, -1.0}, std::pair{Dep13, 1.5}}) {
        Row bad = base;
        bad[col] = v;
        const auto problem = checkRow(bad);
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->column, col);
    }
}

TEST(TaxsimIncomes, BusinessIncomesUnemploymentAndSCorporations) {
    // Business incomes are self-employment earnings on line 1, the person's own.
    const Results business = computeRow(row({{Pbusinc, 10000}}));
    const Results selfEmployed = computeRow(row({{Psemp, 10000}}));
    EXPECT_EQ(business.fiitax, selfEmployed.fiitax);
    EXPECT_EQ(business.fica, selfEmployed.fica);
    EXPECT_EQ(computeRow(row({{Sprofinc, 10000}, {Mstat, 2}})).fica,
              computeRow(row({{Ssemp, 10000}, {Mstat, 2}})).fica);
    // S corporation income is on line 5: taxed, no payroll tax.
    Results r = computeRow(row({{Scorp, 35300}}));
    EXPECT_NEAR(r.v28, 5871.50, kNoise);
    EXPECT_EQ(r.fica, 0);
    // Unemployment compensation, the older column as the newer ones, all in AGI (v11).
    r = computeRow(row({{Ui, 20000}, {Pui, 10000}, {Sui, 5300}}));
    EXPECT_NEAR(r.v10, 35300, kNoise);
    EXPECT_NEAR(r.v11, 35300, kNoise);
    EXPECT_NEAR(r.v28, 5871.50, kNoise);
}

}  // namespace
}  // namespace quorvale
