#pragma once
// The 1990 standard deduction, raised for age and blindness, against the itemized total.
#include "console/number_forms.h"

namespace quorvale {

namespace detail {

struct StatusAmounts {
    float standard;
    float ageBlindUnit;
};

// Indexed by filing status; row 0 is no status.
inline constexpr StatusAmounts kByStatus[] = {
    {0, 0}, {5450, 650}, {3250, 800}, {2725, 650}, {4750, 800},
};

inline const StatusAmounts& amountsFor(int filingStatus) {
    return filingStatus >= 1 && filingStatus <= 4 ? kByStatus[filingStatus] : kByStatus[0];
}

}  // namespace detail

// The standard deduction for filing status 1 to 4; 0 for any other.
inline float standardDeduction(int filingStatus) {
    return detail::amountsFor(filingStatus).standard;
}
// What each yes on the age and blindness screen adds for the filing status; 0 for any other.
inline float ageBlindUnit(int filingStatus) {
    return detail::amountsFor(filingStatus).ageBlindUnit;
}

// Line 18: the larger of the itemized total and the standard deduction plus the increase.
struct DeductionChoice {
    float standard = 0;  // the status's amount plus the increase
    bool standardUsed = false;
    float total = 0;
};
inline DeductionChoice chooseDeduction(int filingStatus, float itemized, float ageBlindIncrease) {
    DeductionChoice choice;
    choice.standard =
        toSingle(static_cast<double>(standardDeduction(filingStatus)) + ageBlindIncrease);
    choice.standardUsed = filingStatus >= 1 && filingStatus <= 4 && itemized < choice.standard;
    choice.total = choice.standardUsed ? choice.standard : itemized;
    return choice;
}

}  // namespace quorvale
