#pragma once
// The arithmetic of the form lines, apart from the screens that show them. Every rule works in
// double precision and rounds to single precision where the value is stored.
#include <cstdint>

namespace quorvale {

struct TaxCase;

// The rule constants are the single-precision values of the decimals.
inline constexpr double kOneTenth = static_cast<double>(0.1f);
inline constexpr double kMedicalFloorRate = static_cast<double>(0.075f);
inline constexpr double kMiscFloorRate = static_cast<double>(0.02f);
inline constexpr double kExemptionEach = 2050;

// Line 4: only one tenth of a loss counts. Sets passiveIncomeLoss and, for a loss, its memo.
void applyPassiveLossRule(TaxCase& tc, float amount);
// Line 7 and line 15: the sign is dropped.
float withoutSign(float amount);
// Lines 9 and 16: the part of the gross amount above rate x line 8, never below 0.
// The floor itself is never below 0, whatever line 8 is.
float aboveFloor(float gross, float adjustedGrossIncome, double rate);
// Line 12: one tenth of the amount, rounded down to a whole number.
float personalInterestTenth(float amount);
// The memo beside line 12: ten times the tenth, as a whole number.
std::int32_t personalInterestMemo(float personalInterest);
// Lines 10 to 14 and 17 when shown, and the total of line 18: a negative value counts as 0.
float notBelowZero(float amount);

// Line 6: lines 1 to 5 added in order.
float totalIncome(const TaxCase& tc);
// Line 8: line 6 less line 7, 0 when line 6 is not above line 7.
float adjustedGrossIncome(float totalIncome, float retirementDeduction);
// Line 18 before the standard deduction: lines 9 to 17 added in order, never below 0.
float itemizedTotal(const TaxCase& tc);
// Line 20: line 8 less line 18 and line 19's amount; below 1 it is 0.
float taxableIncome(float adjustedGrossIncome, float totalDeductions, float exemptionAmount);

// Whether a number of persons can be claimed on line 19 for the filing status.
enum class CountCheck { Accepted, TooMany, TooFew };
CountCheck checkExemptionCount(float filingStatus, double persons);

// Page 4's change check: the figures that a saved case would change with.
float caseFingerprint(const TaxCase& tc);

}  // namespace quorvale
