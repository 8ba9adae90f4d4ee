#include "domain/credits.h"

#include <algorithm>
#include <cmath>

namespace quorvale {

double cents(double x) {
    const double c = std::round(x * 100) / 100;
    return c == 0 ? 0 : c;  // never -0.00
}

double taxableBenefits(double benefits, double otherIncome, FilingStatus filingStatus,
                       const Law& law) {
    if (!(benefits > 0)) return 0;
    const double base = law.socialSecurityBase.of(filingStatus);
    const double excess = otherIncome + benefits / 2 - base;
    if (!(excess > 0)) return 0;
    return std::min(benefits / 2, excess / 2);
}

double earnedIncomeCredit(double earned, double adjustedGrossIncome, const Law& law) {
    if (!(earned > 0)) return 0;
    double credit =
        std::min(law.eitc.rate * std::min(earned, law.eitc.earnedLimit), law.eitc.maximum);
    const double over = std::max(adjustedGrossIncome, earned) - law.eitc.phaseOutStart;
    if (over > 0) credit -= law.eitc.phaseOutRate * over;
    return credit > 0 ? cents(credit) : 0;
}

double careCreditRate(double adjustedGrossIncome, const Law& law) {
    // In whole percent, so that the steps are exact.
    const double most = std::round(law.careCredit.maximumRate * 100);
    const double least = std::round(law.careCredit.minimumRate * 100);
    const double step = std::round(law.careCredit.rateStep * 100);
    const double over = adjustedGrossIncome - law.careCredit.phaseDownStart;
    const double points = over > 0 ? std::ceil(over / law.careCredit.phaseDownStep) : 0;
    return std::max(least, most - points * step);
}

double careCredit(double expenses, int dependents, double adjustedGrossIncome, double earningsLimit,
                  const Law& law) {
    if (dependents < 1 || !(expenses > 0) || !(earningsLimit > 0)) return 0;
    const double limit =
        dependents == 1 ? law.careCredit.oneDependentLimit : law.careCredit.moreDependentsLimit;
    const double counted = std::min({expenses, limit, earningsLimit});
    return cents(counted * careCreditRate(adjustedGrossIncome, law) / 100);
}

}  // namespace quorvale
