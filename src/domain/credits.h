#pragma once
// The 1990 credits and the taxable part of social security benefits, from the law's records:
// what the batch calculator adds to the form's lines.
#include <algorithm>
#include <cmath>

#include "domain/law1990.h"

namespace quorvale {

// To the cent, halves away from zero; never -0.00.
double cents(double x);

// The taxable part of social security benefits: the smaller of half the benefits and half of
// what other income plus half the benefits exceeds the status's base.
double taxableBenefits(double benefits, double otherIncome, FilingStatus filingStatus,
                       const Law& law = kLaw1990);
// The earned income credit: the rate of earnings up to the limit, at most the maximum, less the
// phase-out rate of the larger of AGI and earnings above its start; never below 0. Only with a
// child and not on a separate return (the caller decides).
double earnedIncomeCredit(double earned, double adjustedGrossIncome, const Law& law = kLaw1990);
// The child and dependent care credit's rate in percent: the maximum, one step lower for each
// phase-down step of AGI (or part of one) above its start, down to the minimum.
double careCreditRate(double adjustedGrossIncome, const Law& law = kLaw1990);
// The credit before the limit of the tax: expenses up to the limit for one dependent or for two
// or more, no more than the earnings limit, at careCreditRate.
double careCredit(double expenses, int dependents, double adjustedGrossIncome, double earningsLimit,
                  const Law& law = kLaw1990);

// The same rules unrounded, in the caller's number type: the batch calculator rounds only what
// it writes, and its marginal rates difference two evaluations a cent apart.
template <class T>
T taxableBenefitsOf(T benefits, T otherIncome, FilingStatus filingStatus,
                    const Law& law = kLaw1990) {
    if (!(benefits > 0)) return 0;
    const T base = static_cast<T>(law.socialSecurityBase.of(filingStatus));
    const T excess = otherIncome + benefits / 2 - base;
    if (!(excess > 0)) return 0;
    return std::min(benefits / 2, excess / 2);
}
template <class T>
T earnedIncomeCreditOf(T earned, T adjustedGrossIncome, const Law& law = kLaw1990) {
    if (!(earned > 0)) return 0;
    const auto& e = law.eitc;
    T credit = std::min(static_cast<T>(e.rate) * std::min(earned, static_cast<T>(e.earnedLimit)),
                        static_cast<T>(e.maximum));
    const T over = std::max(adjustedGrossIncome, earned) - static_cast<T>(e.phaseOutStart);
    if (over > 0) credit -= static_cast<T>(e.phaseOutRate) * over;
    return credit > 0 ? credit : 0;
}
template <class T>
T careCreditRateOf(T adjustedGrossIncome, const Law& law = kLaw1990) {
    // In whole percent, so that the steps are exact.
    const auto& c = law.careCredit;
    const T most = std::round(static_cast<T>(c.maximumRate) * 100);
    const T least = std::round(static_cast<T>(c.minimumRate) * 100);
    const T step = std::round(static_cast<T>(c.rateStep) * 100);
    const T over = adjustedGrossIncome - static_cast<T>(c.phaseDownStart);
    const T points = over > 0 ? std::ceil(over / static_cast<T>(c.phaseDownStep)) : 0;
    return std::max(least, most - points * step);
}
template <class T>
T careCreditOf(T expenses, int dependents, T adjustedGrossIncome, T earningsLimit,
               const Law& law = kLaw1990) {
    if (dependents < 1 || !(expenses > 0) || !(earningsLimit > 0)) return 0;
    const T limit = static_cast<T>(dependents == 1 ? law.careCredit.oneDependentLimit
                                                   : law.careCredit.moreDependentsLimit);
    const T counted = std::min({expenses, limit, earningsLimit});
    return counted * careCreditRateOf(adjustedGrossIncome, law) / 100;
}

}  // namespace quorvale
