#pragma once
// The 1990 alternative minimum tax of Form 6251, for the lines a return of this system holds:
// the income for the minimum tax, its exemption with the phase-out, the tentative minimum tax
// and the minimum tax owed beside the regular tax; and the limit it sets on the care credit.
// Pure and allocation-free; double precision, unrounded.
#include <algorithm>
#include <type_traits>

#include "domain/law1990.h"

namespace quorvale {

// What the minimum tax reads of a return, in double precision (or wider).
template <class T = double>
struct BasicMinimumTaxReturn {
    FilingStatus status = FilingStatus::None;
    T adjustedGrossIncome = 0;
    bool itemizes = false;
    // The itemized deductions the minimum tax allows, as the return claims them (medical
    // expenses as typed, at 100%). Taxes (line 10), personal interest (line 12) and
    // miscellaneous deductions (line 16) are not allowed and are not asked for.
    T medicalGross = 0;
    T mortgageInterest = 0;         // line 11
    T investmentInterest = 0;       // line 13
    T charitableContributions = 0;  // line 14
    T casualtyLosses = 0;           // line 15
    T movingExpenses = 0;           // line 17
    T regularTax = 0;               // line 21 (v28)
};

using MinimumTaxReturn = BasicMinimumTaxReturn<>;

template <class T = double>
struct BasicMinimumTax {
    T income = 0;     // income for the minimum tax (v26)
    T exemption = 0;  // after the phase-out
    T tentative = 0;  // tentative minimum tax
    T owed = 0;       // the minimum tax beside the regular tax (v27)
};
using MinimumTax = BasicMinimumTax<>;

// The itemized deductions the minimum tax allows: each counts as at least 0, medical expenses
// above the minimum tax's floor of AGI.
template <class T>
constexpr T minimumTaxDeductions(const BasicMinimumTaxReturn<T>& r, const Law& law = kLaw1990) {
    const auto counted = [](T x) { return std::max(x, T{0}); };
    const T medical =
        counted(counted(r.medicalGross) -
                static_cast<T>(law.minimumTax.medicalFloorRate) * counted(r.adjustedGrossIncome));
    return medical + counted(r.mortgageInterest) + counted(r.investmentInterest) +
           counted(r.charitableContributions) + counted(r.casualtyLosses) +
           counted(r.movingExpenses);
}

// The exemption for an income for the minimum tax: the status's amount less the phase-out
// rate times the income above the status's start, never below 0. No status, no exemption.
template <class T = double>
constexpr T minimumTaxExemption(FilingStatus status, std::type_identity_t<T> income,
                                const Law& law = kLaw1990) {
    if (!isFilingStatus(status)) return 0;
    const auto& amt = law.minimumTax;
    const T over = std::max(income - static_cast<T>(amt.phaseOutStart.of(status)), T{0});
    return std::max(
        static_cast<T>(amt.exemption.of(status)) - static_cast<T>(amt.phaseOutRate) * over, T{0});
}

// The whole computation: the income is AGI less, on a return that itemizes, the deductions the
// minimum tax allows (no standard deduction and no exemptions are taken off); the tentative
// tax is the rate times the income above the exemption; what is owed is the tentative tax
// above the regular tax.
template <class T>
constexpr BasicMinimumTax<T> minimumTax(const BasicMinimumTaxReturn<T>& r,
                                        const Law& law = kLaw1990) {
    BasicMinimumTax<T> m;
    m.income = r.adjustedGrossIncome - (r.itemizes ? minimumTaxDeductions(r, law) : T{0});
    m.exemption = minimumTaxExemption<T>(r.status, m.income, law);
    m.tentative = static_cast<T>(law.minimumTax.rate) * std::max(m.income - m.exemption, T{0});
    m.owed = std::max(m.tentative - r.regularTax, T{0});
    return m;
}

// A credit that may not bring the tax below the tentative minimum tax (the care credit): what
// of it the regular tax above the tentative minimum tax leaves room for.
template <class T = double>
constexpr T creditAboveMinimumTax(std::type_identity_t<T> credit,
                                  std::type_identity_t<T> regularTax,
                                  std::type_identity_t<T> tentative) {
    return std::clamp(credit, T{0}, std::max(regularTax - tentative, T{0}));
}

}  // namespace quorvale
