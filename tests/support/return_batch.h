#pragma once
// The engine's benchmark returns and a batch of returns as columns, for the engine's tests and
// its benchmark alike.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "domain/batch_engine.h"
#include "domain/tax_engine.h"

namespace quorvale {

// 4096 returns spread across every band of the four schedules, the standard deduction and the
// itemized path.
inline std::vector<TaxReturn> benchmarkReturns() {
    std::vector<TaxReturn> out;
    for (int i = 0; i < 4096; ++i) {
        TaxReturn r;
        r.filingStatus = static_cast<FilingStatus>(1 + i % 4);
        r.wages = static_cast<float>((i * 7919) % 260000);
        r.interestDividends = static_cast<float>((i * 31) % 5000);
        r.capitalGainLoss = static_cast<float>((i * 17) % 9000) - 3000;
        r.retirementDeduction = static_cast<float>(i % 3 == 0 ? 2000 : 0);
        r.medicalGross = static_cast<float>((i * 13) % 12000);
        r.taxesPaid = static_cast<float>((i * 11) % 6000);
        r.mortgageInterest = static_cast<float>(i % 2 ? (i * 7) % 15000 : 0);
        r.charitableContributions = static_cast<float>((i * 5) % 3000);
        r.miscGross = static_cast<float>((i * 3) % 4000);
        r.exemptionPersons = static_cast<float>(1 + i % 5);
        r.ageBlindIncrease = static_cast<float>(i % 7 == 0 ? 800 : 0);
        out.push_back(r);
    }
    return out;
}

// The members of a return, in the order of ReturnColumns after the status.
template <class T>
inline constexpr std::array<T BasicTaxReturn<T>::*, 17> kInputs = {
    &BasicTaxReturn<T>::wages,
    &BasicTaxReturn<T>::interestDividends,
    &BasicTaxReturn<T>::capitalGainLoss,
    &BasicTaxReturn<T>::passiveIncomeLoss,
    &BasicTaxReturn<T>::otherIncome,
    &BasicTaxReturn<T>::retirementDeduction,
    &BasicTaxReturn<T>::medicalGross,
    &BasicTaxReturn<T>::taxesPaid,
    &BasicTaxReturn<T>::mortgageInterest,
    &BasicTaxReturn<T>::personalInterest,
    &BasicTaxReturn<T>::investmentInterest,
    &BasicTaxReturn<T>::charitableContributions,
    &BasicTaxReturn<T>::casualtyLosses,
    &BasicTaxReturn<T>::miscGross,
    &BasicTaxReturn<T>::movingExpenses,
    &BasicTaxReturn<T>::exemptionPersons,
    &BasicTaxReturn<T>::ageBlindIncrease};

template <class T>
inline constexpr std::array<T BasicTaxLines<T>::*, 12> kLines = {
    &BasicTaxLines<T>::capitalGainLoss,     &BasicTaxLines<T>::totalIncome,
    &BasicTaxLines<T>::adjustedGrossIncome, &BasicTaxLines<T>::medicalDeduction,
    &BasicTaxLines<T>::miscDeduction,       &BasicTaxLines<T>::itemizedDeductions,
    &BasicTaxLines<T>::standardDeduction,   &BasicTaxLines<T>::totalDeductions,
    &BasicTaxLines<T>::exemptionAmount,     &BasicTaxLines<T>::taxableIncome,
    &BasicTaxLines<T>::taxLiability,        &BasicTaxLines<T>::passiveLossMemo};
inline constexpr const char* kLineNames[12] = {
    "capitalGainLoss", "totalIncome",        "adjustedGrossIncome", "medicalDeduction",
    "miscDeduction",   "itemizedDeductions", "standardDeduction",   "totalDeductions",
    "exemptionAmount", "taxableIncome",      "taxLiability",        "passiveLossMemo"};

// The returns as columns and room for their lines.
template <class T>
struct ReturnBatch {
    std::vector<FilingStatus> status;
    std::vector<std::vector<T>> in = std::vector<std::vector<T>>(17);
    std::vector<std::vector<T>> lines = std::vector<std::vector<T>>(12);
    std::unique_ptr<bool[]> used;
    std::vector<std::vector<std::int32_t>> ints = std::vector<std::vector<std::int32_t>>(3);
    ReturnColumns<T> columns;
    LineColumns<T> out;

    explicit ReturnBatch(const std::vector<BasicTaxReturn<T>>& returns) {
        const std::size_t n = returns.size();
        for (const auto& r : returns) {
            status.push_back(r.filingStatus);
            for (std::size_t k = 0; k < 17; ++k) in[k].push_back(r.*kInputs<T>[k]);
        }
        used.reset(new bool[n]());
        columns.filingStatus = status;
        std::span<const T>* ins[17] = {&columns.wages,
                                       &columns.interestDividends,
                                       &columns.capitalGainLoss,
                                       &columns.passiveIncomeLoss,
                                       &columns.otherIncome,
                                       &columns.retirementDeduction,
                                       &columns.medicalGross,
                                       &columns.taxesPaid,
                                       &columns.mortgageInterest,
                                       &columns.personalInterest,
                                       &columns.investmentInterest,
                                       &columns.charitableContributions,
                                       &columns.casualtyLosses,
                                       &columns.miscGross,
                                       &columns.movingExpenses,
                                       &columns.exemptionPersons,
                                       &columns.ageBlindIncrease};
        for (std::size_t k = 0; k < 17; ++k) *ins[k] = in[k];
        std::span<T>* outs[12] = {
            &out.capitalGainLoss,   &out.totalIncome,     &out.adjustedGrossIncome,
            &out.medicalDeduction,  &out.miscDeduction,   &out.itemizedDeductions,
            &out.standardDeduction, &out.totalDeductions, &out.exemptionAmount,
            &out.taxableIncome,     &out.taxLiability,    &out.passiveLossMemo};
        for (std::size_t k = 0; k < 12; ++k) {
            // Filled with a pattern no line gives, so that a place not written shows.
            lines[k].assign(n, static_cast<T>(-12345.678));
            *outs[k] = lines[k];
        }
        for (auto& v : ints) v.assign(n, -777);
        out.standardDeductionUsed = {used.get(), n};
        out.bracketRate = ints[0];
        out.bracketBand = ints[1];
        out.personalInterestMemo = ints[2];
    }
};

}  // namespace quorvale
