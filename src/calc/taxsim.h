#pragma once
// The batch calculator's arithmetic: one row of the economists' TAXSIM input form onto the
// lines of the 1990 return, the tax engine over them, and the 1990 credits the form leaves
// out (earned income credit, child and dependent care credit). Pure: no input, no output.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "domain/tax_engine.h"
#include "domain/tax_law.h"

namespace quorvale::taxsim {

// The columns read, in the order the reference calculator lists them.
enum Column : int {
    TaxsimId,
    Year,
    State,
    Mstat,
    Page,
    Sage,
    Depx,
    Pwages,
    Swages,
    Psemp,
    Ssemp,
    Dividends,
    Intrec,
    Stcg,
    Ltcg,
    Otherprop,
    Nonprop,
    Pensions,
    Gssi,
    Pui,
    Sui,
    Transfers,
    Rentpaid,
    Proptax,
    Otheritem,
    Childcare,
    Mortgage,
    Idtl,
    // Read since the reference's later versions: the ages of up to three dependents, the older
    // counts of children, business incomes, the older combined unemployment column, and the
    // income the marginal rates are taken for.
    Age1,
    Age2,
    Age3,
    Dep13,
    Dep17,
    Dep18,
    Scorp,
    Pbusinc,
    Sbusinc,
    Pprofinc,
    Sprofinc,
    Ui,
    Mtr,
    kColumnCount
};

// The marginal rates are taken for the taxpayer's wages unless a row's mtr says otherwise.
inline constexpr double kDefaultMtr = 85;
// The largest amount a row may hold: in double precision every amount up to here keeps its
// cents, and the marginal rates stay right to a hundredth of a point.
inline constexpr double kLargestRowAmount = 1e11;

std::string_view columnName(Column c);
// The column of a header name (lower case, as the reference calculator writes them).
std::optional<Column> columnNamed(std::string_view name);

// One input row: every column, 0 where the input has none (mtr kDefaultMtr).
struct Row {
    std::array<double, kColumnCount> values = [] {
        std::array<double, kColumnCount> v{};
        v[Mtr] = kDefaultMtr;
        return v;
    }();
    double operator[](Column c) const { return values[c]; }
    double& operator[](Column c) { return values[c]; }
};

// What is wrong with a row, and in which column.
struct RowProblem {
    Column column;
    std::string what;
};
// The checks every row passes before it is computed: the year 1990, no state, a marital status
// the calculator knows, a whole count of dependents that line 19 accepts, an idtl of 0, 2 or
// 5, an mtr code the calculator knows, ages and counts of children not below 0, a whole
// taxsimid.
std::optional<RowProblem> checkRow(const Row& row);

// The filing status of the return for an mstat that checkRow accepts.
FilingStatus filingStatusOf(const Row& row);

// The rules of the 1990 law the rows need (domain/line_rules.h, domain/credits.h, with the
// figures of domain/law1990.h). Line 3: a net capital loss counts up to the limit, the separate
// return's or the other.
double capitalGainLine(double netGain, bool separate);
// The taxable part of social security benefits: the smaller of half the benefits and half of
// what other income plus half the benefits exceeds the status's base.
double taxableSocialSecurity(double benefits, double otherIncome, FilingStatus filingStatus);
// The earned income credit, never below 0. Only with a child and not on a separate return (the
// caller decides).
double earnedIncomeCredit(double earned, double adjustedGrossIncome);
// The child and dependent care credit before the limit of the tax: expenses up to the limit for
// one dependent or for two or more, no more than the earnings limit, at the rate the AGI gives.
double careCreditRate(double adjustedGrossIncome);  // in percent
double careCredit(double expenses, int dependents, double adjustedGrossIncome,
                  double earningsLimit);

// The return a row makes, as the screens would hold it: lines 1, 2, 3, 5, 7, 10, 11 and 14,
// the status, the persons and the age increase. taxableSocialSecurity gives what line 5 holds
// of the benefits; line 7 holds the deduction for half the self-employment tax.
struct FormReturn {
    TaxReturn form;
    double taxableSocialSecurity = 0;
};
FormReturn formReturn(const Row& row);

// The dependents each credit counts: by their ages when a row gives any (age1 to age3 above
// 0), else dep13 for the care credit when above 0, else every dependent of depx.
struct CreditCounts {
    int care = 0;          // dependents under 13
    int earnedIncome = 0;  // children under 19: the credit needs one
};
CreditCounts creditCounts(const Row& row);

// The columns a marginal rate moves for an mtr code (11 moves both wages), or none for a code
// the calculator does not know. Code 0 moves none and is known.
struct MarginalIncome {
    bool known = false;
    std::array<Column, 2> columns{};
    int count = 0;
};
MarginalIncome marginalIncome(double mtr);

// The results of a row (v-numbers as the reference calculator names them), unrounded.
struct Results {
    double fiitax = 0;   // tax after credits; negative when the earned income credit is refunded
    double frate = 0;    // marginal rate of fiitax on the mtr income, in percent
    double fica = 0;     // payroll tax: employee and employer on wages, self-employment tax
    double ficar = 0;    // marginal rate of fica on the mtr income, in percent
    double tfica = 0;    // the taxpayers' own part: employee tax and self-employment tax
    double v10 = 0;      // AGI
    double v11 = 0;      // unemployment compensation in AGI
    double v12 = 0;      // taxable social security
    double v13 = 0;      // standard deduction claimed, 0 when itemizing
    double v14 = 0;      // exemptions
    double v17 = 0;      // itemized deductions claimed, 0 when not itemizing
    double v18 = 0;      // taxable income
    double v19 = 0;      // the tax on v18 by the 15% and 28% rates alone
    double v20 = 0;      // the surtax that recaptures the exemptions
    double v24 = 0;      // child and dependent care credit
    double v25 = 0;      // earned income credit
    double v26 = 0;      // income for the minimum tax
    double v27 = 0;      // minimum tax beside the regular tax
    double v28 = 0;      // tax before credits (line 21)
    double v29 = 0;      // payroll tax, the taxpayers' part (as tfica)
    double credits = 0;  // the non-refundable credits allowed: the care credit
};

// Double precision (rates over one cent, in long double), or the screens' single precision
// (rates over 100 dollars, as the single-precision calculator always gave them).
enum class Precision { Double, Single };

// A row that checkRow accepts, under `law` (the 1990 law, or a reform of it).
Results computeRow(const Row& row, Precision precision = Precision::Double,
                   const TaxLaw& law = kTaxLaw1990);

}  // namespace quorvale::taxsim
