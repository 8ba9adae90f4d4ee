#include "calc/taxsim.h"

#include <algorithm>
#include <cmath>

#include "calc/number_field.h"
#include "console/number_forms.h"
#include "domain/line_rules.h"
#include "domain/standard_deduction.h"

namespace quorvale::taxsim {
namespace {

constexpr std::array<std::string_view, kColumnCount> kNames = {
    "taxsimid",  "year",      "state",   "mstat",     "page",      "sage",     "depx",
    "pwages",    "swages",    "psemp",   "ssemp",     "dividends", "intrec",   "stcg",
    "ltcg",      "otherprop", "nonprop", "pensions",  "gssi",      "pui",      "sui",
    "transfers", "rentpaid",  "proptax", "otheritem", "childcare", "mortgage", "idtl"};

constexpr int kJoint = 1, kSingle = 2, kSeparate = 3, kHead = 4;

bool whole(double x) { return std::floor(x) == x; }

double cents(double x) {
    const double c = std::round(x * 100) / 100;
    return c == 0 ? 0 : c;  // never -0.00
}

// A sum of columns as the form line stores it.
float line(const Row& row, std::initializer_list<Column> columns) {
    double sum = 0;
    for (Column c : columns) sum += row[c];
    return toSingle(sum);
}

}  // namespace

std::string_view columnName(Column c) { return kNames[c]; }

std::optional<Column> columnNamed(std::string_view name) {
    for (int c = 0; c < kColumnCount; ++c)
        if (kNames[c] == name) return static_cast<Column>(c);
    return std::nullopt;
}

std::optional<RowProblem> checkRow(const Row& row) {
    if (!whole(row[TaxsimId]))
        return RowProblem{TaxsimId, messageNumber(row[TaxsimId]) + " is not a whole number"};
    if (row[Year] != 1990)
        return RowProblem{Year, messageNumber(row[Year]) + ": only the year 1990 is computed"};
    if (row[State] != 0)
        return RowProblem{
            State, messageNumber(row[State]) + ": no state tax is computed; state must be 0"};
    const double m = row[Mstat];
    if (m != 1 && m != 2 && m != 3 && m != 6)
        return RowProblem{Mstat, messageNumber(m) + " is not a marital status (1, 2, 3 or 6)"};
    const double d = row[Depx];
    if (!whole(d) || d < 0)
        return RowProblem{Depx, messageNumber(d) + " is not a count of dependents"};
    const double persons = 1 + (m == 2 ? 1 : 0) + d;
    if (checkExemptionCount(static_cast<float>(filingStatusOf(row)), persons) !=
        CountCheck::Accepted)
        return RowProblem{Depx,
                          messageNumber(d) + " dependents make more than 30 persons on line 19"};
    if (row[Idtl] != 0 && row[Idtl] != 2)
        return RowProblem{Idtl, messageNumber(row[Idtl]) + " is not an output choice (0 or 2)"};
    return std::nullopt;
}

int filingStatusOf(const Row& row) {
    switch (static_cast<int>(row[Mstat])) {
        case 1:
            return row[Depx] > 0 ? kHead : kSingle;
        case 2:
            return kJoint;
        case 3:
            return kHead;
        case 6:
            return kSeparate;
        default:
            return 0;
    }
}

double capitalGainLine(double netGain, bool separate) {
    const double limit = separate ? -1500 : -3000;
    return netGain < limit ? limit : netGain;
}

double taxableSocialSecurity(double benefits, double otherIncome, int filingStatus) {
    if (!(benefits > 0)) return 0;
    const double base = filingStatus == kJoint ? 32000 : filingStatus == kSeparate ? 0 : 25000;
    const double excess = otherIncome + benefits / 2 - base;
    if (!(excess > 0)) return 0;
    return std::min(benefits / 2, excess / 2);
}

double earnedIncomeCredit(double earned, double adjustedGrossIncome) {
    if (!(earned > 0)) return 0;
    double credit = std::min(0.14 * std::min(earned, 6810.0), 953.0);
    const double over = std::max(adjustedGrossIncome, earned) - 10730;
    if (over > 0) credit -= 0.10 * over;
    return credit > 0 ? cents(credit) : 0;
}

double careCreditRate(double adjustedGrossIncome) {
    const double over = adjustedGrossIncome - 10000;
    const double points = over > 0 ? std::ceil(over / 2000) : 0;
    return std::max(20.0, 30 - points);
}

double careCredit(double expenses, int dependents, double adjustedGrossIncome,
                  double earningsLimit) {
    if (dependents < 1 || !(expenses > 0) || !(earningsLimit > 0)) return 0;
    const double counted = std::min({expenses, dependents == 1 ? 2400.0 : 4800.0, earningsLimit});
    return cents(counted * careCreditRate(adjustedGrossIncome) / 100);
}

FormReturn formReturn(const Row& row) {
    FormReturn out;
    TaxReturn& f = out.form;
    const int status = filingStatusOf(row);
    f.filingStatus = status;
    f.exemptionPersons = toSingle(1 + (status == kJoint ? 1 : 0) + row[Depx]);
    const float unit = ageBlindUnit(status);
    double increase = row[Page] >= 65 ? unit : 0;
    if (status == kJoint && row[Sage] >= 65) increase += unit;
    f.ageBlindIncrease = toSingle(increase);

    f.wages = line(row, {Pwages, Swages, Psemp, Ssemp});
    f.interestDividends = line(row, {Dividends, Intrec});
    f.capitalGainLoss = toSingle(capitalGainLine(line(row, {Stcg, Ltcg}), status == kSeparate));
    const float otherWithoutBenefits = line(row, {Otherprop, Nonprop, Pensions, Pui, Sui});
    const double otherIncome = static_cast<double>(f.wages) + f.interestDividends +
                               f.capitalGainLoss + otherWithoutBenefits;
    out.taxableSocialSecurity = cents(taxableSocialSecurity(row[Gssi], otherIncome, status));
    f.otherIncome = toSingle(static_cast<double>(otherWithoutBenefits) + out.taxableSocialSecurity);
    f.taxesPaid = toSingle(row[Proptax]);
    f.mortgageInterest = toSingle(row[Mortgage]);
    f.charitableContributions = toSingle(row[Otheritem]);
    return out;
}

namespace {

Results computeAll(const Row& row) {
    const FormReturn fr = formReturn(row);
    const TaxLines lines = computeReturn(fr.form);
    const int status = fr.form.filingStatus;
    Results r;
    r.v10 = lines.adjustedGrossIncome;
    r.v12 = fr.taxableSocialSecurity;
    r.v13 = lines.standardDeductionUsed ? lines.standardDeduction : 0;
    r.v14 = lines.exemptionAmount;
    r.v17 = lines.standardDeductionUsed ? 0 : lines.itemizedDeductions;
    r.v18 = lines.taxableIncome;
    r.v28 = lines.taxLiability;
    if (status != kSeparate) {
        const int dependents = static_cast<int>(row[Depx]);
        const double primary = row[Pwages] + row[Psemp];
        const double spouse = row[Swages] + row[Ssemp];
        const double earnings = status == kJoint ? std::min(primary, spouse) : primary + spouse;
        r.v24 =
            std::min(careCredit(row[Childcare], dependents, r.v10, earnings), std::max(r.v28, 0.0));
        if (dependents > 0) r.v25 = earnedIncomeCredit(fr.form.wages, r.v10);
    }
    r.fiitax = cents(std::max(r.v28 - r.v24, 0.0) - r.v25);
    return r;
}

}  // namespace

Results computeRow(const Row& row) {
    Results r = computeAll(row);
    Row more = row;
    more[Pwages] += 100;
    r.frate = cents(computeAll(more).fiitax - r.fiitax);
    return r;
}

}  // namespace quorvale::taxsim
