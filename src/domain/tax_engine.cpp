#include "domain/tax_engine.h"

#include <optional>

#include "domain/line_rules.h"
#include "domain/rate_schedule.h"
#include "domain/standard_deduction.h"

namespace quorvale {

TaxLines computeReturn(const TaxReturn& r) {
    TaxLines out;
    // Page 1.
    out.totalIncome = totalIncome(
        {r.wages, r.interestDividends, r.capitalGainLoss, r.passiveIncomeLoss, r.otherIncome});
    if (r.passiveIncomeLoss < 0) out.passiveLossMemo = passiveLossMemo(r.passiveIncomeLoss);
    // Page 2, left forward.
    out.adjustedGrossIncome = carriesTotalIncome(r.retirementDeduction)
                                  ? out.totalIncome
                                  : adjustedGrossIncome(out.totalIncome, r.retirementDeduction);
    // Page 3: lines 10 to 15 and 17 count as at least 0 once shown.
    const float agi = out.adjustedGrossIncome;
    out.medicalDeduction = aboveFloor(r.medicalGross, agi, kMedicalFloorRate);
    out.miscDeduction = aboveFloor(r.miscGross, agi, kMiscFloorRate);
    const float personalInterest = notBelowZero(r.personalInterest);
    out.personalInterestMemo = personalInterestMemo(personalInterest);
    out.itemizedDeductions = itemizedTotal(
        {out.medicalDeduction, notBelowZero(r.taxesPaid), notBelowZero(r.mortgageInterest),
         personalInterest, notBelowZero(r.investmentInterest),
         notBelowZero(r.charitableContributions), notBelowZero(r.casualtyLosses), out.miscDeduction,
         notBelowZero(r.movingExpenses)});
    const DeductionChoice choice =
        chooseDeduction(r.filingStatus, out.itemizedDeductions, r.ageBlindIncrease);
    out.standardDeduction = choice.standard;
    out.standardDeductionUsed = choice.standardUsed;
    out.totalDeductions = choice.total;
    // Page 4.
    out.exemptionAmount = exemptionAmount(r.exemptionPersons);
    out.taxableIncome = taxableIncome(agi, out.totalDeductions, out.exemptionAmount);
    if (const std::optional<TaxDue> due =
            computeTax(r.filingStatus, out.taxableIncome, r.exemptionPersons)) {
        out.taxLiability = due->tax.value_or(0);
        out.bracket = due->bracket;
    }
    return out;
}

}  // namespace quorvale
