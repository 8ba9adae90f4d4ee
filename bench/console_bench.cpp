#include <benchmark/benchmark.h>

#include "console/number_forms.h"
#include "console/screen_buffer.h"

namespace quorvale {
namespace {

void BM_FormatMask(benchmark::State& state) {
    float v = -2917.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatMask(v, "#,###,###"));
        v += 1234.25f;
        if (v > 9e6f) v = -9e6f;
    }
}
BENCHMARK(BM_FormatMask);

void BM_PlainNumber(benchmark::State& state) {
    float v = 1.5f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plainNumber(v));
        v = v * 1.7f;
        if (v > 1e9f) v = 1.5f;
    }
}
BENCHMARK(BM_PlainNumber);

void BM_LeadingNumber(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(leadingNumber("  -1234567 "));
}
BENCHMARK(BM_LeadingNumber);

// A full page of text: 24 lines of 80 characters with line ends (it scrolls once).
void BM_ScreenWritePage(benchmark::State& state) {
    ScreenBuffer sc;
    const std::string line(80, 'x');
    for (auto _ : state) {
        sc.at(1, 1);
        for (int i = 0; i < 24; ++i) sc.writeLine(line);
        benchmark::DoNotOptimize(sc.charAt(12, 40));
    }
}
BENCHMARK(BM_ScreenWritePage);

}  // namespace
}  // namespace quorvale
