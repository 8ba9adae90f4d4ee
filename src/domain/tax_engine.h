#pragma once
// The tax engine: from the typed lines of a 1990 return to every derived line, as a case walked
// forward through the four form pages gives them. A pure function of its input and of the law
// (law1990.h; the 1990 law unless another is given): no screen, no session, no allocation; the
// pages, the printed estimate and the tools beside the screens all compute through it.
#include <cstdint>
#include <optional>
#include <string_view>

#include "domain/law1990.h"

namespace quorvale {

// A law in the engine's form (tax_law.h): taxLawOf(law) makes one, kTaxLaw1990 is 1990's.
struct TaxLaw;

// What a return is made of: the filing status and the lines as a case holds them once typed
// (line 4 a loss already cut to its tenth, line 12 the counted tenth, lines 7 and 15 without
// their sign), the persons of line 19 and the age and blindness increase. Line 3 may hold a
// net capital loss larger than the law lets count: the engine counts it up to the limit.
// The screens' returns hold singles (TaxReturn); the batch calculator's hold doubles.
template <class T>
struct BasicTaxReturn {
    // 1 to 4; any other has no schedule and no standard deduction
    FilingStatus filingStatus = FilingStatus::None;
    T wages = 0;                    // line 1
    T interestDividends = 0;        // line 2
    T capitalGainLoss = 0;          // line 3
    T passiveIncomeLoss = 0;        // line 4
    T otherIncome = 0;              // line 5
    T retirementDeduction = 0;      // line 7
    T medicalGross = 0;             // line 9, typed at 100%
    T taxesPaid = 0;                // line 10
    T mortgageInterest = 0;         // line 11
    T personalInterest = 0;         // line 12
    T investmentInterest = 0;       // line 13
    T charitableContributions = 0;  // line 14
    T casualtyLosses = 0;           // line 15
    T miscGross = 0;                // line 16, typed at 100%
    T movingExpenses = 0;           // line 17
    T exemptionPersons = 0;         // line 19, the count
    T ageBlindIncrease = 0;
};
using TaxReturn = BasicTaxReturn<float>;

// A return's amounts in another number type (a single widens exactly).
template <class To, class From>
constexpr BasicTaxReturn<To> convertedReturn(const BasicTaxReturn<From>& r) {
    const auto c = [](From x) { return static_cast<To>(x); };
    return BasicTaxReturn<To>{r.filingStatus,
                              c(r.wages),
                              c(r.interestDividends),
                              c(r.capitalGainLoss),
                              c(r.passiveIncomeLoss),
                              c(r.otherIncome),
                              c(r.retirementDeduction),
                              c(r.medicalGross),
                              c(r.taxesPaid),
                              c(r.mortgageInterest),
                              c(r.personalInterest),
                              c(r.investmentInterest),
                              c(r.charitableContributions),
                              c(r.casualtyLosses),
                              c(r.miscGross),
                              c(r.movingExpenses),
                              c(r.exemptionPersons),
                              c(r.ageBlindIncrease)};
}

// The band the taxable income falls in: its rate and the three texts page 4 shows, as views of
// constant data.
struct Bracket {
    int rate = 0;  // 15, 28 or 33
    std::string_view beginsText;
    std::string_view endsText;
    std::string_view description;
};

// The band a computed return's taxable income falls in: the rate page 4 shows and the band's
// place in the status's schedule (rate 0 and band -1 without a schedule). Its texts are the
// schedule's, looked up when shown (bracketTexts).
struct BracketBand {
    std::int32_t rate = 0;
    std::int32_t band = -1;
};
// The band's rate and texts under the law; an empty Bracket (rate 0) without a schedule.
Bracket bracketTexts(FilingStatus filingStatus, BracketBand bracket);
Bracket bracketTexts(FilingStatus filingStatus, BracketBand bracket, const TaxLaw& law);

// Every derived line of a return, in the return's number type.
template <class T>
struct BasicTaxLines {
    T capitalGainLoss = 0;      // line 3 as it counts: a loss no larger than the limit
    T totalIncome = 0;          // line 6
    T adjustedGrossIncome = 0;  // line 8
    T medicalDeduction = 0;     // line 9
    T miscDeduction = 0;        // line 16
    T itemizedDeductions = 0;   // lines 9 to 17 added, never below 0
    T standardDeduction = 0;    // for the status, with the age and blindness increase
    bool standardDeductionUsed = false;
    T totalDeductions = 0;  // line 18
    T exemptionAmount = 0;  // line 19's amount
    T taxableIncome = 0;    // line 20
    T taxLiability = 0;     // line 21
    BracketBand bracket;
    // The memos beside lines 4 and 12.
    T passiveLossMemo = 0;
    std::int32_t personalInterestMemo = 0;
};
using TaxLines = BasicTaxLines<float>;

// Line 21 and its band. No tax for a taxable income that is not above 0 (it pays 0).
struct TaxDue {
    std::optional<float> tax;
    Bracket bracket;
};

// The whole return. The steps of each page are in line_rules.h, standard_deduction.h and
// rate_schedule.h; this is them in page order.
// One body for every number type: singles (the screens, the printed estimate, the export),
// doubles (the batch) and long doubles (the two evaluations of the batch's marginal rates);
// wider than single, the rules work in the law's own decimals.
TaxLines computeReturn(const TaxReturn& r);
TaxLines computeReturn(const TaxReturn& r, const TaxLaw& law);
BasicTaxLines<double> computeReturn(const BasicTaxReturn<double>& r);
BasicTaxLines<double> computeReturn(const BasicTaxReturn<double>& r, const TaxLaw& law);
BasicTaxLines<long double> computeReturn(const BasicTaxReturn<long double>& r);
BasicTaxLines<long double> computeReturn(const BasicTaxReturn<long double>& r, const TaxLaw& law);

// What the credits of the law need beyond the return: the form has no lines for them.
struct CreditInput {
    int dependents = 0;            // the dependents claimed (line 19 less self and spouse)
    double earnedIncome = 0;       // the earnings the earned income credit counts
    double careExpenses = 0;       // child and dependent care expenses paid
    double careEarningsLimit = 0;  // the care expenses count up to these earnings (the lower
                                   // spouse's on a joint return)
};
// The credits of a computed return and the tax after them.
struct Credits {
    double careCredit = 0;          // no more than the tax of line 21
    double earnedIncomeCredit = 0;  // refundable
    double taxAfterCredits = 0;     // line 21 less the care credit (not below 0), less the
                                    // earned income credit; negative when it is refunded
};
// Neither credit on a separate return; the earned income credit only with a dependent.
Credits computeCredits(const TaxReturn& r, const TaxLines& lines, const CreditInput& in);
Credits computeCredits(const TaxReturn& r, const TaxLines& lines, const CreditInput& in,
                       const TaxLaw& law);

}  // namespace quorvale
