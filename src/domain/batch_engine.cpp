// The batch engine. One body of arithmetic, the rules of line_rules.h, standard_deduction.h and
// rate_schedule.h step for step in the same order and the same precision, worked on vectors of
// returns (GCC's vector types) with every choice a select rather than a branch. The body
// (batch_kernel.inc) is compiled three times: with registers of 8 doubles for AVX-512, of 4 for
// AVX2 and of 2 for the portable instruction set (SSE2), four registers of returns worked side by
// side; the processor's widest is chosen when the program runs.
//
// Bit for bit: each step rounds where the rule rounds (a single stored from a double, as
// toSingle stores it: a NaN as the one quiet NaN), the sums are added in the rule's order, every
// lane of a vector operation rounds as the scalar operation does, and this file is compiled with
// -ffp-contract=off so that no multiply and add are fused into one rounding (the rules are
// compiled without FMA instructions at all).
#include "domain/batch_engine.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "domain/tax_law.h"

#include <immintrin.h>

namespace quorvale {
namespace {

// The returns are worked in blocks: an empty column reads as (or writes to) a block of its own.
constexpr std::size_t kBlock = 256;
// The law's figures by band and status are held at [band * 4 + status - 1].
constexpr std::size_t kStatuses = 4;
constexpr std::size_t kPlaces = kMaxBands * kStatuses;

// The law as the engine's tables, in the precision of the rules.
struct Tables {
    alignas(64) double limit[kPlaces];  // upper limits; +infinity past the last band
    // Singles: rate and adjustment of the band, and in the band of the recapture its rate and
    // adjustment (0 elsewhere). Doubles: base, rate and lower limit of the band (d unused).
    alignas(64) double a[kPlaces];
    alignas(64) double b[kPlaces];
    alignas(64) double c[kPlaces];
    alignas(64) double d[kPlaces];
    alignas(64) double percent[kPlaces];
    alignas(64) double standardDeduction[kPlaces];  // by status, at [status - 1]
    double leastGainSeparate;  // line 3's least for status 3, and for every other
    double leastGainOther;
    double medicalFloorRate;
    double miscFloorRate;
    double exemptionAmount;
    std::int64_t lastBand;       // the index of the top band
    std::int64_t recaptureBand;  // the band of the exemptions' recapture (count when none)
    double surtaxRate;           // doubles: the recapture's rate
    double perPerson;            // the recapture's most per person
};

template <class T>
Tables tablesOf(const TaxLaw& law) {
    constexpr bool kSingle = std::is_same_v<T, float>;
    Tables t{};
    const std::size_t count = law.schedules[0].bandCount;
    const std::size_t recapture = law.schedules[0].recaptureBand;
    for (std::size_t s = 0; s < kStatuses; ++s)
        if (law.schedules[s].bandCount != count || law.exactBands[s].count != count ||
            law.schedules[s].recaptureBand != recapture ||
            law.exactBands[s].recaptureBand != recapture ||
            law.schedules[s].recapturePerPerson != law.schedules[0].recapturePerPerson)
            throw std::invalid_argument("the schedules of the law differ in their bands");
    for (std::size_t k = 0; k < kMaxBands; ++k) {
        for (std::size_t s = 0; s < kStatuses; ++s) {
            const std::size_t at = k * kStatuses + s;
            const RateSchedule& schedule = law.schedules[s];
            const law::Bands& exact = law.exactBands[s];
            const std::size_t j = std::min(k, count - 1);  // places past the top band repeat it
            const RateBand& band = schedule.bands[j];
            t.limit[at] = k + 1 < count
                              ? (kSingle ? static_cast<double>(band.upperLimit) : exact.limits[k])
                              : std::numeric_limits<double>::infinity();
            t.percent[at] = band.ratePercent;
            if constexpr (kSingle) {
                t.a[at] = band.rate;
                t.b[at] = band.adjustment;
                t.c[at] = j == recapture ? schedule.recaptureRate : 0;
                t.d[at] = j == recapture ? schedule.recaptureAdjustment : 0;
            } else {
                t.a[at] = exact.bases[j];
                t.b[at] = exact.rates[j];
                t.c[at] = j == 0 ? 0 : exact.limits[j - 1];
            }
        }
    }
    for (std::size_t s = 0; s < kStatuses; ++s)
        t.standardDeduction[s] = law.standardDeduction[s + 1];
    if constexpr (kSingle) {
        t.leastGainOther = law.leastCapitalGain[0];
        t.leastGainSeparate = law.leastCapitalGain[1];
        t.medicalFloorRate = law.medicalFloorRate;
        t.miscFloorRate = law.miscFloorRate;
    } else {
        t.leastGainOther = -law.law.capitalLossLimit.other;
        t.leastGainSeparate = -law.law.capitalLossLimit.separate;
        t.medicalFloorRate = law.law.medicalFloorRate;
        t.miscFloorRate = law.law.miscFloorRate;
    }
    t.exemptionAmount = law.exemptionAmount;
    t.lastBand = static_cast<std::int64_t>(count - 1);
    t.recaptureBand = static_cast<std::int64_t>(recapture);
    t.surtaxRate = law.law.surtaxRate;
    t.perPerson = law.schedules[0].recapturePerPerson;
    return t;
}

// The columns of one block, as plain pointers.
template <class T>
struct Block {
    const FilingStatus* status;
    const T* in[17];  // the lines of ReturnColumns after filingStatus, in order
    T* line[12];  // capitalGainLoss to taxLiability (not standardDeductionUsed), passiveLossMemo
    bool* standardUsed;
    std::int32_t* rate;
    std::int32_t* band;
    std::int32_t* personalMemo;
};

// Vectors of N lanes: doubles, their masks (all ones for yes), singles and 32-bit integers.
template <int N>
struct Lanes {
    using D [[gnu::vector_size(8 * N)]] = double;
    using I [[gnu::vector_size(8 * N)]] = std::int64_t;
    using F [[gnu::vector_size(4 * N)]] = float;
    using I32 [[gnu::vector_size(4 * N)]] = std::int32_t;
    using U8 [[gnu::vector_size(N)]] = std::uint8_t;
};

// How a vector of places is looked up in a table of the law.
enum class Lookup { Lanes, Gather, Permute };

// The engine's body for each instruction set: the same text compiled three times.
namespace portable {
constexpr int kNative = 2;
constexpr int kParts = 4;
#include "domain/batch_kernel.inc"
template <class T, std::size_t NB>
void run(const Tables& t, const Block<T>& io, std::size_t n) {
    kernel<T, NB, Lookup::Lanes>(t, io, n);
}
}  // namespace portable

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
namespace avx2 {
constexpr int kNative = 4;
constexpr int kParts = 4;
#include "domain/batch_kernel.inc"
template <class T, std::size_t NB>
void run(const Tables& t, const Block<T>& io, std::size_t n) {
    kernel<T, NB, Lookup::Gather>(t, io, n);
}
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push( \
    __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw,avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx512bw,avx2,fma")
#endif
namespace avx512 {
constexpr int kNative = 8;
constexpr int kParts = 4;
#include "domain/batch_kernel.inc"
template <class T, std::size_t NB>
void run(const Tables& t, const Block<T>& io, std::size_t n) {
    // Four bands of four statuses fit the 16 places of a permutation of two registers.
    kernel<T, NB, NB <= 4 ? Lookup::Permute : Lookup::Gather>(t, io, n);
}
}  // namespace avx512
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

template <class T>
using Kernel = void (*)(const Tables&, const Block<T>&, std::size_t);

template <class T, std::size_t NB>
Kernel<T> kernelFor(BatchPath path) {
    switch (path) {
        case BatchPath::Avx512:
            return avx512::run<T, NB>;
        case BatchPath::Avx2:
            return avx2::run<T, NB>;
        default:
            return portable::run<T, NB>;
    }
}

BatchPath resolved(BatchPath path) {
    if (path == BatchPath::Automatic) return automaticBatchPath();
    if (!batchPathAvailable(path))
        throw std::invalid_argument("the processor has no " + std::string(batchPathName(path)));
    return path;
}

template <class T>
void computeAll(const ReturnColumns<T>& in, const LineColumns<T>& out, const TaxLaw& law,
                BatchPath path) {
    const std::size_t n = in.filingStatus.size();
    const auto check = [n](std::size_t size) {
        if (size != n && size != 0)
            throw std::invalid_argument("a column's length is not the number of returns");
    };
    const std::span<const T> inputs[17] = {in.wages,
                                           in.interestDividends,
                                           in.capitalGainLoss,
                                           in.passiveIncomeLoss,
                                           in.otherIncome,
                                           in.retirementDeduction,
                                           in.medicalGross,
                                           in.taxesPaid,
                                           in.mortgageInterest,
                                           in.personalInterest,
                                           in.investmentInterest,
                                           in.charitableContributions,
                                           in.casualtyLosses,
                                           in.miscGross,
                                           in.movingExpenses,
                                           in.exemptionPersons,
                                           in.ageBlindIncrease};
    const std::span<T> lines[12] = {
        out.capitalGainLoss, out.totalIncome,        out.adjustedGrossIncome, out.medicalDeduction,
        out.miscDeduction,   out.itemizedDeductions, out.standardDeduction,   out.totalDeductions,
        out.exemptionAmount, out.taxableIncome,      out.taxLiability,        out.passiveLossMemo};
    for (const auto& c : inputs) check(c.size());
    for (const auto& c : lines) check(c.size());
    check(out.standardDeductionUsed.size());
    check(out.bracketRate.size());
    check(out.bracketBand.size());
    check(out.personalInterestMemo.size());

    const std::size_t count = law.schedules[0].bandCount;
    const bool few = count <= 4;
    const Tables tables = tablesOf<T>(law);
    const BatchPath p = resolved(path);
    const Kernel<T> kernel = few ? kernelFor<T, 4>(p) : kernelFor<T, kMaxBands>(p);

    // The stand-ins for the empty columns: zeros to read, places to write and not keep.
    static const T kZeros[kBlock] = {};
    struct Scratch {
        T lines[12][kBlock];
        bool used[kBlock];
        std::int32_t ints[3][kBlock];
    };
    Scratch scratch;
    for (std::size_t at = 0; at < n; at += kBlock) {
        const std::size_t m = std::min(kBlock, n - at);
        Block<T> b;
        b.status = in.filingStatus.data() + at;
        for (std::size_t k = 0; k < 17; ++k)
            b.in[k] = inputs[k].empty() ? kZeros : inputs[k].data() + at;
        for (std::size_t k = 0; k < 12; ++k)
            b.line[k] = lines[k].empty() ? scratch.lines[k] : lines[k].data() + at;
        b.standardUsed = out.standardDeductionUsed.empty() ? scratch.used
                                                           : out.standardDeductionUsed.data() + at;
        const auto ints = [&](std::span<std::int32_t> c, std::size_t k) {
            return c.empty() ? scratch.ints[k] : c.data() + at;
        };
        b.rate = ints(out.bracketRate, 0);
        b.band = ints(out.bracketBand, 1);
        b.personalMemo = ints(out.personalInterestMemo, 2);
        kernel(tables, b, m);
    }
}

}  // namespace

bool batchPathAvailable(BatchPath path) {
    switch (path) {
        case BatchPath::Avx512:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
        case BatchPath::Avx2:
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        default:
            return true;
    }
}

BatchPath automaticBatchPath() {
    static const BatchPath chosen = batchPathAvailable(BatchPath::Avx512) ? BatchPath::Avx512
                                    : batchPathAvailable(BatchPath::Avx2) ? BatchPath::Avx2
                                                                          : BatchPath::Portable;
    return chosen;
}

std::string_view batchPathName(BatchPath path) {
    switch (path) {
        case BatchPath::Automatic:
            return "automatic";
        case BatchPath::Portable:
            return "portable";
        case BatchPath::Avx2:
            return "avx2";
        case BatchPath::Avx512:
            return "avx512";
    }
    return "?";
}

void computeReturns(const ReturnColumns<float>& in, const LineColumns<float>& out,
                    const TaxLaw& law, BatchPath path) {
    computeAll(in, out, law, path);
}

void computeReturns(const ReturnColumns<double>& in, const LineColumns<double>& out,
                    const TaxLaw& law, BatchPath path) {
    computeAll(in, out, law, path);
}

}  // namespace quorvale
