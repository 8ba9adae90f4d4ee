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
#include "support/return_batch.h"

namespace {

using namespace quorvale;

void BM_ComputeReturn(benchmark::State& state) {
    const std::vector<TaxReturn> table = benchmarkReturns();
    for (auto _ : state) {
        for (const TaxReturn& r : table) {
            TaxLines lines = computeReturn(r);
            benchmark::DoNotOptimize(lines);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(table.size()));
}
BENCHMARK(BM_ComputeReturn);

// The same returns as columns, in the precision of the batch.
template <class T>
ReturnBatch<T> batchOfReturns() {
    std::vector<BasicTaxReturn<T>> table;
    for (const TaxReturn& r : benchmarkReturns()) table.push_back(convertedReturn<T>(r));
    return ReturnBatch<T>(table);
}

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
    ReturnBatch<T> c = batchOfReturns<T>();
    for (auto _ : state) {
        computeReturns(c.columns, c.out, kTaxLaw1990, path);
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
    for (const TaxReturn& r : benchmarkReturns()) table.push_back(convertedReturn<double>(r));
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
    const std::vector<TaxReturn> table = benchmarkReturns();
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
    const std::vector<TaxReturn> table = benchmarkReturns();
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
