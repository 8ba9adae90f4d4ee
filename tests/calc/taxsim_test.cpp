// The batch calculator: rows of the TAXSIM input form onto the 1990 return, the credits, and the
// command's input and output. Every expected amount below is worked by hand from the rate
// schedules, the standard deduction (single 3,250, joint 5,450, separate 2,725, head of
// household 4,750; 800 or 650 more at 65) and 2,050 per person.
#include "calc/taxsim.h"
#include "support/taxsim_row.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <utility>

#include "cli/taxsim_command.h"
#include "domain/tax_case.h"
#include "e2e/flow_scripts.h"
#include "screens/store/store_fixtures.h"

namespace quorvale {
namespace {

using namespace taxsim;

// The label in what does more than name a failing case: the loop compares it to find the one row
// whose double-precision rate differs, so renaming that row changes which rate is expected. The
// frate column is in percent and holds the rate measured over 100 dollars.
struct Expected {
    const char* what;
    Row row;
    double v28;     // tax before credits
    double fiitax;  // after credits
    double frate;
};

// Each row is computed twice, in single and in double precision, against the same two tax amounts.
// A row is traced by taking the standard deduction and exemptions off the income and walking the
// bands: wages of 35,300 less 5,300 leave 30,000, taxed 15% on 19,450 (2,917.50) and 28% on 10,550
// (2,954.00), 5,871.50 in all.
TEST(Taxsim, RowsInEveryBandOfEveryStatus) {
    // A row that sits on a band limit expects the rate of the next band, because the rate comes
    // from added wages: at 19,450 the tax is still all at 15%, yet frate is 28. Above the
    // recapture the tax is flat again: joint taxable income of 200,000 gives 28%, or 56,000, plus
    // 1,148 (28% of two exemptions of 2,050), so 57,148.
    const Expected cases[] = {
        // Single: 5,300 below wages (3,250 standard, one person).
        {"single band 1", row({{Pwages, 20000}}), 2205.00, 2205.00, 15},
        {"single band 2, TI 30,000", row({{Pwages, 35300}}), 5871.50, 5871.50, 28},
        {"single band 3", row({{Pwages, 65300}}), 14919.00, 14919.00, 33},
        {"single band 4, in the recapture", row({{Pwages, 105300}}), 28119.00, 28119.00, 33},
        {"single band 4, TI 120,000", row({{Pwages, 125300}}), 34174.00, 34174.00, 28},
        {"single at 19,450 exactly", row({{Pwages, 24750}}), 2917.50, 2917.50, 28},
        // Joint: 9,550 (5,450 and two persons).
        {"joint band 1", row({{Mstat, 2}, {Pwages, 30000}}), 3067.50, 3067.50, 15},
        {"joint band 2", row({{Mstat, 2}, {Pwages, 59550}}), 9781.50, 9781.50, 28},
        {"joint band 3, TI 100,000", row({{Mstat, 2}, {Pwages, 109550}}), 24861.50, 24861.50, 33},
        {"joint band 4, recapture capped at 1,148",
         row({{Mstat, 2}, {Pwages, 109550}, {Swages, 100000}}), 57148.00, 57148.00, 28},
        // Separate: 4,775.
        {"separate band 1", row({{Mstat, 6}, {Pwages, 14775}}), 1500.00, 1500.00, 15},
        {"separate band 2", row({{Mstat, 6}, {Pwages, 24775}}), 3490.75, 3490.75, 28},
        {"separate band 3", row({{Mstat, 6}, {Pwages, 54775}}), 12430.75, 12430.75, 33},
        {"separate band 4", row({{Mstat, 6}, {Pwages, 154775}}), 44683.25, 44683.25, 28},
        // Head of household by the older code 3: 6,800.
        {"head band 1", row({{Mstat, 3}, {Pwages, 26800}}), 3000.00, 3000.00, 15},
        {"head band 2", row({{Mstat, 3}, {Pwages, 46800}}), 7813.50, 7813.50, 28},
        {"head band 3", row({{Mstat, 3}, {Pwages, 106800}}), 26253.50, 26253.50, 33},
        {"head band 4, in the recapture", row({{Mstat, 3}, {Pwages, 146800}}), 39453.50, 39453.50,
         33},
        // Age 65: 800 more for a single filer; for a joint return both count, 650 each.
        {"single at 70", row({{Page, 70}, {Pwages, 30000}}), 4163.50, 4163.50, 28},
        {"joint both 65", row({{Mstat, 2}, {Page, 65}, {Sage, 65}, {Pwages, 30000}}), 2872.50,
         2872.50, 15},
        // Itemized: 10,000 against the 3,250 standard deduction.
        {"single itemizing",
         row({{Pwages, 50000}, {Proptax, 3000}, {Mortgage, 6000}, {Otheritem, 1000}}), 8097.50,
         8097.50, 28},
        // The capital-loss limit: a net loss of 4,000 counts 3,000; separate 1,500.
        {"capital loss limited", row({{Pwages, 40000}, {Stcg, -5000}, {Ltcg, 1000}}), 6347.50,
         6347.50, 28},
        {"capital loss limited, separate", row({{Mstat, 6}, {Pwages, 40000}, {Stcg, -2000}}),
         7333.75, 7333.75, 28},
        {"a capital gain counts whole", row({{Pwages, 30000}, {Ltcg, 5300}}), 5871.50, 5871.50, 28},
        // Social security: half the excess over 25,000 (single), 32,000 (joint), 0 (separate).
        // (100 more wages make 50 more of the benefits taxable: 150 at 15%.)
        {"single, 1,000 of 10,000 benefits taxable", row({{Pensions, 22000}, {Gssi, 10000}}),
         2655.00, 2655.00, 22.5},
        {"joint, half the benefits taxable", row({{Mstat, 2}, {Pwages, 40000}, {Gssi, 12000}}),
         5987.50, 5987.50, 28},
        {"separate, base 0", row({{Mstat, 6}, {Pwages, 10000}, {Gssi, 4000}}), 1083.75, 1083.75,
         15},
        // The earned income credit, with a child (mstat 1 with a dependent files as head of
        // household: 4,750 and two persons, 8,850).
        {"EIC plateau", row({{Depx, 1}, {Pwages, 9000}}), 22.50, -930.50, 15},
        {"EIC phase-out: 953 - 427", row({{Depx, 1}, {Pwages, 15000}}), 922.50, 396.50, 25},
        {"EIC phase-in: 14% of 5,000", row({{Mstat, 2}, {Depx, 2}, {Pwages, 5000}}), 0, -700, -14},
        {"no EIC without a child", row({{Pwages, 9000}}), 555.00, 555.00, 15},
        {"no EIC on a separate return", row({{Mstat, 6}, {Depx, 1}, {Pwages, 9000}}), 326.25,
         326.25, 15},
        // The care credit: 22% at AGI 25,000; 20% at 33,000 limited to the spouse's 3,000; 29%
        // at 12,000 (100 more wages: 15 more tax, the rate 28%, the EIC 10 less: 35).
        {"care credit at AGI 25,000", row({{Depx, 1}, {Pwages, 25000}, {Childcare, 3000}}), 2422.50,
         1894.50, 15},
        {"care credit at AGI 33,000",
         row({{Mstat, 2}, {Depx, 2}, {Pwages, 30000}, {Swages, 3000}, {Childcare, 6000}}), 2902.50,
         2302.50, 15},
        {"care credit and EIC at AGI 12,000", row({{Depx, 1}, {Pwages, 12000}, {Childcare, 1000}}),
         472.50, -643.50, 35},
        {"care credit limited to the tax", row({{Depx, 1}, {Pwages, 9000}, {Childcare, 3000}}),
         22.50, -953.00, 0},
        {"transfers and rent do not count",
         row({{Pwages, 20000}, {Transfers, 5000}, {Rentpaid, 9000}}), 2205.00, 2205.00, 15},
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(c.what);
        // checkRow returns a problem or nothing, so false means the row is accepted. The assertion
        // stops the test at a refused row, and the cases after it are then not run.
        ASSERT_FALSE(checkRow(c.row));
        // The screens' precision gives the single-precision calculator's values, its rate over
        // 100 dollars included.
        const Results single = computeRow(c.row, Precision::Single);
        // The tax is compared to half a cent, which leaves room for float rounding: between 32,768
        // and 65,536 neighbouring floats lie about 0.004 apart.
        EXPECT_NEAR(single.v28, c.v28, 0.005);
        EXPECT_NEAR(single.fiitax, c.fiitax, 0.005);
        // Over 100 dollars the rate in percent equals the difference of two taxes in dollars, so
        // the rounding of both goes into it. That is why the tolerance is wider here than for the
        // taxes themselves.
        EXPECT_NEAR(single.frate, c.frate, 0.015);
        // Double precision gives the same tax; its rate is for one cent, the same but where the
        // wages sit on a step of the care credit's rate: AGI 12,000 is the last dollar at 29%,
        // and one cent more takes 10 dollars of credit (100,000% of the cent).
        const Results r = computeRow(c.row);
        EXPECT_NEAR(r.v28, c.v28, 0.005);
        EXPECT_NEAR(r.fiitax, c.fiitax, 0.005);
        // The string_view makes this a comparison of the text; two const char pointers would be
        // compared by address.
        const bool onAStep = std::string_view(c.what) == "care credit and EIC at AGI 12,000";
        // The three parts are the 15% band, the 10% phase-out of the earned income credit and the
        // step of the care credit. One point of 1,000 of child care is 10 dollars, and 10 dollars
        // over one cent is 100,000%. Over 100 dollars the same step adds only 10 points, which
        // gives the 35 in the table.
        EXPECT_NEAR(r.frate, onAStep ? 15 + 10 + 100000 : c.frate, 0.015);
    }
}

// These columns are compared exactly, since the inputs are chosen so that the results come to
// whole dollars. New cases that end in cents need a tolerance.
TEST(Taxsim, DetailColumns) {
    // Single, itemizing 10,000: no standard deduction claimed.
    Results r =
        computeRow(row({{Pwages, 50000}, {Proptax, 3000}, {Mortgage, 6000}, {Otheritem, 1000}}));
    EXPECT_EQ(r.v10, 50000);
    EXPECT_EQ(r.v13, 0);
    EXPECT_EQ(r.v14, 2050);
    EXPECT_EQ(r.v17, 10000);
    // Taxable income is 50,000 less the 10,000 itemized and one exemption of 2,050.
    EXPECT_EQ(r.v18, 37950);
    // Joint at 65 and 65: the standard deduction with both increases, 6,750.
    r = computeRow(
        row({{Mstat, 2}, {Page, 65}, {Sage, 65}, {Pwages, 30000}, {Gssi, 12000}, {Intrec, 4000}}));
    EXPECT_EQ(r.v12, 4000);  // 34,000 + 6,000 - 32,000 = 8,000, half of it
    // AGI takes in only the taxable part of the benefits: 30,000 of wages, 4,000 of interest and
    // 4,000 of the 12,000 received.
    EXPECT_EQ(r.v10, 38000);
    EXPECT_EQ(r.v13, 6750);
    EXPECT_EQ(r.v17, 0);
    EXPECT_EQ(r.v14, 4100);
    // The care credit and EIC columns.
    r = computeRow(row({{Depx, 1}, {Pwages, 12000}, {Childcare, 1000}}));
    // AGI of 12,000 is one full step of 2,000 above 10,000, so the rate falls from 30% to 29%, and
    // 29% of 1,000 is 290.
    EXPECT_EQ(r.v24, 290);
    // The phase-out takes 10% of the income above 10,730: 953 less 127 is 826.
    EXPECT_EQ(r.v25, 826);
}

// The input form and the return number the filing statuses differently: mstat 2 becomes 1 (joint),
// 6 becomes 3 (separate) and 3 becomes 4 (head of household). An mstat of 1 becomes 2 (single)
// without dependents and 4 with them, so depx can change the status as well as the persons.
TEST(Taxsim, StatusesAndPersons) {
    struct Case {
        double mstat, depx;
        int status;
        float persons;
    };
    // Persons are the taxpayer, the spouse on a joint return and the dependents: mstat 1 with
    // three dependents makes 4, mstat 2 with two also makes 4, and mstat 6 with one makes 2
    // because the spouse is not counted.
    for (const Case& c : {Case{1, 0, 2, 1}, Case{1, 3, 4, 4}, Case{2, 0, 1, 2}, Case{2, 2, 1, 4},
                          Case{3, 0, 4, 1}, Case{6, 1, 3, 2}}) {
        const FormReturn f = formReturn(row({{Mstat, c.mstat}, {Depx, c.depx}}));
        EXPECT_EQ(f.form.filingStatus, filingStatusOf(static_cast<float>(c.status)))
            << c.mstat << " " << c.depx;
        EXPECT_EQ(f.form.exemptionPersons, c.persons) << c.mstat << " " << c.depx;
    }
    // The spouse's age counts on a joint return only.
    EXPECT_EQ(formReturn(row({{Mstat, 6}, {Page, 65}, {Sage, 65}})).form.ageBlindIncrease, 650);
    // A taxpayer of 64 is one year short and adds nothing; the spouse of 80 adds a single 650, as
    // the increase does not grow with age.
    EXPECT_EQ(formReturn(row({{Mstat, 2}, {Page, 64}, {Sage, 80}})).form.ageBlindIncrease, 650);
}

// The helpers are called directly here, so their limits can be tested without building a row. In
// the earned income cases the phase-out follows AGI when it is above the earnings: earnings of
// 10,000 with AGI of 11,730 lose 10% of 1,000, so 953 becomes 853, and at 20,260 the loss reaches
// the whole 953.
TEST(Taxsim, CreditRules) {
    // The meaning of a and b changes with the loop: amount and separate-return flag for the
    // capital gain line, earnings and AGI for the earned income credit. For the care credit rate
    // only a is used, and b stays 0.
    struct Line {
        double a, b, expected;
    };
    // The loss limit is 3,000, or 1,500 when the flag is set, so -1,600 becomes -1,500. A loss
    // inside the limit and a gain pass through unchanged, even with the flag set.
    for (const Line& l :
         {Line{-4000, 0, -3000}, Line{-2999, 0, -2999}, Line{-1600, 1, -1500}, Line{7000, 1, 7000}})
        EXPECT_EQ(capitalGainLine(l.a, l.b != 0), l.expected) << l.a;
    // earnedIncomeCredit(earned, AGI).
    for (const Line& l : {Line{0, 0, 0}, Line{1000, 1000, 140}, Line{6810, 6810, 953},
                          Line{10730, 10730, 953}, Line{10000, 11730, 853}, Line{20260, 20260, 0},
                          Line{25000, 25000, 0}, Line{-500, 3000, 0}})
        EXPECT_NEAR(earnedIncomeCredit(l.a, l.b), l.expected, 0.005) << l.a << " " << l.b;
    // careCreditRate(AGI): one point for each 2,000 or part of 2,000 above 10,000.
    for (const Line& l :
         {Line{10000, 0, 30}, Line{10001, 0, 29}, Line{12000, 0, 29}, Line{12001, 0, 28},
          Line{28000, 0, 21}, Line{28001, 0, 20}, Line{90000, 0, 20}})
        EXPECT_EQ(careCreditRate(l.a), l.expected) << l.a;
    // The arguments are expenses, qualifying dependents, AGI and the earnings limit. One dependent
    // caps the expenses at 2,400 and two at 4,800; at the full 30% those give 720 and 1,440.
    EXPECT_EQ(careCredit(3000, 1, 9000, 50000), 720);
    EXPECT_EQ(careCredit(6000, 2, 9000, 50000), 1440);
    // Earnings of 1,000 are below both the expenses and the cap for two dependents, so they set
    // the base: 30% of 1,000 is 300.
    EXPECT_EQ(careCredit(6000, 2, 9000, 1000), 300);
    EXPECT_EQ(careCredit(6000, 0, 9000, 50000), 0);
    // taxableSocialSecurity(benefits, other income, status).
    EXPECT_EQ(taxableSocialSecurity(10000, 20000, filingStatusOf(2)), 0);
    // Half the benefits join the other income before the base comes off: 22,000 + 5,000 - 25,000
    // leaves 2,000, and half of that is taxable. With other income of 20,000 the sum just meets
    // the base and nothing is.
    EXPECT_EQ(taxableSocialSecurity(10000, 22000, filingStatusOf(2)), 1000);
    // Half the excess would be 20,000 here, but no more than half the benefits can be taxable, so
    // the result stops at 5,000.
    EXPECT_EQ(taxableSocialSecurity(10000, 60000, filingStatusOf(2)), 5000);
    EXPECT_EQ(taxableSocialSecurity(10000, 30000, filingStatusOf(1)), 1500);
    EXPECT_EQ(taxableSocialSecurity(10000, 0, filingStatusOf(3)), 2500);
    EXPECT_EQ(taxableSocialSecurity(-100, 90000, filingStatusOf(2)), 0);
}

// Each row breaks one rule while its other columns stay acceptable, so the column named in the
// problem can only come from the rule under test. A new case should keep to that, or the order of
// the checks would decide the result.
TEST(Taxsim, RowChecks) {
    struct Bad {
        Row row;
        Column column;
    };
    const Bad bad[] = {
        {row({{Year, 1991}}), Year},
        {row({{State, 5}}), State},
        {row({{Mstat, 4}}), Mstat},
        {row({{Mstat, 0}}), Mstat},
        {row({{Depx, 1.5}}), Depx},
        {row({{Depx, -1}}), Depx},
        {row({{Mstat, 2}, {Depx, 29}}), Depx},
        {row({{Idtl, 1}}), Idtl},
        {row({{TaxsimId, 2.5}}), TaxsimId},
    };
    for (const Bad& b : bad) {
        const auto problem = checkRow(b.row);
        // This has to be an assertion, because the next line dereferences the problem.
        ASSERT_TRUE(problem) << columnName(b.column);
        EXPECT_EQ(problem->column, b.column) << problem->what;
    }
    // The accepted side of the limit on persons: 28 dependents and the couple make 30, while the
    // 29 in the table make 31 and are refused.
    EXPECT_FALSE(checkRow(row({{Mstat, 2}, {Depx, 28}})));
}

struct Output {
    int status;
    std::string out, err;
};

// Each value brings its own leading comma, so the result can be joined straight to the last field
// of a row; for 0 it is empty.
std::string zeros(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += ",0.00";
    return out;
}

// The command runs in this process on string streams, so its exit status and both outputs can be
// checked without starting a program. Only the tests that name files in args touch the disk.
Output run(const std::string& input, std::vector<std::string> args = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = runTaxsim(args, in, out, err);
    return {status, out.str(), err.str()};
}

// Row 102 asks for idtl 0 but is written with the wide column set of its neighbours, so the rows
// keep matching the one header. In row 103 the 8,850 of deduction and exemptions exceeds the wages
// of 8,000: taxable income stops at 0, and the credit of 953 is paid out as a negative tax.
TEST(TaxsimCommand, WritesOneRowPerRowWithTheVersionFirst) {
    // Payroll: 15.3% of wages up to 51,300, the taxpayers' half 7.65%; above the base no more
    // (ficar 0). idtl 2 writes the reference's whole column set, today's columns by name.
    const Output o =
        run("taxsimid,year,state,mstat,depx,pwages,idtl\n"
            "101,1990,0,1,0,30000,2\n"
            "102,1990,0,2,2,60000,0\n"
            "103,1990,0,1,1,8000,2\n");
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string stateAndLater = zeros(12 + 1 + 4);  // v30-v41, staxbc, v42-v45
    // The whole output is compared byte for byte, CR LF and version line included, so a new
    // version number or a change of column order has to be carried over here. Row 101 can be
    // traced: 30,000 less 5,300 is 24,700, taxed 2,917.50 plus 28% of 5,250, which is 4,387.50.
    EXPECT_EQ(o.out,
              "# quorvale 3.1.0\r\n"
              "taxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,tfica,credits,"
              "v10,v11,v12,v13,v14,v15,v16,v17,v18,v19,v20,v21,v22,v23,v24,v25,v26,v27,v28,v29,"
              "v30,v31,v32,v33,v34,v35,v36,v37,v38,v39,v40,v41,staxbc,v42,v43,v44,v45\r\n"
              "101,1990,0,4387.50,0.00,4590.00,28.00,0.00,15.30,2295.00,0.00,"
              "30000.00,0.00,0.00,3250.00,2050.00,0.00,0.00,0.00,24700.00,4387.50,0.00,"
              "0.00,0.00,0.00,0.00,0.00,30000.00,0.00,4387.50,2295.00" +
                  stateAndLater +
                  "\r\n"
                  "102,1990,0,8759.50,0.00,7848.90,28.00,0.00,0.00,3924.45,0.00,"
                  "60000.00,0.00,0.00,5450.00,8200.00,0.00,0.00,0.00,46350.00,8759.50,0.00,"
                  "0.00,0.00,0.00,0.00,0.00,60000.00,0.00,8759.50,3924.45" +
                  stateAndLater +
                  "\r\n"
                  "103,1990,0,-953.00,0.00,1224.00,0.00,0.00,15.30,612.00,0.00,"
                  "8000.00,0.00,0.00,4750.00,4100.00,0.00,0.00,0.00,0.00,0.00,0.00,"
                  "0.00,0.00,0.00,0.00,953.00,8000.00,0.00,0.00,612.00" +
                  stateAndLater + "\r\n");
}

TEST(TaxsimCommand, ColumnsInAnyOrderMissingOnesZero) {
    // Upper case names, blanks, quotes, an empty field, a CR LF, and an unknown column of 0.
    const Output o =
        run("PWAGES, mstat ,\"year\",extra\r\n"
            "35300,1,1990,0\r\n"
            "\"20000\",1,1990,\n"
            "\n"
            " 24750 ,1,1990,0.0\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // Three rows come out of four input lines because the blank line is skipped, and they end in
    // CR LF whatever the input used. Without a taxsimid column the id is 0. In the last row half
    // of 3,786.75 is 1,893.375, printed as 1,893.38.
    EXPECT_EQ(o.out,
              "# quorvale 3.1.0\r\n"
              "taxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,tfica\r\n"
              "0,1990,0,5871.50,0.00,5400.90,28.00,0.00,15.30,2700.45\r\n"
              "0,1990,0,2205.00,0.00,3060.00,15.00,0.00,15.30,1530.00\r\n"
              "0,1990,0,2917.50,0.00,3786.75,28.00,0.00,15.30,1893.38\r\n");
}

// Rows are written as they are computed, so those before a bad one must already stand complete in
// the output when the command stops with status 2.
TEST(TaxsimCommand, BadRowsStopWithTheRowAndColumnNamed) {
    const std::string header = "taxsimid,year,state,mstat,pwages\n";
    const std::string good = "101,1990,0,1,20000\n102,1990,0,1,30000\n";
    struct Bad {
        std::string input;
        std::string message;
        std::string written;  // the last row written before the stop
    };
    // The leading CR LF ties the match to the start of a row, and the check below skips those two
    // characters when it looks for the end of that row.
    const std::string before = "\r\n102,1990,0,4387.50,";
    const Bad bad[] = {
        {header + good + "103,1991,0,1,30000\n", "row 3 (taxsimid 103, line 4), column year",
         before},
        {header + good + "103,1990,5,1,30000\n", "row 3 (taxsimid 103, line 4), column state",
         before},
        {header + good + "103,1990,0,1,30x00\n",
         "row 3 (taxsimid 103, line 4), column pwages: \"30x00\" is not a number", before},
        {header + good + "103,1990,0,5,30000\n", "row 3 (taxsimid 103, line 4), column mstat",
         before},
        {header + good + "103,1990,0,1,nan\n", "column pwages: \"nan\" is not a number", before},
        {header + good + "103,1990,0,1,1e12\n",
         "column pwages: 1e12 is too large: amounts up to 100,000,000,000 are accepted", before},
        {header + good + "103,1990,0,1\n",
         "row 3 (taxsimid 103, line 4): 4 fields, the header has 5", before},
        {"taxsimid,year,mstat,stuff\n1,1990,1,0\n2,1990,1,0\n3,1990,1,7\n",
         "row 3 (taxsimid 3, line 4), column stuff: this calculator does not read the column",
         "\r\n2,1990,0,0.00,"},
        {"taxsimid,year,mstat\n1,1990,1\nabc,1990,1\n", "row 2 (line 3), column taxsimid",
         "\r\n1,1990,0,0.00,"},
    };
    for (const Bad& b : bad) {
        const Output o = run(b.input);
        EXPECT_EQ(o.status, 2) << b.input;
        EXPECT_NE(o.err.find(b.message), std::string::npos) << o.err;
        const std::size_t last = o.out.rfind(b.written);
        ASSERT_NE(last, std::string::npos) << o.out;
        // The next line end after the start of the last good row must be the final two characters
        // of the output. This shows both that the row is whole and that nothing of the bad row
        // follows it.
        EXPECT_EQ(o.out.find("\r\n", last + 2), o.out.size() - 2) << o.out;
    }
}

TEST(TaxsimCommand, BadHeadersAndArguments) {
    struct Bad {
        std::string input;
        std::vector<std::string> args;
        std::string message;
    };
    // Faults in the header, the arguments or the opening of the file share status 2 with bad rows.
    // Messages are matched in part, so the wording around them may change freely.
    const Bad bad[] = {
        {"taxsimid,mstat\n1,1\n", {}, "the column year is required"},
        {"taxsimid,year\n1,1990\n", {}, "the column mstat is required"},
        {"year,mstat,year\n", {}, "the column year is twice"},
        {"year,,mstat\n", {}, "field 2 has no column name"},
        {"", {}, "the input is empty"},
        {"year,mstat\n\"open\n", {}, "line 2"},
        {"year,mstat\n", {"--bogus"}, "unknown option --bogus"},
        {"year,mstat\n", {"a.csv", "b.csv"}, "one input file only"},
        {"year,mstat\n", {"/nonexistent/rows.csv"}, "cannot open /nonexistent/rows.csv"},
        {"year,mstat\n", {"/"}, "cannot read /: it is a folder"},
    };
    for (const Bad& b : bad) {
        const Output o = run(b.input, b.args);
        EXPECT_EQ(o.status, 2) << b.input;
        EXPECT_NE(o.err.find(b.message), std::string::npos) << o.err;
    }
    // A header alone: the columns of idtl 0, no rows.
    const Output o = run("year,mstat\n");
    EXPECT_EQ(o.status, 0);
    // The header is written even when no row follows, so a reader of the output still gets the
    // column names.
    EXPECT_EQ(o.out,
              "# quorvale 3.1.0\r\ntaxsimid,year,state,fiitax,siitax,fica,frate,srate,ficar,"
              "tfica\r\n");
}

TEST(TaxsimCommand, AByteOrderMarkAndAnOutputThatFails) {
    // The byte order mark must be dropped before the header is read, or it would become part of
    // the name taxsimid; the id 5 in the output shows that the column was recognised. The literal
    // works in one piece only because t is not a hexadecimal digit and so ends the last escape.
    Output o = run("\xEF\xBB\xBFtaxsimid,year,mstat,pwages\n5,1990,1,20000\n");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("\r\n5,1990,0,2205.00,"), std::string::npos) << o.out;

    std::istringstream in("year,mstat\n1990,1\n");
    std::ostringstream out, err;
    // The stream is set to fail before the command starts, which run() cannot do because it makes
    // its own streams. A failed output gives status 1, apart from the 2 for bad input.
    out.setstate(std::ios::badbit);
    EXPECT_EQ(runTaxsim({}, in, out, err), 1);
    EXPECT_NE(err.str().find("cannot write standard output"), std::string::npos) << err.str();
}

TEST(TaxsimCommand, VersionAndProvenanceFile) {
    EXPECT_EQ(run("", {"--version"}).out, "quorvale 3.1.0\n");
    EXPECT_NE(run("", {"--help"}).out.find("Usage: quorvale taxsim"), std::string::npos);
    testing::TempDir dir;
    const Output o = run("year,mstat,pwages\n1990,1,20000\n", {"--provenance", "built.txt"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(testing::readFile("built.txt"), "# quorvale 3.1.0\n");
    // Searching backwards from position 0 can match only at the very start. With --provenance the
    // version line goes to the named file, and the output must begin with the column names.
    EXPECT_EQ(o.out.rfind("taxsimid,", 0), 0u) << o.out;
    testing::writeFile("rows.csv", "year,mstat,pwages\n1990,1,20000\n");
    // The standard input is empty here, which would be an error if it were read, so the row in the
    // output can only come from the file.
    const Output fromFile = run("", {"rows.csv"});
    EXPECT_NE(fromFile.out.find("0,1990,0,2205.00,"), std::string::npos) << fromFile.out;
}

TEST(TaxsimCommand, MessagesSayWhatIsWrong) {
    struct Bad {
        std::string input;
        std::string message;
    };
    // A refused value is shown as it was typed, in exponent or decimal form, so the user can find
    // it in the input. Values very close to a valid one are not rounded to it: 1990.0000001 is no
    // year, and one cent above the largest amount is too much. The missing commas are reported
    // ahead of the missing columns they would otherwise cause.
    const Bad bad[] = {
        {"taxsimid,year,mstat\n1,1990.0000001,1\n",
         "column year: year 1990.0000001 is not a whole number"},
        {"taxsimid,year,mstat\n1e-07,1990,1\n",
         "column taxsimid: taxsimid \"1e-07\" is not a whole number"},
        {"taxsimid,year,mstat\n0.0000001,1990,1\n",
         "column taxsimid: taxsimid \"0.0000001\" is not a whole number"},
        {"year,mstat,pwages\n1990,1,100000000000.01\n",
         "column pwages: 100000000000.01 is too large: amounts up to 100,000,000,000 are "
         "accepted"},
        {"year mstat pwages\n1990 1 20000\n",
         "the line has no commas: the input must be comma-separated"},
        {"year\tmstat\n1990\t1\n", "the line has no commas: the input must be comma-separated"},
        {"year,mstat,idtl\n1990,1,3\n", "column idtl: 3 is not an output choice (0, 2 or 5)"},
        {"year,mstat,mtr\n1990,1,99\n", "column mtr: 99 is not a marginal rate code"},
    };
    for (const Bad& b : bad) {
        const Output o = run(b.input);
        EXPECT_EQ(o.status, 2) << b.input;
        EXPECT_NE(o.err.find(b.message), std::string::npos) << o.err;
    }
    // The largest amount itself is accepted.
    const Output largest = run("year,mstat,pwages\n1990,2,100000000000\n");
    EXPECT_EQ(largest.status, 0) << largest.err;
}

TEST(TaxsimCommand, SinglePrecisionAndTheTextReport) {
    // --single: the screens' arithmetic and the rate over 100 dollars; the same tax here.
    const std::string rows = "taxsimid,year,mstat,depx,pwages,childcare\n1,1990,1,1,12000,1000\n";
    const Output single = run(rows, {"--single"});
    EXPECT_EQ(single.status, 0) << single.err;
    // The tax is 472.50 less the credits of 290 and 826. The line end straight after 918.00 shows
    // that a row without idtl gets the short column set.
    EXPECT_NE(single.out.find("\r\n1,1990,0,-643.50,0.00,1836.00,35.00,0.00,15.30,918.00\r\n"),
              std::string::npos)
        << single.out;
    // idtl 5: each output with its description, the return and one dollar more.
    const Output report = run("taxsimid,year,mstat,pwages,proptax,idtl\n7,1990,1,100000,60000,5\n");
    EXPECT_EQ(report.status, 0) << report.err;
    for (const char* line :
         {"     1. Record ID:                                7\n",
          "     4. Federal IIT Liability:             14700.00\n",
          " Federal Tax Calculation:                            Base          +$1\n",
          "    10. Federal AGI                       100000.00    100001.00\n",
          "    26. Alternative Min Income:           100000.00    100001.00\n",
          "    27. AMT                                 6602.50      6602.43\n",
          "    28. Income Tax Before Credits           8097.50      8097.78\n"})
        EXPECT_NE(report.out.find(line), std::string::npos) << line << report.out;
    // The text report takes the place of the comma-separated output, so the column header must not
    // appear.
    EXPECT_EQ(report.out.find("taxsimid,"), std::string::npos);
}

// Through the screens: each case typed to page 4 gives line 21 equal to v28 of the same case
// as a row.
TEST(TaxsimCommand, LineTwentyOneOfTheScreensIsVTwentyEight) {
    using testing::CaseInput;
    struct Pair {
        const char* what;
        CaseInput typed;
        Row row;
    };
    // Whether the case itemizes follows from page3 being filled, and that has to be read before
    // page3 is moved from. An empty page3 leaves the field as CaseInput sets it up.
    auto typed = [](int status, std::string answers, std::vector<std::string> page1,
                    std::vector<std::string> page3, std::string persons) {
        CaseInput c;
        c.status = status;
        c.answers = std::move(answers);
        c.page1 = std::move(page1);
        c.itemize = !page3.empty();
        if (c.itemize) c.page3 = std::move(page3);
        c.persons = std::move(persons);
        return c;
    };
    // The screens take amounts already combined and limited, while the row holds the raw ones:
    // wages of 60,000 and 30,000 are typed as 90,000, a separate loss of 4,000 as -1,500, and
    // benefits of 10,000 beside pensions of 22,000 as 23,000. The typed status is the return's
    // number, not mstat.
    const Pair pairs[] = {
        {"single", typed(2, "NN", {"30000", "", "", "", ""}, {}, "1"), row({{Pwages, 30000}})},
        {"joint, itemized, taxpayer 65, two children",
         typed(1, "YNNN", {"90000", "1200", "-2500", "", "700"},
               {"", "4000", "12000", "", "", "2500", "", "", ""}, "4"),
         row({{Mstat, 2},
              {Depx, 2},
              {Page, 66},
              {Pwages, 60000},
              {Swages, 30000},
              {Intrec, 1200},
              {Stcg, -2500},
              {Pensions, 700},
              {Proptax, 4000},
              {Mortgage, 12000},
              {Otheritem, 2500}})},
        {"separate, top band, capital loss cut to 1,500",
         typed(3, "NN", {"260000", "", "-1500", "", ""}, {}, "1"),
         row({{Mstat, 6}, {Pwages, 260000}, {Stcg, -4000}})},
        {"head of household with two children", typed(4, "NN", {"120000", "", "", "", ""}, {}, "3"),
         row({{Depx, 2}, {Pwages, 120000}})},
        {"single with taxable benefits", typed(2, "NN", {"", "", "", "", "23000"}, {}, "1"),
         row({{Pensions, 22000}, {Gssi, 10000}})},
        {"single at 65", typed(2, "YN", {"41000", "", "", "", ""}, {}, "1"),
         row({{Page, 65}, {Pwages, 41000}})},
        {"joint, both 65", typed(1, "YYNN", {"52000", "", "", "", ""}, {}, "2"),
         row({{Mstat, 2}, {Page, 65}, {Sage, 70}, {Pwages, 50000}, {Swages, 2000}})},
        {"head of household by the older code, band 3",
         typed(4, "NN", {"100000", "3000", "", "", ""}, {}, "1"),
         row({{Mstat, 3}, {Pwages, 100000}, {Dividends, 1000}, {Intrec, 2000}})},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.what);
        ASSERT_FALSE(checkRow(p.row));
        testing::TempDir dir;
        testing::writeCaseFile({});
        const testing::Run screens =
            testing::runScript(testing::kToNamePrompt + testing::toPage4End(p.typed));
        ASSERT_EQ(screens.context(), 5000);
        const float line21 = screens.session->tc.taxLiability;
        // Without this, a case in which both sides came out 0 would pass and prove nothing.
        EXPECT_GT(line21, 0);
        // The comparison has no tolerance: single precision must repeat the screens' arithmetic to
        // the last bit. Reordering a sum or widening an intermediate value on either side can
        // break it, even where the printed cents stay the same.
        EXPECT_EQ(line21, computeRow(p.row, Precision::Single).v28);
    }
}

}  // namespace
}  // namespace quorvale
