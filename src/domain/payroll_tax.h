#pragma once
// The 1990 payroll taxes of one return: social security and hospital insurance on each person's
// wages, from the employee and from the employer, and the self-employment tax on each person's
// self-employment earnings, with the half of it that is deducted in arriving at AGI. Pure and
// allocation-free; amounts in double precision, unrounded (the caller rounds what it shows).
#include <algorithm>
#include <type_traits>

#include "domain/law1990.h"

namespace quorvale {

// One person's payroll taxes, in double precision (or wider, for a marginal rate).
template <class T = double>
struct BasicPersonPayrollTax {
    T employeeTax = 0;             // social security and hospital insurance withheld from wages
    T employerTax = 0;             // the employer's equal share on the same wages
    T selfEmploymentEarnings = 0;  // net earnings: the law's factor (92.35%) of the
                                   // earnings, 0 below the floor
    T selfEmploymentTax = 0;       // both halves, on at most the base less the wages
    // Earned income for the credits: wages and self-employment earnings (a loss counts) less
    // the deduction for half the self-employment tax.
    T earnedIncome = 0;
    // Half of the self-employment tax, deducted in arriving at AGI.
    constexpr T selfEmploymentDeduction() const { return selfEmploymentTax / 2; }
};
using PersonPayrollTax = BasicPersonPayrollTax<>;

namespace detail {

// The part of an amount that still falls under a base others have used up.
template <class T>
constexpr T underBase(T amount, T base, T used) {
    return std::clamp(base - std::max(used, T{0}), T{0}, std::max(amount, T{0}));
}

}  // namespace detail

// A person's payroll taxes on wages and self-employment earnings (a loss pays nothing and
// takes nothing off the wages' tax).
template <class T = double>
constexpr BasicPersonPayrollTax<T> personPayrollTax(std::type_identity_t<T> wages,
                                                    std::type_identity_t<T> selfEmployment,
                                                    const Law& law = kLaw1990) {
    const auto& pay = law.payrollTax;
    const auto ssRate = static_cast<T>(pay.socialSecurityRate);
    const auto hiRate = static_cast<T>(pay.hospitalInsuranceRate);
    const auto ssBase = static_cast<T>(pay.socialSecurityWageBase);
    const auto hiBase = static_cast<T>(pay.hospitalInsuranceWageBase);
    BasicPersonPayrollTax<T> p;
    if (wages > 0) {
        p.employeeTax = ssRate * std::min(wages, ssBase) + hiRate * std::min(wages, hiBase);
        p.employerTax = p.employeeTax;
    }
    const T earnings = static_cast<T>(pay.selfEmploymentFactor) * selfEmployment;
    if (earnings >= static_cast<T>(pay.selfEmploymentFloor)) {
        p.selfEmploymentEarnings = earnings;
        p.selfEmploymentTax = 2 * ssRate * detail::underBase(earnings, ssBase, wages) +
                              2 * hiRate * detail::underBase(earnings, hiBase, wages);
    }
    p.earnedIncome = wages + selfEmployment - p.selfEmploymentDeduction();
    return p;
}

// The payroll outputs of a return of one or two persons.
template <class T = double>
struct BasicReturnPayrollTax {
    BasicPersonPayrollTax<T> taxpayer;
    BasicPersonPayrollTax<T> spouse;
    // Employee and employer tax on wages and the self-employment tax: what the payroll
    // systems collect.
    constexpr T total() const {
        return taxpayer.employeeTax + taxpayer.employerTax + taxpayer.selfEmploymentTax +
               spouse.employeeTax + spouse.employerTax + spouse.selfEmploymentTax;
    }
    // The taxpayers' own part: the employee tax on wages and the whole self-employment tax.
    constexpr T taxpayersShare() const {
        return taxpayer.employeeTax + taxpayer.selfEmploymentTax + spouse.employeeTax +
               spouse.selfEmploymentTax;
    }
    // Deducted in arriving at AGI: half of both persons' self-employment tax.
    constexpr T selfEmploymentDeduction() const {
        return taxpayer.selfEmploymentDeduction() + spouse.selfEmploymentDeduction();
    }
    constexpr T earnedIncome() const { return taxpayer.earnedIncome + spouse.earnedIncome; }
};

using ReturnPayrollTax = BasicReturnPayrollTax<>;

template <class T = double>
constexpr BasicReturnPayrollTax<T> returnPayrollTax(std::type_identity_t<T> taxpayerWages,
                                                    std::type_identity_t<T> taxpayerSelfEmployment,
                                                    std::type_identity_t<T> spouseWages,
                                                    std::type_identity_t<T> spouseSelfEmployment,
                                                    const Law& law = kLaw1990) {
    return BasicReturnPayrollTax<T>{personPayrollTax<T>(taxpayerWages, taxpayerSelfEmployment, law),
                                    personPayrollTax<T>(spouseWages, spouseSelfEmployment, law)};
}

}  // namespace quorvale
