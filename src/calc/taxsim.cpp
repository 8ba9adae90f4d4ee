#include "calc/taxsim.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>

#include "calc/number_field.h"
#include "console/number_forms.h"
#include "domain/credits.h"
#include "domain/line_rules.h"
#include "domain/minimum_tax.h"
#include "domain/number_type.h"
#include "domain/payroll_tax.h"
#include "domain/standard_deduction.h"
#include "domain/surtax_split.h"

namespace quorvale::taxsim {
namespace {

constexpr std::array<std::string_view, kColumnCount> kNames = {
    "taxsimid",  "year",      "state",    "mstat",     "page",      "sage",     "depx",
    "pwages",    "swages",    "psemp",    "ssemp",     "dividends", "intrec",   "stcg",
    "ltcg",      "otherprop", "nonprop",  "pensions",  "gssi",      "pui",      "sui",
    "transfers", "rentpaid",  "proptax",  "otheritem", "childcare", "mortgage", "idtl",
    "age1",      "age2",      "age3",     "dep13",     "dep17",     "dep18",    "scorp",
    "pbusinc",   "sbusinc",   "pprofinc", "sprofinc",  "ui",        "mtr"};

constexpr FilingStatus kJoint = FilingStatus::MarriedJointly, kSingle = FilingStatus::Single,
                       kSeparate = FilingStatus::MarriedSeparately,
                       kHead = FilingStatus::HeadOfHousehold;

bool whole(double x) { return std::floor(x) == x; }

// A number as a message quotes it: the shortest text that reads back to it (1990.0000001).
std::string quoted(double x) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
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
        return RowProblem{
            TaxsimId, quoted(row[TaxsimId]).insert(0, "taxsimid \"") + "\" is not a whole number"};
    if (!whole(row[Year]))
        return RowProblem{Year, quoted(row[Year]).insert(0, "year ") + " is not a whole number"};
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
    for (Column c : {Dep13, Dep17, Dep18})
        if (!whole(row[c]) || row[c] < 0)
            return RowProblem{c, messageNumber(row[c]) + " is not a count of children"};
    for (Column c : {Age1, Age2, Age3})
        if (row[c] < 0)
            return RowProblem{
                c, messageNumber(row[c]) + " is not an age (0 when there is no such dependent)"};
    if (row[Idtl] != 0 && row[Idtl] != 2 && row[Idtl] != 5)
        return RowProblem{Idtl, messageNumber(row[Idtl]) + " is not an output choice (0, 2 or 5)"};
    if (!marginalIncome(row[Mtr]).known)
        return RowProblem{Mtr, messageNumber(row[Mtr]) +
                                   " is not a marginal rate code (0, 11, 12, 14, 17, 56, 66, 70, "
                                   "85 or 86)"};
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

CreditCounts creditCounts(const Row& row) {
    CreditCounts c;
    bool aged = false;
    for (Column a : {Age1, Age2, Age3}) {
        if (!(row[a] > 0)) continue;  // 0 is no age
        aged = true;
        if (row[a] < 13) ++c.care;
        if (row[a] < 19) ++c.earnedIncome;
    }
    if (aged) return c;
    c.care = static_cast<int>(row[Dep13] > 0 ? row[Dep13] : row[Depx]);
    c.earnedIncome = static_cast<int>(row[Depx]);
    return c;
}

MarginalIncome marginalIncome(double mtr) {
    struct Code {
        double code;
        Column column;
    };
    static constexpr Code kCodes[] = {{85, Pwages},    {86, Swages},    {12, Dividends},
                                      {14, Intrec},    {17, Otherprop}, {56, Mortgage},
                                      {66, Otheritem}, {70, Ltcg}};
    if (mtr == 0) return {true, {}, 0};
    if (mtr == 11) return {true, {Pwages, Swages}, 2};
    for (const Code& c : kCodes)
        if (c.code == mtr) return {true, {c.column, c.column}, 1};
    return {};
}

namespace {

// One evaluation of a row with its amounts in the rules' type of T: the engine in T (singles
// for the screens' precision), payroll, minimum tax and credits in the wider type.
template <class T>
struct Evaluation {
    using W = Wide<T>;
    FilingStatus status = FilingStatus::None;
    BasicTaxReturn<T> form;
    BasicTaxLines<T> lines;
    W taxableSocialSecurity = 0;
    BasicReturnPayrollTax<W> payroll;
    BasicMinimumTax<W> minimum;
    W care = 0;
    W earnedIncomeCredit = 0;
    W fiitax = 0;
};

template <class T>
using Amounts = std::array<Wide<T>, kColumnCount>;

// A sum of columns as the form line stores it, added in order.
template <class T>
T line(const Amounts<T>& v, std::initializer_list<Column> columns) {
    Wide<T> sum = 0;
    for (Column c : columns) sum += v[c];
    return stored<T>(sum);
}

template <class T>
Evaluation<T> evaluate(const Amounts<T>& v, FilingStatus status, const CreditCounts& counts,
                       const TaxLaw& law) {
    using W = Wide<T>;
    constexpr bool kSingleRules = kSinglePrecision<T>;
    Evaluation<T> e;
    e.status = status;
    BasicTaxReturn<T>& f = e.form;
    f.filingStatus = status;
    f.exemptionPersons = stored<T>(1 + (status == kJoint ? 1 : 0) + v[Depx]);
    const float unit = ageBlindUnit(status, law);
    W increase = v[Page] >= 65 ? unit : 0;
    if (status == kJoint && v[Sage] >= 65) increase += unit;
    f.ageBlindIncrease = stored<T>(increase);

    // Each person's payroll taxes; business incomes are self-employment earnings.
    const W taxpayerBusiness = v[Psemp] + v[Pbusinc] + v[Pprofinc];
    const W spouseBusiness = v[Ssemp] + v[Sbusinc] + v[Sprofinc];
    e.payroll =
        returnPayrollTax<W>(v[Pwages], taxpayerBusiness, v[Swages], spouseBusiness, law.law);
    const W deduction = e.payroll.selfEmploymentDeduction();

    // Half the self-employment tax comes off line 1 rather than through line 7: line 7 keeps
    // the page's rules (an amount below a dollar is left out, AGI is not below 0), and the
    // deduction is neither.
    W earnings = 0;
    for (Column c : {Pwages, Swages, Psemp, Ssemp, Pbusinc, Sbusinc, Pprofinc, Sprofinc})
        earnings += v[c];
    f.wages = stored<T>(earnings - deduction);
    f.interestDividends = line<T>(v, {Dividends, Intrec});
    f.capitalGainLoss = capitalGainCounted(line<T>(v, {Stcg, Ltcg}), status, law);
    const T otherWithoutBenefits = line<T>(v, {Otherprop, Nonprop, Pensions, Pui, Sui, Ui, Scorp});
    const W otherIncome =
        static_cast<W>(f.wages) + f.interestDividends + f.capitalGainLoss + otherWithoutBenefits;
    W benefits = taxableBenefitsOf<W>(v[Gssi], otherIncome, status, law.law);
    if constexpr (kSingleRules) benefits = cents(benefits);
    e.taxableSocialSecurity = benefits;
    f.otherIncome = stored<T>(static_cast<W>(otherWithoutBenefits) + benefits);
    f.taxesPaid = stored<T>(v[Proptax]);
    f.mortgageInterest = stored<T>(v[Mortgage]);
    f.charitableContributions = stored<T>(v[Otheritem]);
    e.lines = computeReturn(f, law);
    const BasicTaxLines<T>& lines = e.lines;

    BasicMinimumTaxReturn<W> m;
    m.status = status;
    m.adjustedGrossIncome = lines.adjustedGrossIncome;
    m.itemizes = !lines.standardDeductionUsed;
    m.mortgageInterest = f.mortgageInterest;
    m.charitableContributions = f.charitableContributions;
    m.regularTax = lines.taxLiability;
    e.minimum = minimumTax(m, law.law);

    const W tax = lines.taxLiability;
    if (status != kSeparate) {
        const W agi = lines.adjustedGrossIncome;
        const W taxpayerEarned = e.payroll.taxpayer.earnedIncome;
        const W spouseEarned = e.payroll.spouse.earnedIncome;
        const W careLimit = status == kJoint ? std::min(taxpayerEarned, spouseEarned)
                                             : taxpayerEarned + spouseEarned;
        W care = careCreditOf<W>(v[Childcare], counts.care, agi, careLimit, law.law);
        if constexpr (kSingleRules) care = cents(care);
        // Neither below the tentative minimum tax nor below 0.
        e.care = creditAboveMinimumTax<W>(care, tax, e.minimum.tentative);
        if (counts.earnedIncome > 0) {
            e.earnedIncomeCredit = earnedIncomeCreditOf<W>(e.payroll.earnedIncome(), agi, law.law);
            if constexpr (kSingleRules) e.earnedIncomeCredit = cents(e.earnedIncomeCredit);
        }
    }
    e.fiitax = std::max(tax, e.minimum.tentative) - e.care - e.earnedIncomeCredit;
    if constexpr (kSingleRules) e.fiitax = cents(e.fiitax);
    return e;
}

template <class T>
Amounts<T> amountsOf(const Row& row) {
    Amounts<T> v;
    for (std::size_t c = 0; c < v.size(); ++c) v[c] = row.values[c];
    return v;
}

// The row's amounts in the rules' type of T: the row itself when that is its own type (no
// copy), else converted into `storage`.
template <class T>
const Amounts<T>& amountsIn(const Row& row, Amounts<T>& storage) {
    if constexpr (std::is_same_v<Amounts<T>, decltype(row.values)>) {
        return row.values;
    } else {
        storage = amountsOf<T>(row);
        return storage;
    }
}

// The rates of fiitax and fica for a step of the mtr income: the columns moved by `step`
// (shared in proportion between the two wages for code 11), each difference divided by the
// step actually taken.
struct Rates {
    double frate = 0;
    double ficar = 0;
};
template <class T>
Rates ratesFor(const Row& row, FilingStatus status, const CreditCounts& counts, Wide<T> step,
               const TaxLaw& law, const Evaluation<T>* at = nullptr) {
    using W = Wide<T>;
    const MarginalIncome income = marginalIncome(row[Mtr]);
    if (income.count == 0) return {};
    Amounts<T> converted;
    const Amounts<T>& base = amountsIn<T>(row, converted);
    Amounts<T> more = base;
    if (income.count == 1) {
        more[income.columns[0]] += step;
    } else {
        // In proportion to the wages above 0; all the taxpayer's when neither is.
        const W a = base[Pwages] > 0 ? base[Pwages] : 0, b = base[Swages] > 0 ? base[Swages] : 0;
        const W share = a + b > 0 ? a / (a + b) : 1;
        more[Pwages] += step * share;
        more[Swages] += step - step * share;
    }
    W taken = 0;
    for (Column c : {Pwages, Swages, Dividends, Intrec, Otherprop, Mortgage, Otheritem, Ltcg})
        taken += more[c] - base[c];
    if (!(taken != 0)) return {};
    std::optional<Evaluation<T>> computed;
    if (!at) at = &computed.emplace(evaluate<T>(base, status, counts, law));
    const Evaluation<T>& atBase = *at;
    const Evaluation<T> above = evaluate<T>(more, status, counts, law);
    if constexpr (kSinglePrecision<T>) {
        // The single-precision calculator's rate: the change for 100 dollars, to the cent.
        return {cents(above.fiitax - atBase.fiitax),
                cents(above.payroll.total() - atBase.payroll.total())};
    } else {
        return {
            static_cast<double>(100 * (above.fiitax - atBase.fiitax) / taken),
            static_cast<double>(100 * (above.payroll.total() - atBase.payroll.total()) / taken)};
    }
}

// Up to this amount in every column the two evaluations of a marginal rate in double precision
// differ from the exact difference by far less than a thousandth of a point (the taxes stay
// below a few million, where a double holds a billionth of a dollar); beyond it they are taken
// in long double.
constexpr double kDoubleRatesUpTo = 1e7;

bool amountsBeyond(const Row& row, double limit) {
    bool beyond = false;
    for (double v : row.values) beyond |= !(std::fabs(v) <= limit);
    return beyond;
}

template <class T>
Results resultsOf(const Row& row, const Evaluation<T>& e, const TaxLaw& law) {
    Results r;
    const auto& lines = e.lines;
    r.fiitax = e.fiitax;
    r.fica = e.payroll.total();
    r.tfica = e.payroll.taxpayersShare();
    r.v29 = r.tfica;
    r.v10 = lines.adjustedGrossIncome;
    r.v11 = row[Pui] + row[Sui] + row[Ui];
    r.v12 = e.taxableSocialSecurity;
    r.v13 = lines.standardDeductionUsed ? lines.standardDeduction : 0;
    r.v14 = lines.exemptionAmount;
    r.v17 = lines.standardDeductionUsed ? 0 : lines.itemizedDeductions;
    r.v18 = lines.taxableIncome;
    const SurtaxSplit split = surtaxSplit(e.status, r.v18, e.form.exemptionPersons, law.law);
    r.v19 = split.regularTax;
    r.v20 = split.exemptionSurtax;
    r.v24 = e.care;
    r.credits = e.care;
    r.v25 = e.earnedIncomeCredit;
    r.v26 = e.minimum.income;
    r.v27 = e.minimum.owed;
    r.v28 = lines.taxLiability;
    return r;
}

}  // namespace

FormReturn formReturn(const Row& row) {
    const Evaluation<float> e =
        evaluate<float>(amountsOf<float>(row), filingStatusOf(row), creditCounts(row), kTaxLaw1990);
    return {e.form, e.taxableSocialSecurity};
}

Results computeRow(const Row& row, Precision precision, const TaxLaw& law) {
    const FilingStatus status = filingStatusOf(row);
    const CreditCounts counts = creditCounts(row);
    if (precision == Precision::Single) {
        Results r =
            resultsOf(row, evaluate<float>(amountsOf<float>(row), status, counts, law), law);
        const Rates rates = ratesFor<float>(row, status, counts, 100, law);
        r.frate = rates.frate;
        r.ficar = rates.ficar;
        return r;
    }
    const Evaluation<double> e = evaluate<double>(row.values, status, counts, law);
    Results r = resultsOf(row, e, law);
    // One cent more: in double precision while the amounts are moderate, else both evaluations
    // in long double, right to a hundredth of a point far beyond the largest amount.
    const Rates rates = amountsBeyond(row, kDoubleRatesUpTo)
                            ? ratesFor<long double>(row, status, counts, 0.01L, law)
                            : ratesFor<double>(row, status, counts, 0.01, law, &e);
    r.frate = rates.frate;
    r.ficar = rates.ficar;
    return r;
}

}  // namespace quorvale::taxsim
