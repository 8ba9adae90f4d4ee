#pragma once
// The 1990 payroll taxes of one return: social security and hospital insurance on each person's
// wages, from the employee and from the employer, and the self-employment tax on each person's
// self-employment earnings, with the half of it that is deducted in arriving at AGI. Pure and
// allocation-free; amounts in double precision, unrounded (the caller rounds what it shows).
#include <algorithm>

#include "domain/law1990.h"

namespace quorvale {

// One person's payroll taxes.
struct PersonPayrollTax {
    double employeeTax = 0;  // social security and hospital insurance withheld from wages
    double employerTax = 0;  // the employer's equal share on the same wages
    double selfEmploymentEarnings = 0;  // net earnings: the law's factor (92.35%) of the
                                        // earnings, 0 below the floor
    double selfEmploymentTax = 0;       // both halves, on at most the base less the wages
    // Earned income for the credits: wages and self-employment earnings (a loss counts) less
    // the deduction for half the self-employment tax.
    double earnedIncome = 0;
    // Half of the self-employment tax, deducted in arriving at AGI.
    constexpr double selfEmploymentDeduction() const { return selfEmploymentTax / 2; }
};

namespace detail {

// The part of an amount that still falls under a base others have used up.
constexpr double underBase(double amount, double base, double used) {
    return std::clamp(base - std::max(used, 0.0), 0.0, std::max(amount, 0.0));
}

}  // namespace detail

// A person's payroll taxes on wages and self-employment earnings (a loss pays nothing and
// takes nothing off the wages' tax).
constexpr PersonPayrollTax personPayrollTax(double wages, double selfEmployment,
                                            const Law& law = kLaw1990) {
    const auto& pay = law.payrollTax;
    PersonPayrollTax p;
    if (wages > 0) {
        p.employeeTax = pay.socialSecurityRate * std::min(wages, pay.socialSecurityWageBase) +
                        pay.hospitalInsuranceRate * std::min(wages, pay.hospitalInsuranceWageBase);
        p.employerTax = p.employeeTax;
    }
    const double earnings = pay.selfEmploymentFactor * selfEmployment;
    if (earnings >= pay.selfEmploymentFloor) {
        p.selfEmploymentEarnings = earnings;
        p.selfEmploymentTax = 2 * pay.socialSecurityRate *
                                  detail::underBase(earnings, pay.socialSecurityWageBase, wages) +
                              2 * pay.hospitalInsuranceRate *
                                  detail::underBase(earnings, pay.hospitalInsuranceWageBase, wages);
    }
    p.earnedIncome = wages + selfEmployment - p.selfEmploymentDeduction();
    return p;
}

// The payroll outputs of a return of one or two persons.
struct ReturnPayrollTax {
    PersonPayrollTax taxpayer;
    PersonPayrollTax spouse;
    // Employee and employer tax on wages and the self-employment tax: what the payroll
    // systems collect.
    constexpr double total() const {
        return taxpayer.employeeTax + taxpayer.employerTax + taxpayer.selfEmploymentTax +
               spouse.employeeTax + spouse.employerTax + spouse.selfEmploymentTax;
    }
    // The taxpayers' own part: the employee tax on wages and the whole self-employment tax.
    constexpr double taxpayersShare() const {
        return taxpayer.employeeTax + taxpayer.selfEmploymentTax + spouse.employeeTax +
               spouse.selfEmploymentTax;
    }
    // Deducted in arriving at AGI: half of both persons' self-employment tax.
    constexpr double selfEmploymentDeduction() const {
        return taxpayer.selfEmploymentDeduction() + spouse.selfEmploymentDeduction();
    }
    constexpr double earnedIncome() const { return taxpayer.earnedIncome + spouse.earnedIncome; }
};

constexpr ReturnPayrollTax returnPayrollTax(double taxpayerWages, double taxpayerSelfEmployment,
                                            double spouseWages, double spouseSelfEmployment,
                                            const Law& law = kLaw1990) {
    return ReturnPayrollTax{personPayrollTax(taxpayerWages, taxpayerSelfEmployment, law),
                            personPayrollTax(spouseWages, spouseSelfEmployment, law)};
}

}  // namespace quorvale
