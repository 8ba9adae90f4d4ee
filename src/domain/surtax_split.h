#pragma once
// The 1990 schedule tax taken apart as the reference calculator reports it: the tax by the 15%
// and 28% rates alone (v19), the part of the 5% surtax that takes back the benefit of the 15%
// band, and the part that takes back the exemptions (v20). The three add up to the schedule's
// tax (line 21, v28). Pure and allocation-free; double precision, unrounded.
#include <algorithm>
#include <cstddef>

#include "domain/law1990.h"

namespace quorvale {

struct SurtaxSplit {
    double regularTax = 0;       // v19: the taxable income by the 15% and 28% rates alone
    double bandRecapture = 0;    // the surtax up to the 15% band's benefit
    double exemptionSurtax = 0;  // v20: the surtax after that, up to 574 per person
    constexpr double total() const { return regularTax + bandRecapture + exemptionSurtax; }
};

// Where the band's recapture is complete and the exemptions' begins: 162,770 joint, 97,620
// single, 123,570 separate, 134,930 head of household.
constexpr double bandRecaptureEnd(FilingStatus status, const Law& law = kLaw1990) {
    return law.surtaxStart.of(status) + law.surtaxBandRecapture.of(status) / law.surtaxRate;
}

// The split for a status, taxable income (v18) and number of persons claimed. A taxable income
// that is not above 0, or a return without a status, pays nothing.
constexpr SurtaxSplit surtaxSplit(FilingStatus status, double taxableIncome, double persons,
                                  const Law& law = kLaw1990) {
    SurtaxSplit s;
    if (!(taxableIncome > 0) || !isFilingStatus(status)) return s;
    const std::size_t n = law.rateCount;
    for (std::size_t i = 0; i < n; ++i) {
        const double lower = i == 0 ? 0 : law.bracketLimit.of(status)[i - 1];
        const double upper = i + 1 < n ? law.bracketLimit.of(status)[i] : taxableIncome;
        s.regularTax += law.rates[i] * std::max(std::min(taxableIncome, upper) - lower, 0.0);
    }
    if (!(law.surtaxRate > 0)) return s;
    const double start = law.surtaxStart.of(status);
    const double end = bandRecaptureEnd(status, law);
    s.bandRecapture = law.surtaxRate * std::clamp(taxableIncome - start, 0.0, end - start);
    const double cap = law::topRate(law) * law.exemptionAmount * std::max(persons, 0.0);
    s.exemptionSurtax = std::min(law.surtaxRate * std::max(taxableIncome - end, 0.0), cap);
    return s;
}

}  // namespace quorvale
