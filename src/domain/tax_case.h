#pragma once
// The one case being worked: identification, filing status, the 21 form lines with their
// memo amounts, the age and blindness increase, and the per-line state.
#include <array>
#include <cstdint>
#include <string>

#include "domain/tax_engine.h"

namespace quorvale {

enum class FilingStatus : int {
    None = 0,
    MarriedJointly = 1,  // and qualified widow(er)s
    Single = 2,
    MarriedSeparately = 3,
    HeadOfHousehold = 4,
};

struct TaxCase {
    // Identification and status.
    std::string taxpayerName;
    std::string socialSecurityNo;
    std::string caseHeading;
    float filingStatus = 0;  // 0 to 4, held as a single like every stored number
    std::string filingStatusLabel;
    std::string stampTime;
    std::string stampDate;
    int shownCaseNo = 0;
    bool recordLoaded = false;

    // Page 1.
    float wages = 0;              // line 1
    float interestDividends = 0;  // line 2
    float capitalGainLoss = 0;    // line 3
    float passiveIncomeLoss = 0;  // line 4 (a loss keeps one tenth)
    float passiveLossGross = 0;   // memo of line 4
    float otherIncome = 0;        // line 5
    float totalIncome = 0;        // line 6
    // Page 2.
    float retirementDeduction = 0;  // line 7
    float adjustedGrossIncome = 0;  // line 8
    // Page 3.
    float medicalGross = 0;      // memo of line 9
    float medicalDeduction = 0;  // line 9
    float taxesPaid = 0;         // line 10
    float mortgageInterest = 0;  // line 11
    float personalInterest = 0;  // line 12 (the one-tenth value)
    std::int32_t personalInterestMemo = 0;
    float investmentInterest = 0;       // line 13
    float charitableContributions = 0;  // line 14
    float casualtyLosses = 0;           // line 15
    float miscGross = 0;                // memo of line 16
    float miscDeduction = 0;            // line 16
    float movingExpenses = 0;           // line 17
    float totalDeductions = 0;          // line 18
    // Page 4.
    float exemptionPersons = 0;  // line 19 count
    float exemptionAmount = 0;   // line 19 amount
    float taxableIncome = 0;     // line 20
    float taxLiability = 0;      // line 21

    // Standard deduction.
    float ageBlindIncrease = 0;
    bool standardDeductionUsed = false;

    // Per-line state, indexed by line number 1 to 21 (index 0 belongs to no line).
    std::array<bool, 22> lineEntered{};
    std::array<bool, 22> lineFromWorksheet{};

    // First showings of the totals are yellow, later ones white.
    bool totalIncomeShown = false;
    bool agiShown = false;
    bool totalDeductionsShown = false;

    // A joint return claims two persons at least and lists both on its exemption worksheet.
    bool jointReturn() const { return status() == static_cast<int>(FilingStatus::MarriedJointly); }

    // The filing status as a whole number 0 to 4, or -1 for a value a damaged file left.
    int status() const {
        for (int s = 0; s <= 4; ++s)
            if (filingStatus == static_cast<float>(s)) return s;
        return -1;
    }
};

// The amounts typed on the form that a case keeps: lines 1 to 5, 7 and 9 to 17, in form order
// (lines 9 and 16 as their gross amounts).
inline constexpr std::array<float TaxCase::*, 15> kTypedAmounts = {
    &TaxCase::wages,
    &TaxCase::interestDividends,
    &TaxCase::capitalGainLoss,
    &TaxCase::passiveIncomeLoss,
    &TaxCase::otherIncome,
    &TaxCase::retirementDeduction,
    &TaxCase::medicalGross,
    &TaxCase::taxesPaid,
    &TaxCase::mortgageInterest,
    &TaxCase::personalInterest,
    &TaxCase::investmentInterest,
    &TaxCase::charitableContributions,
    &TaxCase::casualtyLosses,
    &TaxCase::miscGross,
    &TaxCase::movingExpenses};

// The engine's input: what the case holds of its return.
inline TaxReturn taxReturnOf(const TaxCase& tc) {
    TaxReturn r;
    r.filingStatus = tc.status();
    r.wages = tc.wages;
    r.interestDividends = tc.interestDividends;
    r.capitalGainLoss = tc.capitalGainLoss;
    r.passiveIncomeLoss = tc.passiveIncomeLoss;
    r.otherIncome = tc.otherIncome;
    r.retirementDeduction = tc.retirementDeduction;
    r.medicalGross = tc.medicalGross;
    r.taxesPaid = tc.taxesPaid;
    r.mortgageInterest = tc.mortgageInterest;
    r.personalInterest = tc.personalInterest;
    r.investmentInterest = tc.investmentInterest;
    r.charitableContributions = tc.charitableContributions;
    r.casualtyLosses = tc.casualtyLosses;
    r.miscGross = tc.miscGross;
    r.movingExpenses = tc.movingExpenses;
    r.exemptionPersons = tc.exemptionPersons;
    r.ageBlindIncrease = tc.ageBlindIncrease;
    return r;
}

}  // namespace quorvale
