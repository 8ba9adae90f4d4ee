#pragma once
// The arithmetic of the form lines, apart from the screens that show them. Every rule works in
// double precision and rounds to single precision where the value is stored.
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "console/number_forms.h"
#include "domain/number_type.h"
#include "domain/tax_law.h"

namespace quorvale {

struct TaxCase;

// The rule constants of the 1990 law, the single-precision values of its decimals.
inline constexpr double kOneTenth = kTaxLaw1990.passiveLossFraction;
inline constexpr double kMedicalFloorRate = kTaxLaw1990.medicalFloorRate;
inline constexpr double kMiscFloorRate = kTaxLaw1990.miscFloorRate;
inline constexpr double kExemptionEach = kTaxLaw1990.exemptionAmount;

// Line 3: the most of a net capital loss that counts for the filing status (a separate return
// has its own limit; every other status, none included, the other).
inline double capitalLossLimit(FilingStatus filingStatus, const TaxLaw& law = kTaxLaw1990) {
    return filingStatus == FilingStatus::MarriedSeparately ? law.law.capitalLossLimit.separate
                                                           : law.law.capitalLossLimit.other;
}
// Line 3 as it counts: a gain, or a loss up to the limit, as it is; a larger loss the limit.
// A value a damaged file left that is no finite number stays as it is, so that it shows.
template <std::floating_point T>
inline T capitalGainCounted(T netGain, FilingStatus filingStatus, const TaxLaw& law = kTaxLaw1990) {
    const T least = -static_cast<T>(capitalLossLimit(filingStatus, law));
    return netGain < least && netGain >= std::numeric_limits<T>::lowest() ? least : netGain;
}
inline double capitalGainCounted(double netGain, FilingStatus filingStatus,
                                 const TaxLaw& law = kTaxLaw1990) {
    const double least = -capitalLossLimit(filingStatus, law);
    constexpr double kMostNegative = -std::numeric_limits<double>::max();
    return netGain < least && netGain >= kMostNegative ? least : netGain;
}
// The same for an amount as the case holds it.
inline float capitalGainCounted(float netGain, FilingStatus filingStatus,
                                const TaxLaw& law = kTaxLaw1990) {
    const float least = law.leastCapitalGain[filingStatus == FilingStatus::MarriedSeparately];
    return netGain < least && netGain >= -std::numeric_limits<float>::max() ? least : netGain;
}
// Sets capitalGainLoss from the amount typed for the case's status and, for a loss the limit
// cut, its memo (the loss as typed; 0 otherwise).
void applyCapitalLossRule(TaxCase& tc, float amount);
// Whether the case's line 3 is a loss that the limit cut (its memo holds the loss as typed).
bool capitalLossCut(const TaxCase& tc);

// Line 4: only one tenth of a loss counts.
inline float passiveLossCounted(float amount, const TaxLaw& law = kTaxLaw1990) {
    return amount < 0 ? toSingle(amount * law.passiveLossFraction) : amount;
}
// The memo beside line 4 for a loss: the gross amount, ten times the tenth that counts.
template <std::floating_point T>
inline T passiveLossMemo(T counted) {
    return stored<T>(static_cast<Wide<T>>(counted) * 10);
}
// Sets passiveIncomeLoss from the amount typed and, for a loss, its memo.
void applyPassiveLossRule(TaxCase& tc, float amount);
// Line 7 and line 15: the sign is dropped.
float withoutSign(float amount);
// Lines 9 and 16: the part of the gross amount above rate x line 8, never below 0.
// Line 8 may be below 0 (page 2's forward rule takes line 6 over as it is); a floor is not.
template <std::floating_point T>
inline T aboveFloor(T gross, T adjustedGrossIncome, std::type_identity_t<Wide<T>> rate) {
    const Wide<T> floor = rate * static_cast<Wide<T>>(adjustedGrossIncome);
    const T rest = stored<T>(static_cast<Wide<T>>(gross) - (floor < 0 ? 0 : floor));
    return rest > 0 ? rest : 0;  // a NaN is not above 0 either
}
// Line 12: one tenth of the amount, rounded down to a whole number.
float personalInterestTenth(float amount, const TaxLaw& law = kTaxLaw1990);
// toInt32 (half away from zero, saturating, NaN 0) without a call to the library's round: below
// 2^52 the integer part is a conversion to a 64-bit integer and back, the part left exact.
inline std::int32_t wholeNumberOf(double value) {
    if (!(std::fabs(value) < 4503599627370496.0)) return toInt32(value);  // 2^52, inf, NaN
    const double whole = static_cast<double>(static_cast<long long>(value));
    const double rest = value - whole;
    const double rounded = rest >= 0.5 ? whole + 1 : rest <= -0.5 ? whole - 1 : whole;
    if (rounded >= 2147483647.0) return std::numeric_limits<int>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<std::int32_t>(rounded);
}
// The memo beside line 12: ten times the tenth, as a whole number.
template <std::floating_point T>
inline std::int32_t personalInterestMemo(T personalInterest) {
    return wholeNumberOf(static_cast<double>(static_cast<Wide<T>>(personalInterest) * 10));
}
// Lines 10 to 14 and 17 when shown, and the total of line 18: a negative value counts as 0.
template <std::floating_point T>
inline T notBelowZero(T amount) {
    return amount < 0 ? 0 : amount;
}

// Amounts added in order, in the wider type of the rules, stored once.
template <std::floating_point T, std::size_t N>
inline T addedInOrder(const std::array<T, N>& lines) {
    Wide<T> sum = lines[0];
    for (std::size_t i = 1; i < N; ++i) sum += lines[i];
    return stored<T>(sum);
}

// Line 6: lines 1 to 5 added in order.
inline float totalIncome(const std::array<float, 5>& lines) { return addedInOrder(lines); }
float totalIncome(const TaxCase& tc);
// Line 8: line 6 less line 7, 0 when line 6 is not above line 7.
template <std::floating_point T>
inline T adjustedGrossIncome(T totalIncome, T retirementDeduction) {
    if (totalIncome <= retirementDeduction) return 0;
    return stored<T>(static_cast<Wide<T>>(totalIncome) - retirementDeduction);
}
// Leaving page 2 forward with no retirement deduction carries line 6 into line 8.
template <std::floating_point T>
inline bool carriesTotalIncome(T retirementDeduction) {
    return retirementDeduction < 1;
}
// Line 18 before the standard deduction: lines 9 to 17 added in order, never below 0.
template <std::floating_point T>
inline T itemizedTotalOf(const std::array<T, 9>& lines) {
    const T total = addedInOrder(lines);
    return total > 0 ? total : 0;
}
inline float itemizedTotal(const std::array<float, 9>& lines) { return itemizedTotalOf(lines); }
float itemizedTotal(const TaxCase& tc);
// Line 19's amount: the persons times the exemption.
template <std::floating_point T>
inline T exemptionAmount(T persons, const TaxLaw& law = kTaxLaw1990) {
    return stored<T>(static_cast<Wide<T>>(persons) * law.exemptionAmount);
}
// Line 20: line 8 less line 18 and line 19's amount; below 1 it is 0.
template <std::floating_point T>
inline T taxableIncome(T adjustedGrossIncome, T totalDeductions, T exemptionAmount) {
    const T income =
        stored<T>(static_cast<Wide<T>>(adjustedGrossIncome) - totalDeductions - exemptionAmount);
    return income < 1 ? 0 : income;
}

// The same rules for the singles the screens hold (an int or a double argument converts).
inline float passiveLossMemo(float counted) { return passiveLossMemo<float>(counted); }
inline float aboveFloor(float gross, float adjustedGrossIncome, double rate) {
    return aboveFloor<float>(gross, adjustedGrossIncome, rate);
}
inline std::int32_t personalInterestMemo(float personalInterest) {
    return personalInterestMemo<float>(personalInterest);
}
inline float notBelowZero(float amount) { return notBelowZero<float>(amount); }
inline float adjustedGrossIncome(float totalIncome, float retirementDeduction) {
    return adjustedGrossIncome<float>(totalIncome, retirementDeduction);
}
inline bool carriesTotalIncome(float retirementDeduction) {
    return carriesTotalIncome<float>(retirementDeduction);
}
inline float exemptionAmount(float persons, const TaxLaw& law = kTaxLaw1990) {
    return exemptionAmount<float>(persons, law);
}
inline float taxableIncome(float adjustedGrossIncome, float totalDeductions,
                           float exemptionAmount) {
    return taxableIncome<float>(adjustedGrossIncome, totalDeductions, exemptionAmount);
}

// Whether a number of persons can be claimed on line 19 for the filing status.
enum class CountCheck { Accepted, TooMany, TooFew };
// A joint return claims self and spouse, every other status (a damaged one above 1 included)
// at least self; no status asks for none.
CountCheck checkExemptionCount(FilingStatus filingStatus, double persons);

// Page 4's change check: the figures that a saved case would change with.
float caseFingerprint(const TaxCase& tc);

}  // namespace quorvale
