#pragma once
// The four rate schedules of a law (tax_law.h), one per filing status, and the tax they give.
#include <algorithm>
#include <cstddef>
#include <optional>

#include "console/number_forms.h"
#include "domain/number_type.h"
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

// The band of the schedule a taxable income falls in; an income that is no number at all falls
// through to the top band, like a huge one.
[[gnu::always_inline]] inline std::size_t bandOf(const RateSchedule& schedule, double ti) {
    std::size_t b = 0;
    for (std::size_t i = 0; i + 1 < schedule.bandCount; ++i)
        b += std::size_t{!(ti <= schedule.bands[i].upperLimit)};
    return b;
}
// Whether the schedule gives a tax in the band: not for an income in band 1 that is not above
// 0 (the tax is then the caller's: page 4 sets 0).
template <class T>
[[gnu::always_inline]] inline bool taxedInBand(std::size_t b, T ti) {
    return !(b == 0 && !(ti > 0));
}
// The schedule's tax for an income in band b.
[[gnu::always_inline]] inline float bandTax(const RateSchedule& schedule, std::size_t b, double ti,
                                            float exemptionPersons) {
    const RateBand& band = schedule.bands[b];
    const float tax = stored<float>(band.rate * ti + band.adjustment);
    if (b != schedule.recaptureBand) return tax;
    const float recapture =
        stored<float>(schedule.recaptureRate * ti + schedule.recaptureAdjustment);
    const float cap = stored<float>(schedule.recapturePerPerson * exemptionPersons);
    return stored<float>(static_cast<double>(tax) + std::min(recapture, cap));
}

// The tax and bracket for a filing status, taxable income and number of persons claimed;
// nothing outside statuses 1 to 4. An income of 0 falls in band 1 and reports its rate, 15.
[[gnu::always_inline]] inline std::optional<ScheduleTax> scheduleTax(
    FilingStatus filingStatus, float taxableIncome, float exemptionPersons,
    const TaxLaw& law = kTaxLaw1990) {
    const RateSchedule* schedule = rateScheduleFor(filingStatus, law);
    if (!schedule) return std::nullopt;
    const double ti = taxableIncome;
    const std::size_t b = bandOf(*schedule, ti);
    const RateBand& band = schedule->bands[b];
    ScheduleTax result{std::nullopt, band.ratePercent, &band};
    if (!taxedInBand(b, ti)) return result;
    result.tax = bandTax(*schedule, b, ti, exemptionPersons);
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
// The band of the law's exact schedule for the status (1 to 4) an income falls in, and the tax
// in it.
template <class T>
[[gnu::always_inline]] inline std::size_t exactBandOf(const law::Bands& exact, T ti) {
    std::size_t b = 0;
    for (std::size_t i = 0; i + 1 < exact.count; ++i) b += std::size_t{!(ti <= exact.limits[i])};
    return b;
}
template <class T>
[[gnu::always_inline]] inline T exactBandTax(const law::Bands& exact, std::size_t b, T ti,
                                             T exemptionPersons, const RateSchedule& schedule,
                                             const TaxLaw& law) {
    const T lower = b == 0 ? T{0} : static_cast<T>(exact.limits[b - 1]);
    T tax = static_cast<T>(exact.bases[b]) + static_cast<T>(exact.rates[b]) * (ti - lower);
    if (b == exact.recaptureBand)
        tax += std::min(static_cast<T>(law.law.surtaxRate) * (ti - lower),
                        static_cast<T>(schedule.recapturePerPerson) * exemptionPersons);
    return tax;
}
template <class T>
[[gnu::always_inline]] inline std::optional<ExactScheduleTax<T>> exactScheduleTax(
    FilingStatus filingStatus, T taxableIncome, T exemptionPersons,
    const TaxLaw& law = kTaxLaw1990) {
    const RateSchedule* schedule = rateScheduleFor(filingStatus, law);
    if (!schedule) return std::nullopt;
    const law::Bands& exact = law.exactBands[static_cast<std::size_t>(filingStatus) - 1];
    const T ti = taxableIncome;
    const std::size_t b = exactBandOf(exact, ti);
    ExactScheduleTax<T> result{std::nullopt, &schedule->bands[b]};
    if (taxedInBand(b, ti))
        result.tax = exactBandTax(exact, b, ti, exemptionPersons, *schedule, law);
    return result;
}

}  // namespace quorvale
