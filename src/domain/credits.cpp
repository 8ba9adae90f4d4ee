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
    return taxableBenefitsOf(benefits, otherIncome, filingStatus, law);
}

double earnedIncomeCredit(double earned, double adjustedGrossIncome, const Law& law) {
    return cents(earnedIncomeCreditOf(earned, adjustedGrossIncome, law));
}

double careCreditRate(double adjustedGrossIncome, const Law& law) {
    return careCreditRateOf(adjustedGrossIncome, law);
}

double careCredit(double expenses, int dependents, double adjustedGrossIncome, double earningsLimit,
                  const Law& law) {
    return cents(careCreditOf(expenses, dependents, adjustedGrossIncome, earningsLimit, law));
}

}  // namespace quorvale
