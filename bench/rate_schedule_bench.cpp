// How fast page 4 can compute the tax: computeTax over incomes spread across every band of the
// four schedules.
#include <benchmark/benchmark.h>

#include <vector>

#include "console/script_console.h"
#include "core/session.h"
#include "taxform/rate_schedule.h"

namespace {

using namespace quorvale;

std::vector<float> incomes() {
    std::vector<float> out;
    for (int i = 0; i < 4096; ++i) out.push_back(static_cast<float>((i * 7919) % 250000));
    return out;
}

void BM_ComputeTax(benchmark::State& state) {
    ScriptConsole console{{}};
    Session s{console};
    const std::vector<float> ti = incomes();
    s.tc.exemptionPersons = 2;
    std::size_t i = 0;
    for (auto _ : state) {
        s.tc.filingStatus = static_cast<float>(1 + (i & 3));
        s.tc.taxableIncome = ti[i % ti.size()];
        computeTax(s);
        benchmark::DoNotOptimize(s.tc.taxLiability);
        benchmark::DoNotOptimize(s.bracket.description.data());
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeTax);

void BM_ScheduleTax(benchmark::State& state) {
    const std::vector<float> ti = incomes();
    std::size_t i = 0;
    for (auto _ : state) {
        auto r = scheduleTax(1 + static_cast<int>(i & 3), ti[i % ti.size()], 2);
        benchmark::DoNotOptimize(r);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScheduleTax);

}  // namespace
