// How fast the tax engine computes whole returns, beside the least a tax computation can cost:
// a band lookup with one multiply-add. Both run over the same table of returns, spread across
// every band of the four schedules, the standard deduction and the itemized path.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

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
