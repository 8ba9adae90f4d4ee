#pragma once
// The batch calculator's arithmetic: one row of the economists' TAXSIM input form onto the
// lines of the 1990 return, the tax engine over them, and the 1990 credits the form leaves
// out (earned income credit, child and dependent care credit). Pure: no input, no output.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "domain/tax_engine.h"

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
    kColumnCount
};

std::string_view columnName(Column c);
// The column of a header name (lower case, as the reference calculator writes them).
std::optional<Column> columnNamed(std::string_view name);

// One input row: every column, 0 where the input has none.
struct Row {
    std::array<double, kColumnCount> values{};
    double operator[](Column c) const { return values[c]; }
    double& operator[](Column c) { return values[c]; }
};

// What is wrong with a row, and in which column.
struct RowProblem {
    Column column;
    std::string what;
};
// The checks every row passes before it is computed: the year 1990, no state, a marital status
// the calculator knows, a whole count of dependents that line 19 accepts, an idtl of 0 or 2,
// a whole taxsimid.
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

// The return a row makes: lines 1, 2, 3, 5, 10, 11 and 14, the status, the persons and the
// age increase. taxableSocialSecurity gives what line 5 holds of the benefits.
struct FormReturn {
    TaxReturn form;
    double taxableSocialSecurity = 0;
};
FormReturn formReturn(const Row& row);

// The results of a row (v-numbers as the reference calculator names them).
struct Results {
    double fiitax = 0;  // tax after credits; negative when the earned income credit is refunded
    double frate = 0;   // marginal rate on the primary wages, in percent
    double v10 = 0;     // AGI
    double v12 = 0;     // taxable social security
    double v13 = 0;     // standard deduction claimed, 0 when itemizing
    double v14 = 0;     // exemptions
    double v17 = 0;     // itemized deductions claimed, 0 when not itemizing
    double v18 = 0;     // taxable income
    double v24 = 0;     // child and dependent care credit
    double v25 = 0;     // earned income credit
    double v28 = 0;     // tax before credits (line 21)
};
// A row that checkRow accepts.
Results computeRow(const Row& row);

}  // namespace quorvale::taxsim
