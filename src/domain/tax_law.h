#pragma once
// A law in the form the engine computes with: the records of law1990.h turned into the four rate
// schedules (with the texts page 4 shows), the amounts by status as singles, and the rule
// constants as the single-precision values of their decimals. Built by a constexpr function, so
// the 1990 law is one constant table; a law read at run time is built the same way, once.
#include <array>
#include <cstddef>
#include <limits>
#include <string_view>

#include "domain/law1990.h"

namespace quorvale {

// A short text held in place, so that a law is one block of constant data.
struct FixedText {
    std::array<char, 56> chars{};
    std::size_t size = 0;

    constexpr std::string_view view() const { return {chars.data(), size}; }
    constexpr FixedText& add(std::string_view s) {
        for (char c : s)
            if (size < chars.size()) chars[size++] = c;
        return *this;
    }
    constexpr FixedText& blanks(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) add(" ");
        return *this;
    }
    // A whole number, its digits grouped by threes with commas: 32,450.
    constexpr FixedText& grouped(long long n) {
        if (n < 0) {
            add("-");
            n = -n;
        }
        char digits[24]{};
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        for (int i = count - 1; i >= 0; --i) {
            const char d[2] = {digits[i], 0};
            add(d);
            if (i > 0 && i % 3 == 0) add(",");
        }
        return *this;
    }
};

namespace law {

// Half away from zero, as the number forms round.
constexpr long long rounded(double x) { return static_cast<long long>(x < 0 ? x - 0.5 : x + 0.5); }
// A single-precision value, widened again.
constexpr double single(double x) { return static_cast<float>(x); }

// An amount with its cents, grouped, after a "$": $4,867.50.
constexpr FixedText dollarsAndCents(double x) {
    const long long c = rounded(x * 100);
    FixedText t;
    t.add("$").grouped(c / 100).add(".");
    const char d[3] = {static_cast<char>('0' + c % 100 / 10), static_cast<char>('0' + c % 10), 0};
    return t.add(d);
}

}  // namespace law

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
    // The three texts of the band, as page 4 shows them and the printed estimate prints them:
    // views of the law's LawTexts.
    std::string_view beginsText;
    std::string_view endsText;
    std::string_view description;
};

struct RateSchedule {
    std::string_view name;
    std::array<RateBand, kMaxBands> bands;  // bandCount of them
    std::size_t bandCount;
    // In the band recaptureBand (the last, or none: bandCount) the exemptions are recaptured:
    // the surtax on the income in it, as recaptureRate x income + recaptureAdjustment, but at
    // most recapturePerPerson per person.
    std::size_t recaptureBand;
    double recaptureRate;
    double recaptureAdjustment;
    double recapturePerPerson;
};

// Where the texts of a law's bands are held (statuses 1 to 4, each band): the schedules of
// a TaxLaw view them, so they must live as long as it does.
struct BandTexts {
    FixedText begins, ends, description;
};
struct LawTexts {
    std::array<std::array<BandTexts, kMaxBands>, 4> bands;
};

struct TaxLaw {
    Law law;
    std::array<RateSchedule, 4> schedules;  // statuses 1 to 4
    // Indexed by filing status 0 to 4; row 0 (no status) holds 0.
    std::array<float, 5> standardDeduction;
    std::array<float, 5> ageBlindUnit;
    // The rule constants, as single-precision values of the decimals.
    double passiveLossFraction;
    double personalInterestFraction;
    double medicalFloorRate;
    double miscFloorRate;
    double exemptionAmount;
    // Line 3 counts no loss beyond these: [0] every status but [1] the separate return.
    std::array<float, 2> leastCapitalGain;
    // The schedules in the law's own decimals, for the exact arithmetic of the batch.
    std::array<law::Bands, 4> exactBands;
};

