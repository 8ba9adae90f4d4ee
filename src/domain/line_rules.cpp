#include "domain/line_rules.h"

#include <cmath>
#include <string>

#include "console/number_forms.h"
#include "domain/tax_case.h"

namespace quorvale {

void applyPassiveLossRule(TaxCase& tc, float amount) {
    tc.passiveIncomeLoss = passiveLossCounted(amount);
    if (tc.passiveIncomeLoss < 0) tc.passiveLossGross = passiveLossMemo(tc.passiveIncomeLoss);
}

void applyCapitalLossRule(TaxCase& tc, float amount) {
    tc.capitalGainLoss = capitalGainCounted(amount, tc.status());
    tc.capitalLossGross = amount < tc.capitalGainLoss ? amount : 0;
}

bool capitalLossCut(const TaxCase& tc) {
    return tc.capitalLossGross < 0 && tc.capitalLossGross < tc.capitalGainLoss;
}

float withoutSign(float amount) {
    return amount < 0 ? toSingle(-static_cast<double>(amount)) : amount;
}

float personalInterestTenth(float amount, const TaxLaw& law) {
    const float tenth = toSingle(amount * law.personalInterestFraction);
    return toSingle(std::floor(static_cast<double>(tenth)));
}

float totalIncome(const TaxCase& tc) {
    return totalIncome(
        {tc.wages, tc.interestDividends, tc.capitalGainLoss, tc.passiveIncomeLoss, tc.otherIncome});
}

float itemizedTotal(const TaxCase& tc) {
    return itemizedTotal({tc.medicalDeduction, tc.taxesPaid, tc.mortgageInterest,
                          tc.personalInterest, tc.investmentInterest, tc.charitableContributions,
                          tc.casualtyLosses, tc.miscDeduction, tc.movingExpenses});
}

CountCheck checkExemptionCount(FilingStatus filingStatus, double persons) {
    if (persons > 30) return CountCheck::TooMany;
    if (filingStatus == FilingStatus::MarriedJointly && persons < 2) return CountCheck::TooFew;
    if (filingStatus != FilingStatus::None && persons < 1) return CountCheck::TooFew;
    return CountCheck::Accepted;
}

float caseFingerprint(const TaxCase& tc) {
    double sum = tc.totalIncome;
    sum += tc.adjustedGrossIncome;
    sum += tc.totalDeductions;
    sum += tc.taxableIncome;
    sum += tc.taxLiability;
    sum += leadingNumber(std::string_view(tc.caseHeading).substr(0, 38));
    return toSingle(sum);
}

}  // namespace quorvale
