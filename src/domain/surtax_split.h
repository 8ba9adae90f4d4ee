#pragma once
// The 1990 schedule tax taken apart as the reference calculator reports it: the tax by the 15%
// and 28% rates alone (v19), the part of the 5% surtax that takes back the benefit of the 15%
// band, and the part that takes back the exemptions (v20). The three add up to the schedule's
// tax (line 21, v28). Pure and allocation-free; double precision, unrounded.
#include <algorithm>

#include "domain/status_figures.h"
#include "domain/tax_case.h"

namespace quorvale {

// The 1990 figures. They join the law parameter set when it lands, under these names.
struct SurtaxLaw {
    double lowerRate = 0.15;  // rates [0.15, 0.28]
    double topRate = 0.28;
    StatusFigures bracketLimit{32450, 19450, 16225, 26050};  // where the 28% rate begins
    double surtaxRate = 0.05;
    StatusFigures surtaxStart{78400, 47050, 39200, 67200};
    // The benefit of the 15% band the surtax takes back first (a separate return takes back
    // the joint return's, so its 33% band runs to 123,570).
    StatusFigures surtaxBandRecapture{4218.50, 2528.50, 4218.50, 3386.50};
    double exemptionAmount = 2050;  // top rate x this, per person, is the exemptions' recapture
};
inline constexpr SurtaxLaw kSurtax1990{};

struct SurtaxSplit {
    double regularTax = 0;       // v19: the taxable income by the 15% and 28% rates alone
    double bandRecapture = 0;    // the surtax up to the 15% band's benefit
    double exemptionSurtax = 0;  // v20: the surtax after that, up to 574 per person
    constexpr double total() const { return regularTax + bandRecapture + exemptionSurtax; }
};

// Where the band's recapture is complete and the exemptions' begins: 162,770 joint, 97,620
// single, 123,570 separate, 134,930 head of household.
constexpr double bandRecaptureEnd(FilingStatus status, const SurtaxLaw& law = kSurtax1990) {
    return law.surtaxStart.of(status) + law.surtaxBandRecapture.of(status) / law.surtaxRate;
}

// The split for a status, taxable income (v18) and number of persons claimed. A taxable income
// that is not above 0, or a return without a status, pays nothing.
constexpr SurtaxSplit surtaxSplit(FilingStatus status, double taxableIncome, double persons,
                                  const SurtaxLaw& law = kSurtax1990) {
    SurtaxSplit s;
    if (!(taxableIncome > 0) || status == FilingStatus::None) return s;
    const double limit = law.bracketLimit.of(status);
    s.regularTax = law.lowerRate * std::min(taxableIncome, limit) +
                   law.topRate * std::max(taxableIncome - limit, 0.0);
    const double start = law.surtaxStart.of(status);
    const double end = bandRecaptureEnd(status, law);
    s.bandRecapture = law.surtaxRate * std::clamp(taxableIncome - start, 0.0, end - start);
    const double cap = law.topRate * law.exemptionAmount * std::max(persons, 0.0);
    s.exemptionSurtax = std::min(law.surtaxRate * std::max(taxableIncome - end, 0.0), cap);
    return s;
}

}  // namespace quorvale
