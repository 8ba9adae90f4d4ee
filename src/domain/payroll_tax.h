#pragma once
// The 1990 payroll taxes of one return: social security and hospital insurance on each person's
// wages, from the employee and from the employer, and the self-employment tax on each person's
// self-employment earnings, with the half of it that is deducted in arriving at AGI. Pure and
// allocation-free; amounts in double precision, unrounded (the caller rounds what it shows).
#include <algorithm>

namespace quorvale {

// The 1990 figures. They join the law parameter set when it lands, under these names.
struct PayrollTaxLaw {
    double socialSecurityRate = 0.062;      // each of employee and employer
    double hospitalInsuranceRate = 0.0145;  // each of employee and employer
    double wageBase = 51300;                // social security: wages and earnings counted
    double hospitalInsuranceBase = 51300;   // the same base as social security in 1990
    // Self-employment earnings count at 92.35% (the employer half taken off first), and none
    // when that is below 400.
    double selfEmploymentFactor = 0.9235;
    double selfEmploymentFloor = 400;
};
inline constexpr PayrollTaxLaw kPayrollTax1990{};

// One person's payroll taxes.
struct PersonPayrollTax {
    double employeeTax = 0;  // social security and hospital insurance withheld from wages
    double employerTax = 0;  // the employer's equal share on the same wages
    double selfEmploymentEarnings = 0;  // net earnings: 92.35% of the earnings, 0 below the floor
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
                                            const PayrollTaxLaw& law = kPayrollTax1990) {
    PersonPayrollTax p;
    if (wages > 0) {
        p.employeeTax = law.socialSecurityRate * std::min(wages, law.wageBase) +
                        law.hospitalInsuranceRate * std::min(wages, law.hospitalInsuranceBase);
        p.employerTax = p.employeeTax;
    }
    const double earnings = law.selfEmploymentFactor * selfEmployment;
    if (earnings >= law.selfEmploymentFloor) {
        p.selfEmploymentEarnings = earnings;
        p.selfEmploymentTax =
            2 * law.socialSecurityRate * detail::underBase(earnings, law.wageBase, wages) +
            2 * law.hospitalInsuranceRate *
                detail::underBase(earnings, law.hospitalInsuranceBase, wages);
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
                                            const PayrollTaxLaw& law = kPayrollTax1990) {
    return ReturnPayrollTax{personPayrollTax(taxpayerWages, taxpayerSelfEmployment, law),
                            personPayrollTax(spouseWages, spouseSelfEmployment, law)};
}

}  // namespace quorvale
