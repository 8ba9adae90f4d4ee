/*
 * Works out the amounts of the form lines without touching the screen. Income lines are summed
 * into total income; that less the retirement deduction gives adjusted gross income, which sets
 * the floors of two deductions and starts the taxable income. Only the passive loss rule writes to
 * the case. The others return their result, so a caller must store each figure before asking for
 * one that builds on it.
 */
#include "taxform/line_rules.h"

#include <cmath>
#include <string>

#include "console/number_forms.h"
#include "core/tax_case.h"

namespace quorvale {

void applyPassiveLossRule(TaxCase& tc, float amount) {
    tc.passiveIncomeLoss = amount;
    // A loss of -5000 becomes -500 here, and the memo below is worked back from that tenth to
    // -5000.
    if (tc.passiveIncomeLoss < 0) tc.passiveIncomeLoss = toSingle(tc.passiveIncomeLoss * kOneTenth);
    if (tc.passiveIncomeLoss < 0)
        tc.passiveLossGross = toSingle(static_cast<double>(tc.passiveIncomeLoss) * 10);
}

float withoutSign(float amount) {
    return amount < 0 ? toSingle(-static_cast<double>(amount)) : amount;
}

float aboveFloor(float gross, float adjustedGrossIncome, double rate) {
    // Line 8 may be below 0 (page 2's forward rule takes line 6 over as it is); a floor is not.
    const double floor = rate * adjustedGrossIncome;
    const float rest = toSingle(static_cast<double>(gross) - (floor < 0 ? 0 : floor));
    return rest > 0 ? rest : 0;  // a NaN is not above 0 either
}

float personalInterestTenth(float amount) {
    // 1234 gives 123.4 and then 123, so the memo worked back from it reads 1230, not 1234.
    const float tenth = toSingle(amount * kOneTenth);
    return toSingle(std::floor(static_cast<double>(tenth)));
}

std::int32_t personalInterestMemo(float personalInterest) {
    return toInt32(static_cast<double>(personalInterest) * 10);
}

float notBelowZero(float amount) { return amount < 0 ? 0 : amount; }

float totalIncome(const TaxCase& tc) {
    double sum = tc.wages;
    sum += tc.interestDividends;
    sum += tc.capitalGainLoss;
    sum += tc.passiveIncomeLoss;
    sum += tc.otherIncome;
    return toSingle(sum);
}

float adjustedGrossIncome(float totalIncome, float retirementDeduction) {
    if (totalIncome <= retirementDeduction) return 0;
    return toSingle(static_cast<double>(totalIncome) - retirementDeduction);
}

float itemizedTotal(const TaxCase& tc) {
    double sum = tc.medicalDeduction;
    // The medical and miscellaneous amounts are those already cut by their floors, not the gross
    // ones typed.
    for (float amount :
         {tc.taxesPaid, tc.mortgageInterest, tc.personalInterest, tc.investmentInterest,
          tc.charitableContributions, tc.casualtyLosses, tc.miscDeduction, tc.movingExpenses})
        sum += amount;
    const float total = toSingle(sum);
    return total > 0 ? total : 0;
}

float taxableIncome(float adjustedGrossIncome, float totalDeductions, float exemptionAmount) {
    const float income =
        toSingle(static_cast<double>(adjustedGrossIncome) - totalDeductions - exemptionAmount);
    return income < 1 ? 0 : income;
}

CountCheck checkExemptionCount(float filingStatus, double persons) {
    if (persons > 30) return CountCheck::TooMany;
    // Status 1 needs at least two persons, the higher ones only one; exactly 30 still passes.
    if (filingStatus == 1 && persons < 2) return CountCheck::TooFew;
    if (filingStatus > 1 && persons < 1) return CountCheck::TooFew;
    return CountCheck::Accepted;
}

float caseFingerprint(const TaxCase& tc) {
    double sum = tc.totalIncome;
    sum += tc.adjustedGrossIncome;
    sum += tc.totalDeductions;
    sum += tc.taxableIncome;
    sum += tc.taxLiability;
    // The number at the start of the heading counts too, so changing it alters the sum.
    sum += leadingNumber(std::string_view(tc.caseHeading).substr(0, 38));
    return toSingle(sum);
}

}  // namespace quorvale
