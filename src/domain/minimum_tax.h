#pragma once
// The 1990 alternative minimum tax of Form 6251, for the lines a return of this system holds:
// the income for the minimum tax, its exemption with the phase-out, the tentative minimum tax
// and the minimum tax owed beside the regular tax; and the limit it sets on the care credit.
// Pure and allocation-free; double precision, unrounded.
#include <algorithm>

#include "domain/law1990.h"

namespace quorvale {

// What the minimum tax reads of a return.
struct MinimumTaxReturn {
    FilingStatus status = FilingStatus::None;
    double adjustedGrossIncome = 0;
    bool itemizes = false;
    // The itemized deductions the minimum tax allows, as the return claims them (medical
    // expenses as typed, at 100%). Taxes (line 10), personal interest (line 12) and
    // miscellaneous deductions (line 16) are not allowed and are not asked for.
    double medicalGross = 0;
    double mortgageInterest = 0;         // line 11
    double investmentInterest = 0;       // line 13
    double charitableContributions = 0;  // line 14
    double casualtyLosses = 0;           // line 15
    double movingExpenses = 0;           // line 17
    double regularTax = 0;               // line 21 (v28)
};

struct MinimumTax {
    double income = 0;     // income for the minimum tax (v26)
    double exemption = 0;  // after the phase-out
    double tentative = 0;  // tentative minimum tax
    double owed = 0;       // the minimum tax beside the regular tax (v27)
};

// The itemized deductions the minimum tax allows: each counts as at least 0, medical expenses
// above the minimum tax's floor of AGI.
constexpr double minimumTaxDeductions(const MinimumTaxReturn& r, const Law& law = kLaw1990) {
    const auto counted = [](double x) { return std::max(x, 0.0); };
    const double medical = counted(counted(r.medicalGross) - law.minimumTax.medicalFloorRate *
                                                                 counted(r.adjustedGrossIncome));
    return medical + counted(r.mortgageInterest) + counted(r.investmentInterest) +
           counted(r.charitableContributions) + counted(r.casualtyLosses) +
           counted(r.movingExpenses);
}

// The exemption for an income for the minimum tax: the status's amount less the phase-out
// rate times the income above the status's start, never below 0. No status, no exemption.
constexpr double minimumTaxExemption(FilingStatus status, double income,
                                     const Law& law = kLaw1990) {
    if (!isFilingStatus(status)) return 0;
    const auto& amt = law.minimumTax;
    const double over = std::max(income - amt.phaseOutStart.of(status), 0.0);
    return std::max(amt.exemption.of(status) - amt.phaseOutRate * over, 0.0);
}

// The whole computation: the income is AGI less, on a return that itemizes, the deductions the
// minimum tax allows (no standard deduction and no exemptions are taken off); the tentative
// tax is the rate times the income above the exemption; what is owed is the tentative tax
// above the regular tax.
constexpr MinimumTax minimumTax(const MinimumTaxReturn& r, const Law& law = kLaw1990) {
    MinimumTax m;
    m.income = r.adjustedGrossIncome - (r.itemizes ? minimumTaxDeductions(r, law) : 0.0);
    m.exemption = minimumTaxExemption(r.status, m.income, law);
    m.tentative = law.minimumTax.rate * std::max(m.income - m.exemption, 0.0);
    m.owed = std::max(m.tentative - r.regularTax, 0.0);
    return m;
}

// A credit that may not bring the tax below the tentative minimum tax (the care credit): what
// of it the regular tax above the tentative minimum tax leaves room for.
constexpr double creditAboveMinimumTax(double credit, double regularTax, double tentative) {
    return std::clamp(credit, 0.0, std::max(regularTax - tentative, 0.0));
}

}  // namespace quorvale
