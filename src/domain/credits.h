#pragma once
// The 1990 credits and the taxable part of social security benefits, from the law's records:
// what the batch calculator adds to the form's lines.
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

}  // namespace quorvale
