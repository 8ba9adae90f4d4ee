#pragma once
// The number types the engine computes in. The screens keep every line as a single, each step
// worked in double precision and rounded to single where the line is stored; the batch
// calculator keeps its lines in double precision (or wider, for the two evaluations of a
// marginal rate), rounding only what it writes. One body of rules serves all three.
#include <limits>
#include <type_traits>

#include "console/number_forms.h"

namespace quorvale {

template <class T>
struct NumberType;

// A single: each step in double precision, the result rounded to single as the case holds it.
template <>
struct NumberType<float> {
    using Wide = double;
    // As toSingle rounds, written as one choice and no branch: the IEEE conversion rounds to
    // nearest and, beyond the largest single, to the largest or to infinity as toSingle does
    // (a value between two singles, infinity one of them), and a NaN becomes toSingle's one
    // quiet NaN. tests/domain/batch_engine_test.cpp holds the two together at every edge.
    static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
    static float stored(double x) {
        const float rounded = static_cast<float>(x);
        return x != x ? std::numeric_limits<float>::quiet_NaN() : rounded;
    }
};
template <>
struct NumberType<double> {
    using Wide = double;
    static constexpr double stored(double x) { return x; }
};
template <>
struct NumberType<long double> {
    using Wide = long double;
    static constexpr long double stored(long double x) { return x; }
};

// The type a step of the rules is worked in, and the value a line of type T stores of it.
template <class T>
using Wide = typename NumberType<T>::Wide;
template <class T>
inline T stored(Wide<T> x) {
    return NumberType<T>::stored(x);
}

// Whether the rules keep the screens' single precision (the law's decimals as singles, the
// schedules' single-precision bands) or work exactly in the law's decimals.
template <class T>
inline constexpr bool kSinglePrecision = std::is_same_v<T, float>;

}  // namespace quorvale
