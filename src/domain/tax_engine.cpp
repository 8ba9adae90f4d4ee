#include "domain/tax_engine.h"

#include <algorithm>
#include <optional>

#include "domain/credits.h"
#include "domain/line_rules.h"
#include "domain/rate_schedule.h"
#include "domain/standard_deduction.h"
#include "domain/tax_law.h"

namespace quorvale {
namespace {

// The floors of lines 9 and 16: the single-precision values of the decimals for singles, the
// decimals themselves for the wider types.
template <class T>
constexpr Wide<T> medicalFloorRate(const TaxLaw& law) {
    if constexpr (kSinglePrecision<T>) return law.medicalFloorRate;
    return law.law.medicalFloorRate;
}
template <class T>
constexpr Wide<T> miscFloorRate(const TaxLaw& law) {
    if constexpr (kSinglePrecision<T>) return law.miscFloorRate;
    return law.law.miscFloorRate;
}

// One body for every law and number type: with the 1990 law the constants fold as before.
template <class T>
[[gnu::always_inline]] inline BasicTaxLines<T> compute(const BasicTaxReturn<T>& r,
                                                       const TaxLaw& law) {
    BasicTaxLines<T> out;
    // Page 1.
    out.capitalGainLoss = capitalGainCounted(r.capitalGainLoss, r.filingStatus, law);
    out.totalIncome = addedInOrder<T, 5>(
        {r.wages, r.interestDividends, out.capitalGainLoss, r.passiveIncomeLoss, r.otherIncome});
    if (r.passiveIncomeLoss < 0) out.passiveLossMemo = passiveLossMemo(r.passiveIncomeLoss);
    // Page 2, left forward.
    out.adjustedGrossIncome = carriesTotalIncome(r.retirementDeduction)
                                  ? out.totalIncome
                                  : adjustedGrossIncome(out.totalIncome, r.retirementDeduction);
    // Page 3: lines 10 to 15 and 17 count as at least 0 once shown.
    const T agi = out.adjustedGrossIncome;
    out.medicalDeduction = aboveFloor(r.medicalGross, agi, medicalFloorRate<T>(law));
    out.miscDeduction = aboveFloor(r.miscGross, agi, miscFloorRate<T>(law));
    const T personalInterest = notBelowZero(r.personalInterest);
    out.personalInterestMemo = personalInterestMemo(personalInterest);
    out.itemizedDeductions = itemizedTotalOf<T>(
        {out.medicalDeduction, notBelowZero(r.taxesPaid), notBelowZero(r.mortgageInterest),
         personalInterest, notBelowZero(r.investmentInterest),
         notBelowZero(r.charitableContributions), notBelowZero(r.casualtyLosses), out.miscDeduction,
         notBelowZero(r.movingExpenses)});
    const BasicDeductionChoice<T> choice =
        chooseDeduction(r.filingStatus, out.itemizedDeductions, r.ageBlindIncrease, law);
    out.standardDeduction = choice.standard;
    out.standardDeductionUsed = choice.standardUsed;
    out.totalDeductions = choice.total;
    // Page 4.
    out.exemptionAmount = exemptionAmount(r.exemptionPersons, law);
    out.taxableIncome = taxableIncome(agi, out.totalDeductions, out.exemptionAmount);
    // The band as its rate and place (its texts are looked up only when shown), and the tax
    // in it: the steps of rate_schedule.h without an optional on the way.
    if (!isFilingStatus(r.filingStatus)) return out;
    const std::size_t s = static_cast<std::size_t>(r.filingStatus) - 1;
    const RateSchedule& schedule = law.schedules[s];
    if constexpr (kSinglePrecision<T>) {
        const double ti = out.taxableIncome;
        const std::size_t b = bandOf(schedule, ti);
        out.bracket = {schedule.bands[b].ratePercent, static_cast<std::int32_t>(b)};
        if (taxedInBand(b, ti)) out.taxLiability = bandTax(schedule, b, ti, r.exemptionPersons);
    } else {
        const law::Bands& exact = law.exactBands[s];
        const T ti = out.taxableIncome;
        const std::size_t b = exactBandOf(exact, ti);
        out.bracket = {schedule.bands[b].ratePercent, static_cast<std::int32_t>(b)};
        if (taxedInBand(b, ti))
            out.taxLiability = exactBandTax(exact, b, ti, r.exemptionPersons, schedule, law);
    }
    return out;
}

}  // namespace

TaxLines computeReturn(const TaxReturn& r) { return compute(r, kTaxLaw1990); }

TaxLines computeReturn(const TaxReturn& r, const TaxLaw& law) { return compute(r, law); }

BasicTaxLines<double> computeReturn(const BasicTaxReturn<double>& r) {
    return compute(r, kTaxLaw1990);
}

BasicTaxLines<double> computeReturn(const BasicTaxReturn<double>& r, const TaxLaw& law) {
    return compute(r, law);
}

BasicTaxLines<long double> computeReturn(const BasicTaxReturn<long double>& r) {
    return compute(r, kTaxLaw1990);
}

BasicTaxLines<long double> computeReturn(const BasicTaxReturn<long double>& r, const TaxLaw& law) {
    return compute(r, law);
}

Bracket bracketTexts(FilingStatus filingStatus, BracketBand bracket) {
    return bracketTexts(filingStatus, bracket, kTaxLaw1990);
}

Bracket bracketTexts(FilingStatus filingStatus, BracketBand bracket, const TaxLaw& law) {
    const RateSchedule* schedule = rateScheduleFor(filingStatus, law);
    if (!schedule || bracket.band < 0 ||
        static_cast<std::size_t>(bracket.band) >= schedule->bandCount)
        return Bracket{};
    const RateBand& band = schedule->bands[static_cast<std::size_t>(bracket.band)];
    return Bracket{band.ratePercent, band.beginsText, band.endsText, band.description};
}

Credits computeCredits(const TaxReturn& r, const TaxLines& lines, const CreditInput& in) {
    return computeCredits(r, lines, in, kTaxLaw1990);
}

Credits computeCredits(const TaxReturn& r, const TaxLines& lines, const CreditInput& in,
                       const TaxLaw& law) {
    Credits c;
    const double tax = lines.taxLiability;
    if (r.filingStatus != FilingStatus::MarriedSeparately) {
        const double agi = lines.adjustedGrossIncome;
        c.careCredit =
            std::min(careCredit(in.careExpenses, in.dependents, agi, in.careEarningsLimit, law.law),
                     std::max(tax, 0.0));
        if (in.dependents > 0)
            c.earnedIncomeCredit = earnedIncomeCredit(in.earnedIncome, agi, law.law);
    }
    c.taxAfterCredits = cents(std::max(tax - c.careCredit, 0.0) - c.earnedIncomeCredit);
    return c;
}

}  // namespace quorvale
