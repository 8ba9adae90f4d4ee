#pragma once
// The cases the printed estimate is checked with, as a walk through the four pages leaves them
// in the session: one way of filling a case, and the rows that differ. Header only, so that the
// printing probe (tests/tools/print_probe.cpp) shares it with the unit tests.
#include <string>

#include "screens/flow/session.h"

namespace quorvale::testing {

struct PrintedCase {
    std::string caseHeading;
    std::string filingStatusLabel;
    float filingStatus = 0;
    float wages = 0;
    float totalIncome = 0;
    float adjustedGrossIncome = 0;
    float medicalDeduction = 0;
    float charitableContributions = 0;
    float miscDeduction = 0;
    float totalDeductions = 0;
    float taxableIncome = 0;
    float taxLiability = 0;
    BracketResult bracket;
    int caseNumber = 0;
};

// A single filer with a passive loss, the standard deduction raised for age, and 11 persons.
inline PrintedCase singleFilerCase() {
    return {.caseHeading = "JANE Q PUBLIC 123-45-6789 ",
            .filingStatusLabel = "<    Single Filer    >",
            .filingStatus = 2,
            .wages = 45000,
            .totalIncome = 43584,
            .adjustedGrossIncome = 41584,
            .medicalDeduction = 1881.2f,
            .charitableContributions = 250,
            .miscDeduction = 68.32f,
            .totalDeductions = 4050,
            .taxableIncome = 14984,
            .taxLiability = 2247.6f,
            .bracket = BracketResult{15, "$ 0", "$19,450", "            15% of amount over $ 0 "},
            .caseNumber = 0};
}

// The longest report: the widest name, a head of household with the largest wages, a
// standard deduction raised for age, a passive loss, 11 persons.
inline PrintedCase longestCase() {
    return {.caseHeading = "ABCDEFGHIJKLMNOPQRSTUVWXYZA 123-45-6789 ",
            .filingStatusLabel = "< Head of Household  >",
            .filingStatus = 4,
            .wages = 9999999,
            .totalIncome = 10'000'000 - 1417,
            .adjustedGrossIncome = 10'000'000 - 3417,
            .totalDeductions = 5350,
            .taxableIncome = 9'968'683,
            .taxLiability = 2'791'337,
            .bracket = BracketResult{28, "$134,930", " [No limit]",
                                     "$37,780 +28% of Amt over $134,930 +Recapture Exmptns"},
            .caseNumber = 7};
}

// Puts the case into the session, with what both cases share: the stamp, the other typed
// lines, the age and blindness increase and the 11 persons.
inline void fillCase(Session& s, const PrintedCase& c) {
    TaxCase& tc = s.tc;
    tc.stampDate = "03-15-1991";
    tc.stampTime = "13:05:00";
    tc.caseHeading = c.caseHeading;
    tc.filingStatusLabel = c.filingStatusLabel;
    tc.filingStatus = c.filingStatus;
    tc.wages = c.wages;
    tc.interestDividends = 1234;
    tc.capitalGainLoss = -2500;
    tc.passiveIncomeLoss = -150;
    tc.passiveLossGross = -1500;
    tc.otherIncome = 0;
    tc.totalIncome = c.totalIncome;
    tc.retirementDeduction = 2000;
    tc.adjustedGrossIncome = c.adjustedGrossIncome;
    tc.medicalGross = 5000;
    tc.medicalDeduction = c.medicalDeduction;
    tc.taxesPaid = 3000;
    tc.personalInterest = 120;
    tc.charitableContributions = c.charitableContributions;
    tc.miscGross = 900;
    tc.miscDeduction = c.miscDeduction;
    tc.totalDeductions = c.totalDeductions;
    tc.standardDeductionUsed = true;
    tc.ageBlindIncrease = 800;
    tc.exemptionPersons = 11;
    tc.exemptionAmount = 22550;
    tc.taxableIncome = c.taxableIncome;
    tc.taxLiability = c.taxLiability;
    s.bracket = c.bracket;
    s.run.caseNumber = c.caseNumber;
}

}  // namespace quorvale::testing
