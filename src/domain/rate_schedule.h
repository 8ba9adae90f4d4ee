#pragma once
// The four rate schedules of a law (tax_law.h), one per filing status, and the tax they give.
#include <algorithm>
#include <cstddef>
#include <optional>

#include "console/number_forms.h"
#include "domain/tax_engine.h"
#include "domain/tax_law.h"

namespace quorvale {

// The schedule of filing status 1 to 4, or nullptr for any other status.
inline const RateSchedule* rateScheduleFor(FilingStatus filingStatus,
                                           const TaxLaw& law = kTaxLaw1990) {
    if (!isFilingStatus(filingStatus)) return nullptr;
    return &law.schedules[static_cast<std::size_t>(filingStatus) - 1];
}

// What a schedule gives for one taxable income.
struct ScheduleTax {
    // Absent when the income is not above 0: the tax is then the caller's (page 4 sets 0).
    std::optional<float> tax;
    int ratePercent = 0;
    const RateBand* band = nullptr;
};

// The tax and bracket for a filing status, taxable income and number of persons claimed;
// nothing outside statuses 1 to 4. An income of 0 falls in band 1 and reports its rate, 15.
[[gnu::always_inline]] inline std::optional<ScheduleTax> scheduleTax(
    FilingStatus filingStatus, float taxableIncome, float exemptionPersons,
    const TaxLaw& law = kTaxLaw1990) {
    const RateSchedule* schedule = rateScheduleFor(filingStatus, law);
    if (!schedule) return std::nullopt;
    const double ti = taxableIncome;
    // An income that is no number at all falls through to the top band, like a huge one.
    std::size_t b = 0;
    for (std::size_t i = 0; i + 1 < schedule->bandCount; ++i)
        b += std::size_t{!(ti <= schedule->bands[i].upperLimit)};
    const RateBand& band = schedule->bands[b];
    ScheduleTax result{std::nullopt, band.ratePercent, &band};
    if (b == 0 && !(ti > 0)) return result;
    const float tax = toSingle(band.rate * ti + band.adjustment);
    if (b != schedule->recaptureBand) {
        result.tax = tax;
        return result;
    }
    const float recapture = toSingle(schedule->recaptureRate * ti + schedule->recaptureAdjustment);
    const float cap = toSingle(schedule->recapturePerPerson * exemptionPersons);
    result.tax = toSingle(static_cast<double>(tax) + std::min(recapture, cap));
    return result;
}

// Line 21 and the bracket (rate and its three texts) for a filing status, taxable income and
// number of persons; a taxable income that is not above 0 gives band 1 and no tax (page 4 sets
// 0). Nothing outside statuses 1 to 4: the caller's values stand.
[[gnu::always_inline]] inline std::optional<TaxDue> computeTax(FilingStatus filingStatus,
                                                               float taxableIncome,
                                                               float exemptionPersons,
                                                               const TaxLaw& law = kTaxLaw1990) {
    const std::optional<ScheduleTax> result =
        scheduleTax(filingStatus, taxableIncome, exemptionPersons, law);
    if (!result) return std::nullopt;
    const RateBand& band = *result->band;
    return TaxDue{result->tax,
                  Bracket{result->ratePercent, band.beginsText, band.endsText, band.description}};
}

// The schedule's tax in the law's own decimals (the batch's double precision, or wider): the
// band's base plus its rate times the income above its lower limit, and above band 3 the
// recapture of the exemptions, at most the top rate of an exemption per person. The bands are
// the same as scheduleTax's, limits included.
template <class T>
struct ExactScheduleTax {
    std::optional<T> tax;  // absent when the income is not above 0
    const RateBand* band = nullptr;
};
template <class T>
[[gnu::always_inline]] inline std::optional<ExactScheduleTax<T>> exactScheduleTax(
    FilingStatus filingStatus, T taxableIncome, T exemptionPersons,
    const TaxLaw& law = kTaxLaw1990) {
    const RateSchedule* schedule = rateScheduleFor(filingStatus, law);
    if (!schedule) return std::nullopt;
    const law::Bands& exact = law.exactBands[static_cast<std::size_t>(filingStatus) - 1];
    const T ti = taxableIncome;
    std::size_t b = 0;
    for (std::size_t i = 0; i + 1 < exact.count; ++i) b += std::size_t{!(ti <= exact.limits[i])};
    ExactScheduleTax<T> result{std::nullopt, &schedule->bands[b]};
    if (b == 0 && !(ti > 0)) return result;
    const T lower = b == 0 ? T{0} : static_cast<T>(exact.limits[b - 1]);
    T tax = static_cast<T>(exact.bases[b]) + static_cast<T>(exact.rates[b]) * (ti - lower);
    if (b == exact.recaptureBand)
        tax += std::min(static_cast<T>(law.law.surtaxRate) * (ti - lower),
                        static_cast<T>(schedule->recapturePerPerson) * exemptionPersons);
    result.tax = tax;
    return result;
}

}  // namespace quorvale
