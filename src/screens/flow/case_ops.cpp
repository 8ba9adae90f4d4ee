#include "screens/flow/case_ops.h"

#include "console/console.h"
#include "screens/flow/session.h"

namespace quorvale {

void clearCase(Session& s) {
    s.run.screenContext = ScreenContext::NewCaseReset;
    s.con.screen().at(16, 3).repeat(' ', 38);
    s.run.recordNumber = 0;
    s.run.recordCount = 0;
    s.overwriteRecord = 0;
    TaxCase& tc = s.tc;
    tc.taxpayerName.clear();
    tc.socialSecurityNo.clear();
    tc.filingStatus = 0;
    for (float* amount : {&tc.wages,
                          &tc.interestDividends,
                          &tc.capitalGainLoss,
                          &tc.capitalLossGross,
                          &tc.passiveIncomeLoss,
                          &tc.passiveLossGross,
                          &tc.otherIncome,
                          &tc.totalIncome,
                          &tc.retirementDeduction,
                          &tc.adjustedGrossIncome,
                          &tc.medicalGross,
                          &tc.medicalDeduction,
                          &tc.taxesPaid,
                          &tc.mortgageInterest,
                          &tc.personalInterest,
                          &tc.investmentInterest,
                          &tc.charitableContributions,
                          &tc.casualtyLosses,
                          &tc.miscGross,
                          &tc.miscDeduction,
                          &tc.movingExpenses,
                          &tc.totalDeductions,
                          &tc.exemptionAmount,
                          &tc.taxableIncome,
                          &tc.taxLiability})
        *amount = 0;
    tc.lineEntered.fill(false);
    tc.lineFromWorksheet.fill(false);
}

void markLoaded(Session& s) {
    // The memo of line 3 belongs to the case typed before: the stored line 3 is what counts.
    s.tc.capitalLossGross = 0;
    for (int line = 1; line <= 19; ++line) s.tc.lineEntered[line] = true;
    s.tc.recordLoaded = true;
}

}  // namespace quorvale
