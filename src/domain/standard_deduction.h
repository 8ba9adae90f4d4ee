#pragma once
// The standard deduction of a law, raised for age and blindness, against the itemized total.
#include <concepts>
#include <cstddef>

#include "console/number_forms.h"
#include "domain/number_type.h"
#include "domain/tax_law.h"

namespace quorvale {

namespace detail {

inline std::size_t statusRow(FilingStatus filingStatus) {
    return isFilingStatus(filingStatus) ? static_cast<std::size_t>(filingStatus) : 0;
}

}  // namespace detail

// The standard deduction for filing status 1 to 4; 0 for any other.
inline float standardDeduction(FilingStatus filingStatus, const TaxLaw& law = kTaxLaw1990) {
    return law.standardDeduction[detail::statusRow(filingStatus)];
}
// What each yes on the age and blindness screen adds for the filing status; 0 for any other.
inline float ageBlindUnit(FilingStatus filingStatus, const TaxLaw& law = kTaxLaw1990) {
    return law.ageBlindUnit[detail::statusRow(filingStatus)];
}

// Line 18: the larger of the itemized total and the standard deduction plus the increase.
template <class T>
struct BasicDeductionChoice {
    T standard = 0;  // the status's amount plus the increase
    bool standardUsed = false;
    T total = 0;
};
using DeductionChoice = BasicDeductionChoice<float>;
template <std::floating_point T>
inline BasicDeductionChoice<T> chooseDeduction(FilingStatus filingStatus, T itemized,
                                               T ageBlindIncrease,
                                               const TaxLaw& law = kTaxLaw1990) {
    BasicDeductionChoice<T> choice;
    choice.standard =
        stored<T>(static_cast<Wide<T>>(standardDeduction(filingStatus, law)) + ageBlindIncrease);
    choice.standardUsed = isFilingStatus(filingStatus) && itemized < choice.standard;
    choice.total = choice.standardUsed ? choice.standard : itemized;
    return choice;
}
inline DeductionChoice chooseDeduction(FilingStatus filingStatus, float itemized,
                                       float ageBlindIncrease, const TaxLaw& law = kTaxLaw1990) {
    return chooseDeduction<float>(filingStatus, itemized, ageBlindIncrease, law);
}

}  // namespace quorvale
