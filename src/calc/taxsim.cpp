#include "calc/taxsim.h"

#include <algorithm>
#include <cmath>

#include "calc/number_field.h"
#include "console/number_forms.h"
#include "domain/credits.h"
#include "domain/line_rules.h"
#include "domain/standard_deduction.h"

namespace quorvale::taxsim {
namespace {

constexpr std::array<std::string_view, kColumnCount> kNames = {
    "taxsimid",  "year",      "state",   "mstat",     "page",      "sage",     "depx",
    "pwages",    "swages",    "psemp",   "ssemp",     "dividends", "intrec",   "stcg",
    "ltcg",      "otherprop", "nonprop", "pensions",  "gssi",      "pui",      "sui",
    "transfers", "rentpaid",  "proptax", "otheritem", "childcare", "mortgage", "idtl"};

constexpr FilingStatus kJoint = FilingStatus::MarriedJointly, kSingle = FilingStatus::Single,
                       kSeparate = FilingStatus::MarriedSeparately,
                       kHead = FilingStatus::HeadOfHousehold;

bool whole(double x) { return std::floor(x) == x; }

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
    if (checkExemptionCount(filingStatusOf(row), persons) != CountCheck::Accepted)
        return RowProblem{Depx,
                          messageNumber(d) + " dependents make more than 30 persons on line 19"};
    if (row[Idtl] != 0 && row[Idtl] != 2)
        return RowProblem{Idtl, messageNumber(row[Idtl]) + " is not an output choice (0 or 2)"};
    return std::nullopt;
}

FilingStatus filingStatusOf(const Row& row) {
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
            return FilingStatus::None;
    }
}

double capitalGainLine(double netGain, bool separate) {
    return capitalGainCounted(netGain, separate ? kSeparate : kSingle);
}

double taxableSocialSecurity(double benefits, double otherIncome, FilingStatus filingStatus) {
    return taxableBenefits(benefits, otherIncome, filingStatus);
}

double earnedIncomeCredit(double earned, double adjustedGrossIncome) {
    return quorvale::earnedIncomeCredit(earned, adjustedGrossIncome);
}

double careCreditRate(double adjustedGrossIncome) {
    return quorvale::careCreditRate(adjustedGrossIncome);
}

double careCredit(double expenses, int dependents, double adjustedGrossIncome,
                  double earningsLimit) {
    return quorvale::careCredit(expenses, dependents, adjustedGrossIncome, earningsLimit);
}

FormReturn formReturn(const Row& row) {
    FormReturn out;
    TaxReturn& f = out.form;
    const FilingStatus status = filingStatusOf(row);
    f.filingStatus = status;
    f.exemptionPersons = toSingle(1 + (status == kJoint ? 1 : 0) + row[Depx]);
    const float unit = ageBlindUnit(status);
    double increase = row[Page] >= 65 ? unit : 0;
    if (status == kJoint && row[Sage] >= 65) increase += unit;
    f.ageBlindIncrease = toSingle(increase);

    f.wages = line(row, {Pwages, Swages, Psemp, Ssemp});
    f.interestDividends = line(row, {Dividends, Intrec});
    f.capitalGainLoss = toSingle(capitalGainCounted(line(row, {Stcg, Ltcg}), status));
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
    Results r;
    r.v10 = lines.adjustedGrossIncome;
    r.v12 = fr.taxableSocialSecurity;
    r.v13 = lines.standardDeductionUsed ? lines.standardDeduction : 0;
    r.v14 = lines.exemptionAmount;
    r.v17 = lines.standardDeductionUsed ? 0 : lines.itemizedDeductions;
    r.v18 = lines.taxableIncome;
    r.v28 = lines.taxLiability;
    const double primary = row[Pwages] + row[Psemp];
    const double spouse = row[Swages] + row[Ssemp];
    CreditInput in;
    in.dependents = static_cast<int>(row[Depx]);
    in.earnedIncome = fr.form.wages;
    in.careExpenses = row[Childcare];
    in.careEarningsLimit =
        fr.form.filingStatus == kJoint ? std::min(primary, spouse) : primary + spouse;
    const Credits credits = computeCredits(fr.form, lines, in);
    r.v24 = credits.careCredit;
    r.v25 = credits.earnedIncomeCredit;
    r.fiitax = credits.taxAfterCredits;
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