namespace law {

inline constexpr std::array<std::string_view, 4> kScheduleNames = {
    "Married Filing Jointly", "Single Filer", "Married Filing Separately", "Head of Household"};

constexpr std::array<BandTexts, kMaxBands> bandTextsOf(const Law& law, FilingStatus status) {
    const Bands b = bandsOf(law, status);
    std::array<BandTexts, kMaxBands> texts{};
    const std::size_t last = b.count - 1;
    for (std::size_t i = 0; i < b.count; ++i) {
        const double lower = i == 0 ? 0 : b.limits[i - 1];
        const int percent = static_cast<int>(rounded(b.rates[i] * 100));
        BandTexts& t = texts[i];
        if (i == 0) {
            // "$ 0": the plain form of 0, a blank for its sign.
            t.begins.add("$ 0");
            t.description.blanks(12).grouped(percent).add("% of amount over $ 0 ");
        } else {
            t.begins.add("$").grouped(rounded(lower));
        }
        if (i < last) {
            t.ends.add("$").grouped(rounded(b.limits[i]));
        } else {
            t.ends.add(" [No limit]");
        }
        if (i > 0 && i < last) {
            // The base with its cents, right-aligned in 15 columns.
            const FixedText base = dollarsAndCents(b.bases[i]);
            t.description.blanks(base.size < 15 ? 15 - base.size : 0)
                .add(base.view())
                .add(" + ")
                .grouped(percent)
                .add("% of amount over $")
                .grouped(rounded(lower));
        } else if (i > 0) {
            // The top band names its base in whole dollars.
            t.description.add("$")
                .grouped(rounded(b.bases[i]))
                .add(" +")
                .grouped(percent)
                .add("% of Amt over $")
                .grouped(rounded(lower))
                .add(b.recaptureBand == i ? " +Recapture Exmptns" : "");
        }
    }
    return texts;
}

constexpr RateSchedule scheduleOf(const Law& law, FilingStatus status,
                                  const std::array<BandTexts, kMaxBands>& texts) {
    const Bands b = bandsOf(law, status);
    RateSchedule s{kScheduleNames[static_cast<std::size_t>(status) - 1],
                   {},
                   b.count,
                   b.recaptureBand,
                   law.surtaxRate,
                   0,
                   recapturePerPerson(law)};
    for (std::size_t i = 0; i < b.count; ++i) {
        const double lower = i == 0 ? 0 : b.limits[i - 1];
        // The bands of the rates hold their rates as singles.
        const bool ofTheRates = i < law.rateCount;
        const double r = ofTheRates ? single(b.rates[i]) : b.rates[i];
        double adjustment = cents(b.bases[i] - r * lower);
        if (ofTheRates) adjustment = single(adjustment);
        s.bands[i] = RateBand{i + 1 < b.count ? static_cast<float>(b.limits[i])
                                              : std::numeric_limits<float>::infinity(),
                              b.bases[i],
                              r,
                              adjustment,
                              static_cast<int>(rounded(b.rates[i] * 100)),
                              texts[i].begins.view(),
                              texts[i].ends.view(),
                              texts[i].description.view()};
    }
    if (b.recaptureBand < b.count)
        s.recaptureAdjustment = -cents(s.recaptureRate * b.limits[b.recaptureBand - 1]);
    return s;
}

}  // namespace law

// The texts of a law's bands.
constexpr LawTexts lawTextsOf(const Law& l) {
    LawTexts t{};
    for (int i = 1; i <= 4; ++i)
        t.bands[static_cast<std::size_t>(i - 1)] =
            law::bandTextsOf(l, static_cast<FilingStatus>(i));
    return t;
}

// The engine's form of a law, the texts of its bands held in `texts` (lawTextsOf the same law).
constexpr TaxLaw taxLawOf(const Law& l, const LawTexts& texts) {
    TaxLaw t{l, {}, {}, {}, 0, 0, 0, 0, 0, {}, {}};
    for (int i = 1; i <= 4; ++i) {
        const auto s = static_cast<FilingStatus>(i);
        const auto k = static_cast<std::size_t>(i - 1);
        t.schedules[k] = law::scheduleOf(l, s, texts.bands[k]);
        t.exactBands[k] = law::bandsOf(l, s);
        t.standardDeduction[static_cast<std::size_t>(i)] =
            static_cast<float>(l.standardDeduction.of(s));
        const bool married =
            s == FilingStatus::MarriedJointly || s == FilingStatus::MarriedSeparately;
        t.ageBlindUnit[static_cast<std::size_t>(i)] =
            static_cast<float>(married ? l.ageBlindAmount.married : l.ageBlindAmount.unmarried);
    }
    t.passiveLossFraction = law::single(l.passiveLossFraction);
    t.personalInterestFraction = law::single(l.personalInterestFraction);
    t.medicalFloorRate = law::single(l.medicalFloorRate);
    t.miscFloorRate = law::single(l.miscFloorRate);
    t.exemptionAmount = l.exemptionAmount;
    t.leastCapitalGain = {static_cast<float>(-l.capitalLossLimit.other),
                          static_cast<float>(-l.capitalLossLimit.separate)};
    return t;
}

inline constexpr LawTexts kLawTexts1990 = lawTextsOf(kLaw1990);
inline constexpr TaxLaw kTaxLaw1990 = taxLawOf(kLaw1990, kLawTexts1990);

}  // namespace quorvale
