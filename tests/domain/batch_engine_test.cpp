// The batch engine gives, bit for bit, what computeReturn gives for each return in the same
// precision, on every code path the processor can take: the benchmark's returns, a million
// random ones, and laws of more and fewer rates.
#include "domain/batch_engine.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/number_forms.h"
#include "domain/line_rules.h"
#include "domain/number_type.h"
#include "domain/tax_law.h"
#include "support/return_batch.h"

namespace quorvale {
namespace {

// A number in full, with its bits as a hexadecimal float.
template <class T>
std::string text(T x) {
    std::ostringstream out;
    out << std::setprecision(std::numeric_limits<T>::max_digits10) << x << " (" << std::hexfloat
        << x << ")";
    return out.str();
}

template <class T>
bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every line of every return against computeReturn; the first difference is reported.
template <class T>
::testing::AssertionResult agrees(const std::vector<BasicTaxReturn<T>>& returns, const TaxLaw& law,
                                  BatchPath path) {
    ReturnBatch<T> batch(returns);
    computeReturns(batch.columns, batch.out, law, path);
    for (std::size_t i = 0; i < returns.size(); ++i) {
        const BasicTaxLines<T> want = computeReturn(returns[i], law);
        const auto fail = [&](const std::string& line, const std::string& got,
                              const std::string& wanted) {
            return ::testing::AssertionFailure()
                   << "return " << i << " (status " << static_cast<int>(returns[i].filingStatus)
                   << ", wages " << returns[i].wages << "): " << line << " is " << got
                   << ", computeReturn gives " << wanted;
        };
        for (std::size_t k = 0; k < 12; ++k) {
            const T got = batch.lines[k][i];
            const T wanted = want.*kLines<T>[k];
            if (!sameBits(got, wanted)) return fail(kLineNames[k], text(got), text(wanted));
        }
        if (batch.used[i] != want.standardDeductionUsed)
            return fail("standardDeductionUsed", std::to_string(batch.used[i]),
                        std::to_string(want.standardDeductionUsed));
        if (batch.ints[0][i] != want.bracket.rate)
            return fail("bracket rate", std::to_string(batch.ints[0][i]),
                        std::to_string(want.bracket.rate));
        if (batch.ints[1][i] != want.bracket.band)
            return fail("bracket band", std::to_string(batch.ints[1][i]),
                        std::to_string(want.bracket.band));
        if (batch.ints[2][i] != want.personalInterestMemo)
            return fail("personalInterestMemo", std::to_string(batch.ints[2][i]),
                        std::to_string(want.personalInterestMemo));
    }
    return ::testing::AssertionSuccess();
}

// Random returns: every status and a few that are none, amounts of every sign and size (zeros,
// cents, losses beyond the capital loss limit, amounts near the largest the type holds, whose
// sums overflow), no NaN typed.
template <class T>
std::vector<BasicTaxReturn<T>> randomReturns(std::size_t n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_real_distribution<double> unit(0, 1);
    const double most = static_cast<double>(std::numeric_limits<T>::max());
    const auto amount = [&]() -> T {
        const int k = kind(rng);
        const double sign = unit(rng) < 0.3 ? -1 : 1;
        if (k < 20) return 0;
        if (k < 25) return static_cast<T>(sign * 0.0);  // -0 as well as 0
        if (k < 55) return static_cast<T>(sign * std::floor(unit(rng) * 100000));
        if (k < 80) return static_cast<T>(sign * std::round(unit(rng) * 30000000) / 100);
        if (k < 90) return static_cast<T>(sign * unit(rng) * 1e9);
        if (k < 95) return static_cast<T>(sign * 1500 * std::floor(unit(rng) * 8));
        if (k < 98) return static_cast<T>(sign * most * unit(rng));
        return static_cast<T>(sign * most);
    };
    std::vector<BasicTaxReturn<T>> out(n);
    for (auto& r : out) {
        const int s = kind(rng);
        r.filingStatus = static_cast<FilingStatus>(s < 95 ? 1 + s % 4 : s % 6 - 1);
        for (T BasicTaxReturn<T>::*m : kInputs<T>) r.*m = amount();
        // Line 3's losses around the limits; persons and the increase as the screens hold them.
        if (kind(rng) < 40) r.capitalGainLoss = static_cast<T>(-std::floor(unit(rng) * 6000));
        if (kind(rng) < 80) r.exemptionPersons = static_cast<T>(std::floor(unit(rng) * 12));
        if (kind(rng) < 80) r.ageBlindIncrease = static_cast<T>(650 * std::floor(unit(rng) * 5));
        if (kind(rng) < 30) r.retirementDeduction = static_cast<T>(std::floor(unit(rng) * 3));
    }
    return out;
}

// Two laws that are not 1990's: five rates (seven bands with the surtax's) and three rates
// without a surtax (three bands, no recapture).
struct Reform {
    Law law;
    LawTexts texts;
    TaxLaw taxLaw;
    explicit Reform(const Law& l) : law(l), texts(lawTextsOf(l)), taxLaw(taxLawOf(l, texts)) {}
};
Law fiveRates() {
    Law law = kLaw1990;
    law.rates = {0.10, 0.15, 0.25, 0.30, 0.35};
    law.rateCount = 5;
    law.bracketLimit = {.joint = {20000, 32450, 50000, 70000},
                        .single = {10000, 19450, 30000, 40000},
                        .separate = {8000, 16225, 25000, 35000},
                        .head = {15000, 26050, 40000, 60000}};
    return law;
}
Law threeRatesNoSurtax() {
    Law law = kLaw1990;
    law.rates = {0.12, 0.22, 0.31};
    law.rateCount = 3;
    law.bracketLimit = {.joint = {30000, 90000},
                        .single = {18000, 50000},
                        .separate = {15000, 45000},
                        .head = {24000, 70000}};
    law.surtaxRate = 0;
    return law;
}

class BatchEngine : public ::testing::TestWithParam<BatchPath> {
protected:
    void SetUp() override {
        if (!batchPathAvailable(GetParam()))
            GTEST_SKIP() << "the processor has no " << batchPathName(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Paths, BatchEngine,
                         ::testing::Values(BatchPath::Portable, BatchPath::Avx2, BatchPath::Avx512,
                                           BatchPath::Automatic),
                         [](const auto& info) { return std::string(batchPathName(info.param)); });

TEST_P(BatchEngine, GivesTheBenchmarksReturnsAsComputeReturnDoes) {
    const std::vector<TaxReturn> singles = benchmarkReturns();
    EXPECT_TRUE(agrees(singles, kTaxLaw1990, GetParam()));
    std::vector<BasicTaxReturn<double>> doubles;
    for (const TaxReturn& r : singles) doubles.push_back(convertedReturn<double>(r));
    EXPECT_TRUE(agrees(doubles, kTaxLaw1990, GetParam()));
}

TEST_P(BatchEngine, GivesAMillionRandomReturnsAsComputeReturnDoes) {
    EXPECT_TRUE(agrees(randomReturns<float>(1000000, 1990), kTaxLaw1990, GetParam()));
    EXPECT_TRUE(agrees(randomReturns<double>(1000000, 1991), kTaxLaw1990, GetParam()));
}

TEST_P(BatchEngine, GivesTheReturnsOfOtherLawsAsComputeReturnDoes) {
    for (const Law& law : {fiveRates(), threeRatesNoSurtax(), kLaw1990}) {
        const Reform reform(law);
        SCOPED_TRACE(reform.taxLaw.schedules[0].bandCount);
        EXPECT_TRUE(agrees(randomReturns<float>(100000, 7), reform.taxLaw, GetParam()));
        EXPECT_TRUE(agrees(randomReturns<double>(100000, 8), reform.taxLaw, GetParam()));
        std::vector<BasicTaxReturn<double>> doubles;
        for (const TaxReturn& r : benchmarkReturns()) doubles.push_back(convertedReturn<double>(r));
        EXPECT_TRUE(agrees(doubles, reform.taxLaw, GetParam()));
    }
}

// Every length from 0 to 40: the returns past the last whole vector are computed too, and no
// place past the end is written.
TEST_P(BatchEngine, GivesEveryLengthOfBatch) {
    const auto returns = randomReturns<float>(40, 3);
    for (std::size_t n = 0; n <= returns.size(); ++n) {
        SCOPED_TRACE(n);
        const std::vector<TaxReturn> some(returns.begin(), returns.begin() + n);
        EXPECT_TRUE(agrees(some, kTaxLaw1990, GetParam()));
    }
    ReturnBatch<float> batch(returns);
    ReturnColumns<float> first = batch.columns;
    LineColumns<float> out = batch.out;
    first.filingStatus = first.filingStatus.first(13);
    for (std::span<const float>* c :
         {&first.wages, &first.interestDividends, &first.capitalGainLoss, &first.passiveIncomeLoss,
          &first.otherIncome, &first.retirementDeduction, &first.medicalGross, &first.taxesPaid,
          &first.mortgageInterest, &first.personalInterest, &first.investmentInterest,
          &first.charitableContributions, &first.casualtyLosses, &first.miscGross,
          &first.movingExpenses, &first.exemptionPersons, &first.ageBlindIncrease})
        *c = c->first(13);
    for (std::span<float>* c :
         {&out.capitalGainLoss, &out.totalIncome, &out.adjustedGrossIncome, &out.medicalDeduction,
          &out.miscDeduction, &out.itemizedDeductions, &out.standardDeduction, &out.totalDeductions,
          &out.exemptionAmount, &out.taxableIncome, &out.taxLiability, &out.passiveLossMemo})
        *c = c->first(13);
    out.standardDeductionUsed = out.standardDeductionUsed.first(13);
    out.bracketRate = out.bracketRate.first(13);
    out.bracketBand = out.bracketBand.first(13);
    out.personalInterestMemo = out.personalInterestMemo.first(13);
    computeReturns(first, out, kTaxLaw1990, GetParam());
    for (std::size_t k = 0; k < 12; ++k) EXPECT_EQ(batch.lines[k][13], -12345.678f) << k;
    EXPECT_EQ(batch.ints[0][13], -777);
    EXPECT_EQ(batch.ints[2][13], -777);
}

// An empty column reads as 0 for every return; an empty column of lines is not written.
TEST_P(BatchEngine, EmptyColumnsReadAsZeroAndAreNotWritten) {
    auto returns = randomReturns<double>(300, 11);
    for (auto& r : returns) r.movingExpenses = r.casualtyLosses = 0;
    ReturnBatch<double> batch(returns);
    batch.columns.movingExpenses = {};
    batch.columns.casualtyLosses = {};
    batch.out.medicalDeduction = {};
    batch.out.bracketBand = {};
    computeReturns(batch.columns, batch.out, kTaxLaw1990, GetParam());
    for (std::size_t i = 0; i < returns.size(); ++i) {
        const BasicTaxLines<double> want = computeReturn(returns[i]);
        ASSERT_TRUE(sameBits(batch.lines[10][i], want.taxLiability)) << i;
        ASSERT_TRUE(sameBits(batch.lines[5][i], want.itemizedDeductions)) << i;
        ASSERT_EQ(batch.lines[3][i], -12345.678) << i;
        ASSERT_EQ(batch.ints[1][i], -777) << i;
        ASSERT_EQ(batch.ints[0][i], want.bracket.rate) << i;
    }
}

// A line stored as a single is toSingle's, bit for bit, at every edge of the single range.
TEST(BatchEngineColumns, ASingleIsStoredAsToSingleStoresIt) {
    constexpr double kMax = std::numeric_limits<float>::max();
    constexpr double kHalfUlp = 10141204801825835211973625643008.0;  // 2^103
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0,
                            -0.0,
                            1.0 / 3,
                            -2528.505,
                            1e-40,
                            -1e-46,
                            std::numeric_limits<double>::denorm_min(),
                            kMax,
                            -kMax,
                            std::nextafter(kMax, inf),
                            kMax + kHalfUlp,
                            std::nextafter(kMax + kHalfUlp, 0.0),
                            -(kMax + kHalfUlp),
                            -std::nextafter(kMax + kHalfUlp, 0.0),
                            1e300,
                            -1e300,
                            inf,
                            -inf,
                            nan,
                            -nan,
                            std::bit_cast<double>(std::uint64_t{0x7ff0000000000001})};
    for (const double x : edges) {
        EXPECT_TRUE(sameBits(stored<float>(x), toSingle(x))) << text(x);
    }
    std::mt19937_64 rng(5);
    for (int i = 0; i < 1000000; ++i) {
        const double x = std::bit_cast<double>(rng());
        ASSERT_TRUE(sameBits(stored<float>(x), toSingle(x))) << text(x);
    }
}

// The memo of line 12 rounds as toInt32 does, without the library's round.
TEST(BatchEngineColumns, AWholeNumberIsToInt32s) {
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            0.49999999999999994,
                            -0.49999999999999994,
                            1.5,
                            2.5,
                            -2.5,
                            2147483646.5,
                            2147483647.0,
                            -2147483648.5,
                            -2147483647.5,
                            4503599627370495.5,
                            4503599627370496.0,
                            1e300,
                            -1e300,
                            inf,
                            -inf,
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double x : edges) EXPECT_EQ(wholeNumberOf(x), toInt32(x)) << text(x);
    std::mt19937_64 rng(6);
    std::uniform_real_distribution<double> near(-3e9, 3e9);
    for (int i = 0; i < 1000000; ++i) {
        const double x = i % 2 ? near(rng) : std::bit_cast<double>(rng());
        ASSERT_EQ(wholeNumberOf(x), toInt32(x)) << text(x);
    }
}

TEST(BatchEngineColumns, AColumnOfAnotherLengthIsRefused) {
    ReturnBatch<float> batch(benchmarkReturns());
    ReturnColumns<float> in = batch.columns;
    in.wages = in.wages.first(100);
    EXPECT_THROW(computeReturns(in, batch.out), std::invalid_argument);
    LineColumns<float> out = batch.out;
    out.bracketRate = out.bracketRate.first(4095);
    EXPECT_THROW(computeReturns(batch.columns, out), std::invalid_argument);
    // Nothing was written.
    EXPECT_EQ(batch.lines[10][0], -12345.678f);
}

TEST(BatchEngineColumns, AutomaticTakesTheWidestPathTheProcessorHas) {
    const BatchPath chosen = automaticBatchPath();
    EXPECT_TRUE(batchPathAvailable(chosen));
    EXPECT_NE(chosen, BatchPath::Automatic);
    if (batchPathAvailable(BatchPath::Avx512)) {
        EXPECT_EQ(chosen, BatchPath::Avx512);
    }
    EXPECT_TRUE(batchPathAvailable(BatchPath::Portable));
}

}  // namespace
}  // namespace quorvale
