#pragma once
// The one case being worked: identification, filing status, the 21 form lines with their
// memo amounts, the age and blindness increase, and the per-line state.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/law1990.h"
#include "domain/line_rules.h"
#include "domain/tax_engine.h"

namespace quorvale {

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
    float capitalGainLoss = 0;    // line 3 (a loss keeps no more than the limit)
    float capitalLossGross = 0;   // memo of line 3: a loss as typed when the limit cut it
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
    bool jointReturn() const { return status() == FilingStatus::MarriedJointly; }

    // The filing status the stored number stands for (filingStatusOf).
    FilingStatus status() const { return filingStatusOf(filingStatus); }
};

// How an amount typed on a line is kept, as its page keeps it.
enum class Kept {
    AsTyped,
    CapitalLoss,    // line 3: a loss up to the limit of the status
    PassiveTenth,   // line 4: one tenth of a loss
    WithoutSign,    // lines 7 and 15
    InterestTenth,  // line 12: the whole tenth
};

inline float keptAmount(Kept kept, float amount, FilingStatus filingStatus) {
    switch (kept) {
        case Kept::CapitalLoss:
            return capitalGainCounted(amount, filingStatus);
        case Kept::PassiveTenth:
            return passiveLossCounted(amount);
        case Kept::WithoutSign:
            return withoutSign(amount);
        case Kept::InterestTenth:
            return personalInterestTenth(amount);
        case Kept::AsTyped:
            break;
    }
    return amount;
}

// One amount of the form: its line, its name (as the case transfer writes it), where the case
// holds it, and either where the engine takes it (typed) or where it gives it (derived).
struct FormLineField {
    int line;
    std::string_view name;
    float TaxCase::*inCase;
    float TaxReturn::*inReturn = nullptr;  // a typed amount: the engine's input
    float TaxLines::*inLines = nullptr;    // a derived amount: the engine's result
    Kept kept = Kept::AsTyped;
    bool sweep = false;  // a what-if sweep may vary it

    constexpr bool typed() const { return inReturn != nullptr; }
};

// The amounts of the form, one table: the typed ones in the order of the record (lines 1 to 5,
// 7 and 9 to 17, lines 9 and 16 as their gross amounts, then the persons of line 19), then the
// derived ones in the order of the transfer.
inline constexpr std::array<FormLineField, 24> kFormLineFields = {{
    {1, "wages", &TaxCase::wages, &TaxReturn::wages, nullptr, Kept::AsTyped, true},
    {2, "interestDividends", &TaxCase::interestDividends, &TaxReturn::interestDividends, nullptr,
     Kept::AsTyped, true},
    {3, "capitalGainLoss", &TaxCase::capitalGainLoss, &TaxReturn::capitalGainLoss, nullptr,
     Kept::CapitalLoss, true},
    {4, "passiveIncomeLoss", &TaxCase::passiveIncomeLoss, &TaxReturn::passiveIncomeLoss, nullptr,
     Kept::PassiveTenth, true},
    {5, "otherIncome", &TaxCase::otherIncome, &TaxReturn::otherIncome, nullptr, Kept::AsTyped,
     true},
    {7, "retirementDeduction", &TaxCase::retirementDeduction, &TaxReturn::retirementDeduction,
     nullptr, Kept::WithoutSign, true},
    {9, "medicalGross", &TaxCase::medicalGross, &TaxReturn::medicalGross, nullptr, Kept::AsTyped,
     true},
    {10, "taxesPaid", &TaxCase::taxesPaid, &TaxReturn::taxesPaid, nullptr, Kept::AsTyped, true},
    {11, "mortgageInterest", &TaxCase::mortgageInterest, &TaxReturn::mortgageInterest, nullptr,
     Kept::AsTyped, true},
    {12, "personalInterest", &TaxCase::personalInterest, &TaxReturn::personalInterest, nullptr,
     Kept::InterestTenth, true},
    {13, "investmentInterest", &TaxCase::investmentInterest, &TaxReturn::investmentInterest,
     nullptr, Kept::AsTyped, true},
    {14, "charitableContributions", &TaxCase::charitableContributions,
     &TaxReturn::charitableContributions, nullptr, Kept::AsTyped, true},
    {15, "casualtyLosses", &TaxCase::casualtyLosses, &TaxReturn::casualtyLosses, nullptr,
     Kept::WithoutSign, true},
    {16, "miscGross", &TaxCase::miscGross, &TaxReturn::miscGross, nullptr, Kept::AsTyped, true},
    {17, "movingExpenses", &TaxCase::movingExpenses, &TaxReturn::movingExpenses, nullptr,
     Kept::AsTyped, true},
    {19, "exemptionPersons", &TaxCase::exemptionPersons, &TaxReturn::exemptionPersons, nullptr,
     Kept::AsTyped, true},
    {6, "totalIncome", &TaxCase::totalIncome, nullptr, &TaxLines::totalIncome},
    {8, "adjustedGrossIncome", &TaxCase::adjustedGrossIncome, nullptr,
     &TaxLines::adjustedGrossIncome},
    {9, "medicalDeduction", &TaxCase::medicalDeduction, nullptr, &TaxLines::medicalDeduction},
    {16, "miscDeduction", &TaxCase::miscDeduction, nullptr, &TaxLines::miscDeduction},
    {18, "totalDeductions", &TaxCase::totalDeductions, nullptr, &TaxLines::totalDeductions},
    {19, "exemptionAmount", &TaxCase::exemptionAmount, nullptr, &TaxLines::exemptionAmount},
    {20, "taxableIncome", &TaxCase::taxableIncome, nullptr, &TaxLines::taxableIncome},
    {21, "taxLiability", &TaxCase::taxLiability, nullptr, &TaxLines::taxLiability},
}};

// The typed field of line n (lines 9 and 16: the gross amount), or nullptr.
constexpr const FormLineField* typedField(int line) {
    for (const FormLineField& f : kFormLineFields)
        if (f.typed() && f.line == line) return &f;
    return nullptr;
}

// The amounts typed on the form that a case keeps: lines 1 to 5, 7 and 9 to 17, in form order
// (lines 9 and 16 as their gross amounts).
inline constexpr std::array<float TaxCase::*, 15> kTypedAmounts = [] {
    std::array<float TaxCase::*, 15> out{};
    std::size_t n = 0;
    for (const FormLineField& f : kFormLineFields)
        if (f.typed() && f.line != 19) out[n++] = f.inCase;
    return out;
}();

// The engine's input: what the case holds of its return.
inline TaxReturn taxReturnOf(const TaxCase& tc) {
    TaxReturn r;
    r.filingStatus = tc.status();
    for (const FormLineField& f : kFormLineFields)
        if (f.typed()) r.*f.inReturn = tc.*f.inCase;
    r.ageBlindIncrease = tc.ageBlindIncrease;
    return r;
}

}  // namespace quorvale
