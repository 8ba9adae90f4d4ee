// How fast the tax engine computes whole returns, one at a time and as a batch of columns,
// beside the least a tax computation can cost: a band lookup with one multiply-add. All run
// over the same table of returns, spread across every band of the four schedules, the standard
// deduction and the itemized path.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "domain/batch_engine.h"
#include "domain/rate_schedule.h"
#include "domain/tax_engine.h"

namespace {

using namespace quorvale;

std::vector<TaxReturn> returns() {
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

void BM_ComputeReturn(benchmark::State& state) {
    const std::vector<TaxReturn> table = returns();
    for (auto _ : state) {
        for (const TaxReturn& r : table) {
            TaxLines lines = computeReturn(r);
            benchmark::DoNotOptimize(lines);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ComputeReturn);

// The same returns as columns, and the columns of their lines.
template <class T>
struct Columns {
    std::vector<FilingStatus> status;
    std::vector<std::vector<T>> in;
    std::vector<std::vector<T>> lines;
    std::vector<char> used;  // bool, one a return (std::vector<bool> has no span)
    std::vector<std::vector<std::int32_t>> ints;
    ReturnColumns<T> returns;
    LineColumns<T> out;

    explicit Columns(const std::vector<TaxReturn>& table)
        : in(17), lines(12), used(table.size()), ints(3, std::vector<std::int32_t>(table.size())) {
        using R = TaxReturn;
        static constexpr float R::*kMembers[17] = {&R::wages,
                                                   &R::interestDividends,
                                                   &R::capitalGainLoss,
                                                   &R::passiveIncomeLoss,
                                                   &R::otherIncome,
                                                   &R::retirementDeduction,
                                                   &R::medicalGross,
                                                   &R::taxesPaid,
                                                   &R::mortgageInterest,
                                                   &R::personalInterest,
                                                   &R::investmentInterest,
                                                   &R::charitableContributions,
                                                   &R::casualtyLosses,
                                                   &R::miscGross,
                                                   &R::movingExpenses,
                                                   &R::exemptionPersons,
                                                   &R::ageBlindIncrease};
        for (const TaxReturn& r : table) {
            status.push_back(r.filingStatus);
            for (std::size_t k = 0; k < 17; ++k) in[k].push_back(static_cast<T>(r.*kMembers[k]));
        }
        for (auto& l : lines) l.resize(table.size());
        std::span<const T>* ins[17] = {&returns.wages,
                                       &returns.interestDividends,
                                       &returns.capitalGainLoss,
                                       &returns.passiveIncomeLoss,
                                       &returns.otherIncome,
                                       &returns.retirementDeduction,
                                       &returns.medicalGross,
                                       &returns.taxesPaid,
                                       &returns.mortgageInterest,
                                       &returns.personalInterest,
                                       &returns.investmentInterest,
                                       &returns.charitableContributions,
                                       &returns.casualtyLosses,
                                       &returns.miscGross,
                                       &returns.movingExpenses,
                                       &returns.exemptionPersons,
                                       &returns.ageBlindIncrease};
        returns.filingStatus = status;
        for (std::size_t k = 0; k < 17; ++k) *ins[k] = in[k];
        std::span<T>* outs[12] = {
            &out.capitalGainLoss,   &out.totalIncome,     &out.adjustedGrossIncome,
            &out.medicalDeduction,  &out.miscDeduction,   &out.itemizedDeductions,
            &out.standardDeduction, &out.totalDeductions, &out.exemptionAmount,
            &out.taxableIncome,     &out.taxLiability,    &out.passiveLossMemo};
        for (std::size_t k = 0; k < 12; ++k) *outs[k] = lines[k];
        out.standardDeductionUsed = {reinterpret_cast<bool*>(used.data()), used.size()};
        out.bracketRate = ints[0];
        out.bracketBand = ints[1];
        out.personalInterestMemo = ints[2];
    }
};

constexpr BatchPath kPaths[] = {BatchPath::Portable, BatchPath::Avx2, BatchPath::Avx512};

// The batch over the columns of the same returns, every line written; the argument is the path
// (0 portable, 1 AVX2, 2 AVX-512).
template <class T>
void BM_ComputeReturnsOf(benchmark::State& state) {
    const BatchPath path = kPaths[state.range(0)];
    if (!batchPathAvailable(path)) {
        state.SkipWithError("the processor lacks the path");
        return;
    }
    state.SetLabel(std::string(batchPathName(path)));
    Columns<T> c(returns());
    for (auto _ : state) {
        computeReturns(c.returns, c.out, kTaxLaw1990, path);
        benchmark::DoNotOptimize(c.lines[10].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.status.size()));
}
void BM_ComputeReturns(benchmark::State& state) { BM_ComputeReturnsOf<float>(state); }
BENCHMARK(BM_ComputeReturns)->DenseRange(0, 2);
void BM_ComputeReturnsDouble(benchmark::State& state) { BM_ComputeReturnsOf<double>(state); }
BENCHMARK(BM_ComputeReturnsDouble)->DenseRange(0, 2);

// The single-return engine in double precision, as the batch calculator calls it.
void BM_ComputeReturnDouble(benchmark::State& state) {
    std::vector<BasicTaxReturn<double>> table;
    for (const TaxReturn& r : returns()) table.push_back(convertedReturn<double>(r));
    for (auto _ : state) {
        for (const BasicTaxReturn<double>& r : table) {
            BasicTaxLines<double> lines = computeReturn(r);
            benchmark::DoNotOptimize(lines);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ComputeReturnDouble);

// The floor: the band of the wages found in a table of upper limits, then rate x income plus
// the band's adjustment.
void BM_BareBandLookup(benchmark::State& state) {
    const std::vector<TaxReturn> table = returns();
    struct Band {
        float upper;
        float rate;
        float adjustment;
    };
    std::array<std::array<Band, 4>, 4> bands{};
    for (int s = 0; s < 4; ++s)
        for (int b = 0; b < 4; ++b) {
            const RateBand& band = rateScheduleFor(static_cast<FilingStatus>(s + 1))->bands[b];
            bands[s][b] = {band.upperLimit, static_cast<float>(band.rate),
                           static_cast<float>(band.adjustment)};
        }
    for (auto _ : state) {
        for (const TaxReturn& r : table) {
            const auto& schedule = bands[static_cast<std::size_t>(r.filingStatus) - 1];
            std::size_t b = 0;
            while (b < 3 && !(r.wages <= schedule[b].upper)) ++b;
            float tax = schedule[b].rate * r.wages + schedule[b].adjustment;
            benchmark::DoNotOptimize(tax);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_BareBandLookup);

void BM_ScheduleTax(benchmark::State& state) {
    const std::vector<TaxReturn> table = returns();
    for (auto _ : state) {
        for (const TaxReturn& r : table) {
            auto due = computeTax(r.filingStatus, r.wages, r.exemptionPersons);
            benchmark::DoNotOptimize(due);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ScheduleTax);

}  // namespace
