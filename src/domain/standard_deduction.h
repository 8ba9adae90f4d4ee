#pragma once
// The standard deduction of a law, raised for age and blindness, against the itemized total.
#include <cstddef>

#include "console/number_forms.h"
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
struct DeductionChoice {
    float standard = 0;  // the status's amount plus the increase
    bool standardUsed = false;
    float total = 0;
};
inline DeductionChoice chooseDeduction(FilingStatus filingStatus, float itemized,
                                       float ageBlindIncrease, const TaxLaw& law = kTaxLaw1990) {
    DeductionChoice choice;
    choice.standard =
        toSingle(static_cast<double>(standardDeduction(filingStatus, law)) + ageBlindIncrease);
    choice.standardUsed = isFilingStatus(filingStatus) && itemized < choice.standard;
    choice.total = choice.standardUsed ? choice.standard : itemized;
    return choice;
}

}  // namespace quorvale
