#include "cli/case_report.h"

#include <optional>

#include "domain/rate_schedule.h"
#include "domain/tax_engine.h"
#include "screens/print/estimate.h"
#include "screens/store/identification.h"

namespace quorvale {

CalledUpCase calledUpCase(const CaseRecord& record) {
    CalledUpCase out;
    TaxCase& tc = out.tc;
    loadCase(tc, record);
    tc.caseHeading = tc.taxpayerName + " " + tc.socialSecurityNo + " ";
    statusLabelAfterLoad(tc);
    const TaxLines lines = computeReturn(taxReturnOf(tc));
    for (const FormLineField& f : kFormLineFields)
        if (!f.typed()) tc.*f.inCase = lines.*f.inLines;
    tc.capitalGainLoss = lines.capitalGainLoss;
    if (tc.passiveIncomeLoss < 0) tc.passiveLossGross = lines.passiveLossMemo;
    tc.personalInterestMemo = lines.personalInterestMemo;
    tc.standardDeductionUsed = lines.standardDeductionUsed;
    // As page 4 finds the bracket: the lowest for no taxable income, else the schedule's.
    if (tc.taxableIncome == 0) out.bracket.rate = 15;
    if (const std::optional<TaxDue> due =
            computeTax(tc.status(), tc.taxableIncome, tc.exemptionPersons))
        out.bracket.take(due->bracket);
    return out;
}

std::string calledUpEstimate(const CaseRecord& record, int caseNumber) {
    const CalledUpCase c = calledUpCase(record);
    return buildEstimateReport(c.tc, c.bracket, caseNumber);
}

}  // namespace quorvale
