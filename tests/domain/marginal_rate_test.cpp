#include "domain/marginal_rate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "domain/surtax_split.h"

namespace quorvale {
namespace {

// A joint return of wages alone taxed by the 1990 schedule, in the number type T: the standard
// deduction and two exemptions, 15% and 28%, the band's recapture and the exemptions'.
template <class T>
T jointTaxOnWages(T wages) {
    const T ti = wages - T(5450) - T(2 * 2050);
    if (!(ti > 0)) return 0;
    return T(0.15) * std::min(ti, T(32450)) + T(0.28) * std::max(ti - T(32450), T(0)) +
           T(0.05) * std::clamp(ti - T(78400), T(0), T(84370)) +
           std::min(T(0.05) * std::max(ti - T(162770), T(0)), T(0.28) * T(2050) * T(2));
}

TEST(MarginalRate, ALinearTaxGivesItsRate) {
    // Dividing by the step actually taken: in double right to 0.01 point up to ten billion, in
    // long double to 0.0001 point up to a hundred billion.
    for (double x : {0.0, 1.0, 12345.67, 1e6, 961588102.0, 1e10}) {
        EXPECT_NEAR(centRate(x, [](double v) { return 0.28 * v; }), 28, 0.01) << x;
        EXPECT_NEAR(centRate(static_cast<long double>(x), [](long double v) { return 0.28L * v; }),
                    28, 1e-4)
            << x;
    }
    EXPECT_NEAR(centRate(1e11L, [](long double v) { return 0.28L * v; }), 28, 1e-4);
}

TEST(MarginalRate, TheScheduleRatesUpToTenBillionInLongDouble) {
    // 9,550 of wages is the standard deduction and two exemptions: the next cent is taxed.
    struct Row {
        double wages, rate;
    } rows[] = {
        {20000, 15},     {60000, 28},         {150000, 33}, {190000, 33},  {200000, 28},
        {961588102, 28}, {9999999999.99, 28}, {5000, 0},    {9550.00, 15},
    };
    for (const Row& r : rows) {
        const long double x = r.wages;
        EXPECT_NEAR(centRate(x, [](long double v) { return jointTaxOnWages(v); }), r.rate, 1e-4)
            << r.wages;
    }
}

TEST(MarginalRate, DoubleStaysWithinTheSecondDecimalOnTheBareSchedule) {
    // The reason the batch evaluates its pair in long double: double keeps the bare schedule
    // within 0.01 point, with little to spare.
    double worst = 0;
    for (double w = 1e6; w <= 1e10; w *= 1.001) {
        const double x = std::round(w * 100) / 100;
        worst = std::max(worst,
                         std::fabs(centRate(x, [](double v) { return jointTaxOnWages(v); }) - 28));
    }
    EXPECT_LT(worst, 0.01);
}

TEST(MarginalRate, AgreesWithTheSurtaxSplit) {
    // The split in double at incomes where double has room to spare.
    for (double ti : {10000.0, 50000.0, 100000.0, 170000.0, 400000.0})
        EXPECT_NEAR(centRate(ti,
                             [](double v) {
                                 return surtaxSplit(FilingStatus::MarriedJointly, v, 2).total();
                             }),
                    ti < 32450    ? 15
                    : ti < 78400  ? 28
                    : ti < 162770 ? 33
                    : ti < 185730 ? 33
                                  : 28,
                    1e-6)
            << ti;
}

}  // namespace
}  // namespace quorvale
