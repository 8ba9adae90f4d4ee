#pragma once
// The marginal rate as the reference calculator defines it: the change of a tax for one more
// cent of one income or deduction, in percent. Two evaluations differ by a few thousandths of a
// dollar while each is billions at the top: the difference is divided by the step actually
// taken (x + 0.01 as the number type holds it) rather than by 0.01, and the caller chooses the
// number type of the two evaluations (where long double is wider than double, as on x86-64 and
// aarch64 Linux, it keeps the rate right to 0.0001 point up to 10,000,000,000; double has only
// a few thousandths of a point to spare there).
#include <concepts>

namespace quorvale {

inline constexpr double kMarginalStep = 0.01;

// tax(x) for x of type T; the rate in percent for one more cent above x.
template <std::floating_point T, class Tax>
constexpr double centRate(T x, Tax&& tax) {
    const T above = x + static_cast<T>(kMarginalStep);
    const T step = above - x;  // exact: the two lie within a factor of two of each other
    return static_cast<double>(static_cast<T>(100) * (tax(above) - tax(x)) / step);
}

}  // namespace quorvale
