#pragma once
// The four 1990 rate schedules, one per filing status, and the tax they give.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include "console/number_forms.h"
#include "domain/tax_engine.h"

namespace quorvale {

// One band of a schedule: taxable income above the limit of the band below, up to its own.
struct RateBand {
    float upperLimit;  // inclusive; infinite for the top band
    double base;       // the tax at the band's lower limit
    // The tax in the band is rate x income + adjustment (the adjustment is the base less the
    // rate times the lower limit). Bands 1 and 2 hold both as singles, bands 3 and 4 as doubles:
    // that is what makes the tax come out to the cent at every limit.
    double rate;
    double adjustment;
    int ratePercent;  // the bracket shown: 15, 28 or 33
    std::string_view beginsText;
    std::string_view endsText;
    std::string_view description;
};

struct RateSchedule {
    std::string_view name;
    std::array<RateBand, 4> bands;
    // Above band 3 the exemptions are recaptured: 5% of the income above band 3, as
    // recaptureRate x income + recaptureAdjustment, but at most recapturePerPerson per person.
    double recaptureRate;
    double recaptureAdjustment;
    double recapturePerPerson;
};

// The tables are here rather than in a source file so that the engine's tax step compiles to a
// few instructions wherever it is used.
namespace detail {

// A decimal constant as a single-precision number holds it.
constexpr double single(double x) { return static_cast<float>(x); }

// The adjustments are whole cents; this drops the binary noise of base - rate x limit.
constexpr double cents(double x) {
    const long long c = static_cast<long long>(x < 0 ? x * 100 - 0.5 : x * 100 + 0.5);
    return static_cast<double>(c) / 100;
}

struct BandTexts {
    std::string_view begins, ends, description;
};

// limits: the upper limits of bands 1 to 3; bases: the bases of bands 2 to 4.
constexpr RateSchedule makeSchedule(std::string_view name, std::array<double, 3> limits,
                                    std::array<double, 3> bases,
                                    const std::array<BandTexts, 4>& texts) {
    constexpr double kRates[4] = {single(0.15), single(0.28), 0.33, 0.28};
    constexpr int kPercents[4] = {15, 28, 33, 28};
    RateSchedule s{name, {}, 0.05, 0, 574};
    for (int i = 0; i < 4; ++i) {
        const double lower = i == 0 ? 0 : limits[i - 1];
        const double base = i == 0 ? 0 : bases[i - 1];
        double adjustment = cents(base - kRates[i] * lower);
        if (i < 2) adjustment = single(adjustment);
        s.bands[i] =
            RateBand{i < 3 ? static_cast<float>(limits[i]) : std::numeric_limits<float>::infinity(),
                     base,
                     kRates[i],
                     adjustment,
                     kPercents[i],
                     texts[i].begins,
                     texts[i].ends,
                     texts[i].description};
    }
    s.recaptureAdjustment = -cents(s.recaptureRate * limits[2]);
    return s;
}

inline constexpr std::array<RateSchedule, 4> kSchedules = {
    makeSchedule(
        "Married Filing Jointly", {32450, 78400, 162770}, {4867.50, 17733.50, 45575.60},
        {{{"$ 0", "$32,450", "            15% of amount over $ 0 "},
          {"$32,450", "$78,400", "      $4,867.50 + 28% of amount over $32,450"},
          {"$78,400", "$162,770", "     $17,733.50 + 33% of amount over $78,400"},
          {"$162,770", " [No limit]", "$45,576 +28% of Amt over $162,770 +Recapture Exmptns"}}}),
    makeSchedule(
        "Single Filer", {19450, 47050, 97620}, {2917.50, 10645.50, 27333.60},
        {{{"$ 0", "$19,450", "            15% of amount over $ 0 "},
          {"$19,450", "$47,050", "      $2,917.50 + 28% of amount over $19,450"},
          {"$47,050", "$97,620", "     $10,645.50 + 33% of amount over $47,050"},
          {"$97,620", " [No limit]", "$27,334 +28% of Amt over $97,620 +Recapture Exmptns"}}}),
    makeSchedule(
        "Married Filing Separately", {16225, 39200, 123570}, {2433.75, 8866.75, 36708.85},
        {{{"$ 0", "$16,225", "            15% of amount over $ 0 "},
          {"$16,225", "$39,200", "      $2,433.75 + 28% of amount over $16,225"},
          {"$39,200", "$123,570", "      $8,866.75 + 33% of amount over $39,200"},
          {"$123,570", " [No limit]", "$36,709 +28% of Amt over $123,570 +Recapture Exmptns"}}}),
    makeSchedule(
        "Head of Household", {26050, 67200, 134930}, {3907.50, 15429.50, 37780.40},
        {{{"$ 0", "$26,050", "            15% of amount over $ 0 "},
          {"$26,050", "$67,200", "      $3,907.50 + 28% of amount over $26,050"},
          {"$67,200", "$134,930", "     $15,429.50 + 33% of amount over $67,200"},
          {"$134,930", " [No limit]", "$37,780 +28% of Amt over $134,930 +Recapture Exmptns"}}}),
};

}  // namespace detail

// The schedule of filing status 1 to 4, or nullptr for any other status.
inline const RateSchedule* rateScheduleFor(int filingStatus) {
    if (filingStatus < 1 || filingStatus > 4) return nullptr;
    return &detail::kSchedules[filingStatus - 1];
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
[[gnu::always_inline]] inline std::optional<ScheduleTax> scheduleTax(int filingStatus,
                                                                     float taxableIncome,
                                                                     float exemptionPersons) {
    const RateSchedule* schedule = rateScheduleFor(filingStatus);
    if (!schedule) return std::nullopt;
    const double ti = taxableIncome;
    // An income that is no number at all falls through to the top band, like a huge one.
    const std::size_t b = std::size_t{!(ti <= schedule->bands[0].upperLimit)} +
                          std::size_t{!(ti <= schedule->bands[1].upperLimit)} +
                          std::size_t{!(ti <= schedule->bands[2].upperLimit)};
    const RateBand& band = schedule->bands[b];
    ScheduleTax result{std::nullopt, band.ratePercent, &band};
    if (b == 0 && !(ti > 0)) return result;
    const float tax = toSingle(band.rate * ti + band.adjustment);
    if (b < 3) {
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
[[gnu::always_inline]] inline std::optional<TaxDue> computeTax(int filingStatus,
                                                               float taxableIncome,
                                                               float exemptionPersons) {
    const std::optional<ScheduleTax> result =
        scheduleTax(filingStatus, taxableIncome, exemptionPersons);
    if (!result) return std::nullopt;
    const RateBand& band = *result->band;
    return TaxDue{result->tax,
                  Bracket{result->ratePercent, band.beginsText, band.endsText, band.description}};
}

}  // namespace quorvale
