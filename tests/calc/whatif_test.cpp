// What-if sweeps: the rates a single filer's wages cross, the band limits found, the table and
// the chart, and the command on a stored case.
#include "calc/whatif.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "calc/reform.h"
#include "cli/whatif_command.h"
#include "domain/tax_case.h"
#include "screens/store/store_fixtures.h"

namespace quorvale {
namespace {

TaxReturn singleFiler() {
    TaxReturn r;
    r.filingStatus = FilingStatus::Single;
    r.exemptionPersons = 1;  // with the 3,250 standard deduction, 5,300 below the wages
    return r;
}

const whatif::Point& at(const std::vector<whatif::Point>& points, double value) {
    for (const whatif::Point& p : points)
        if (p.value == value) return p;
    throw std::runtime_error("no point at " + std::to_string(value));
}

TEST(Whatif, SingleFilerWagesCrossFifteenTwentyEightThirtyThreeTwentyEight) {
    const std::vector<whatif::Point> points = whatif::sweep(singleFiler(), 1, 0, 150000, 50);
    ASSERT_EQ(points.size(), 3001u);
    // The marginal rate just below and at each limit of taxable income (wages 5,300 above it).
    struct Step {
        double wages, rate;
    };
    for (const Step& s : {Step{5200, 0}, Step{5300, 15}, Step{24650, 15}, Step{24750, 28},
                          Step{52250, 28}, Step{52350, 33}, Step{102900, 33},
                          Step{114300, 33},  // the recapture reaches 574 at 109,100 taxable
                          Step{114400, 28}, Step{150000, 28}})
        EXPECT_NEAR(at(points, s.wages).marginal, s.rate, 0.02) << s.wages;
    // The rates in the order met, straddling points left out.
    std::vector<int> order;
    for (const whatif::Point& p : points) {
        const int rate = static_cast<int>(std::lround(p.marginal));
        if (std::fabs(p.marginal - rate) > 0.02 || rate == 0) continue;
        if (order.empty() || order.back() != rate) order.push_back(rate);
    }
    EXPECT_EQ(order, (std::vector<int>{15, 28, 33, 28}));
    // Tax, AGI and the average rate at TI 30,000.
    const whatif::Point& p = at(points, 35300);
    EXPECT_EQ(p.agi, 35300);
    EXPECT_EQ(p.taxable, 30000);
    EXPECT_EQ(p.tax, 5871.50);
    EXPECT_NEAR(p.average, 5871.50 / 35300 * 100, 1e-9);
    EXPECT_EQ(p.band, 1);
}

// The sweep's size is judged before anything is counted: a step far too small for its range
// is refused whatever the count would be (1e20 values is beyond a long's range of exact
// values; NaN beyond any).
TEST(Whatif, ASweepBeyondTheMostValuesIsRefusedBeforeItIsCounted) {
    const struct {
        double from, to, step;
        bool refused;
    } cases[] = {
        {0, 1000, 0.01, true},     // 100,001 values: one too many
        {0, 999.99, 0.01, false},  // 100,000
        {0, 1000, 1e-17, true},   {-1e9, 1e9, 1e-300, true}, {0, 0, 1e-300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        const std::optional<std::string> problem = whatif::sweepProblem(c.from, c.to, c.step);
        const long n = whatif::sweepCount(c.from, c.to, c.step);
        EXPECT_EQ(problem.has_value(), c.refused);
        EXPECT_EQ(n > whatif::kMostSweepPoints, c.refused);
        EXPECT_LE(n, whatif::kMostSweepPoints + 1);
    }
}

TEST(Whatif, TheMarginalColumnIsInDoublePrecision) {
    // At wages of 961,588,102 a single holds the wages to 64 dollars and the tax to 32: 100
    // more dollars of wages would show anything from 0 to 64. The column is the exact 28.
    const std::vector<whatif::Point> points =
        whatif::sweep(singleFiler(), 1, 961588102, 961590102, 100);
    ASSERT_EQ(points.size(), 21u);
    for (const whatif::Point& p : points) EXPECT_NEAR(p.marginal, 28, 1e-6) << p.value;
}

TEST(Whatif, BandLimitsAreFoundToTheCent) {
    const TaxReturn base = singleFiler();
    const auto points = whatif::sweep(base, 1, 0, 150000, 5000);
    const auto marks = whatif::bandMarks(base, 1, points);
    ASSERT_EQ(marks.size(), 3u);
    const double wages[] = {24750, 52350, 102920}, limits[] = {19450, 47050, 97620};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(marks[i].value, wages[i], 0.02);
        EXPECT_EQ(marks[i].limit, limits[i]);
    }
    // A deduction moves the income down through the bands: the limits come in reverse.
    TaxReturn rich = base;
    rich.wages = 110000;
    const auto down = whatif::sweep(rich, 7, 0, 90000, 10000);
    const auto downMarks = whatif::bandMarks(rich, 7, down);
    ASSERT_EQ(downMarks.size(), 3u);
    EXPECT_EQ(downMarks[0].limit, 97620);
    EXPECT_NEAR(downMarks[0].value, 110000 - 5300 - 97620, 0.02);
    EXPECT_EQ(downMarks[2].limit, 19450);
}

TEST(Whatif, ValuesAreTakenAsTyped) {
    const TaxReturn base = singleFiler();
    EXPECT_EQ(whatif::withLine(base, 4, -5000).passiveIncomeLoss, -500);
    EXPECT_EQ(whatif::withLine(base, 4, 3000).passiveIncomeLoss, 3000);
    EXPECT_EQ(whatif::withLine(base, 12, 1239).personalInterest, 123);
    EXPECT_EQ(whatif::withLine(base, 7, -2000).retirementDeduction, 2000);
    EXPECT_EQ(whatif::withLine(base, 15, -700).casualtyLosses, 700);
    EXPECT_EQ(whatif::withLine(base, 19, 3).exemptionPersons, 3);
    EXPECT_EQ(whatif::withLine(base, 14, 900).charitableContributions, 900);
    for (int line : {6, 8, 9, 16, 18, 20, 21, 0}) EXPECT_FALSE(whatif::isSweepLine(line)) << line;
    for (int line : {1, 2, 3, 4, 5, 7, 10, 11, 12, 13, 14, 15, 17, 19})
        EXPECT_TRUE(whatif::isSweepLine(line)) << line;
    EXPECT_EQ(whatif::sweepCount(0, 1, 0.1), 11);
    EXPECT_EQ(whatif::sweepCount(0, 100, 30), 4);
}

TEST(Whatif, PersonsColumnIsTheChangeForOneMore) {
    TaxReturn base = singleFiler();
    base.wages = 40000;  // 36,750 taxable with one person, 34,700 with two
    const auto points = whatif::sweep(base, 19, 1, 3, 1);
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[0].marginal, -0.28 * 2050, 0.01);
    const std::string t = whatif::table(points, 19);
    EXPECT_NE(t.find("+1 person $"), std::string::npos) << t;
}

TEST(Whatif, TableColumnsAlign) {
    const std::string t = whatif::table(whatif::sweep(singleFiler(), 1, 0, 200000, 25000), 1);
    std::istringstream lines(t);
    std::string line, heading;
    std::getline(lines, heading);
    EXPECT_NE(heading.find("line 1"), std::string::npos);
    EXPECT_NE(heading.find("marginal %"), std::string::npos);
    EXPECT_NE(heading.find("average %"), std::string::npos);
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        EXPECT_EQ(line.size(), heading.size()) << line;
        // Each column ends where its heading ends.
        EXPECT_EQ(line[heading.find("AGI") + 2], '0') << line;
    }
    EXPECT_EQ(n, 9);
    EXPECT_NE(t.find("      25000.00       25000.00       19700.00        2987.50       28.00"),
              std::string::npos)
        << t;
}

struct Output {
    int status;
    std::string out, err;
};

Output whatifRun(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = runWhatif(args, out, err);
    return {status, out.str(), err.str()};
}

class WhatifCommand : public ::testing::Test {
protected:
    void SetUp() override {
        TaxCase single = testing::storedCase("JANE <ROE> & CO", 2, 30000);
        single.exemptionPersons = 1;
        TaxCase joint = testing::storedCase("JOHN DOE", 1, 90000);
        joint.exemptionPersons = 2;
        TaxCase damaged = testing::storedCase("BROKEN", 7, 1000);
        testing::writeCaseFile({single, joint, damaged});
        setenv("QUORVALE_PASSWORD", "opensafe", 1);
    }
    void TearDown() override { unsetenv("QUORVALE_PASSWORD"); }
    testing::TempDir dir_;
};

TEST_F(WhatifCommand, SweepsAStoredCaseIntoATableAndAChart) {
    const Output o = whatifRun({"--case", "1", "--line", "1", "--from", "0", "--to", "150000",
                                "--step", "1000", "--svg", "chart.svg"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.rfind("# quorvale 3.1.0\n# Case 1 JANE <ROE> & CO, Single Filer: line 1", 0),
              0u)
        << o.out;
    EXPECT_NE(o.out.find("      30000.00       30000.00       24700.00        4387.50       28.00"),
              std::string::npos)
        << o.out;
    const std::string chart = testing::readFile("chart.svg");
    EXPECT_NE(chart.find("JANE &lt;ROE&gt; &amp; CO"), std::string::npos);
    for (const char* limit :
         {"taxable income 19,450", "taxable income 47,050", "taxable income 97,620"})
        EXPECT_NE(chart.find(limit), std::string::npos) << limit;
    EXPECT_NE(chart.find("marginal rate (%)"), std::string::npos);
    EXPECT_NE(chart.find("tax (dollars)"), std::string::npos);
    // A browser reads it: it parses as XML, with an svg root.
    const int parsed = std::system(
        "python3 -c 'import sys, xml.dom.minidom as m; "
        "sys.exit(m.parse(\"chart.svg\").documentElement.tagName != \"svg\")'");
    EXPECT_EQ(parsed, 0);
}

TEST_F(WhatifCommand, TheFileOptionAndPersons) {
    std::filesystem::rename("TAXCASES", "elsewhere.dat");
    const Output o = whatifRun({"--case", "2", "--line", "19", "--from", "2", "--to", "5", "--step",
                                "1", "--file", "elsewhere.dat"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.out.find("Married Filing Jointly"), std::string::npos);
    EXPECT_NE(o.out.find("+1 person $"), std::string::npos);
}

TEST_F(WhatifCommand, BadArgumentsAndRefusals) {
    const std::vector<std::string> good = {"--line", "1",    "--from", "0",
                                           "--to",   "1000", "--step", "100"};
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = good;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct Bad {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const Bad bad[] = {
        {with({"--case", "4"}), 2, "case 4 is not in TAXCASES (it holds cases 1 to 3)"},
        {with({"--case", "0"}), 2, "--case counts from 1"},
        {with({"--case", "x"}), 2, "--case: \"x\" is not a number"},
        {with({"--case", "1.5"}), 2, "--case needs a whole number"},
        {with({}), 2, "are all needed"},
        {with({"--case", "1", "--line", "9"}), 2, "--line 9 is not a typed line"},
        {with({"--case", "1", "--step", "0"}), 2, "--step must be above 0"},
        {with({"--case", "1", "--from", "2000"}), 2, "--from must not be above --to"},
        {with({"--case", "1", "--step", "0.001"}), 2, "more than 100000 values"},
        {with({"--case", "1", "--step", "1e-17"}), 2, "more than 100000 values"},
        {with({"--case", "1", "--to", "1e10"}), 2, "beyond the largest amount"},
        {with({"--case", "1", "--wat", "1"}), 2, "unknown option --wat"},
        {with({"--case"}), 2, "--case needs a value"},
        {with({"--case", "2", "--line", "19", "--from", "1", "--to", "3", "--step", "1"}), 2,
         "takes 2 to 30 persons, not 1"},
        {with({"--case", "1", "--line", "19", "--from", "1", "--to", "3", "--step", "0.5"}), 2,
         "whole numbers"},
        {with({"--case", "3"}), 1, "case 3 in TAXCASES is damaged"},
        {with({"--case", "1", "--file", "missing.dat"}), 1, "cannot open missing.dat"},
        {with({"--case", "1", "--svg", "no/such/folder/chart.svg"}), 1,
         "cannot write no/such/folder/chart.svg"},
    };
    for (const Bad& b : bad) {
        const Output o = whatifRun(b.args);
        EXPECT_EQ(o.status, b.status) << b.message;
        EXPECT_NE(o.err.find(b.message), std::string::npos) << o.err;
    }
    setenv("QUORVALE_PASSWORD", "WRONGONE", 1);
    Output o = whatifRun(with({"--case", "1"}));
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("wrong password"), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
    if (!isatty(STDIN_FILENO)) {
        unsetenv("QUORVALE_PASSWORD");
        o = whatifRun(with({"--case", "1"}));
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find("set QUORVALE_PASSWORD"), std::string::npos) << o.err;
    }
    EXPECT_NE(whatifRun({"--help"}).out.find("Usage: quorvale whatif"), std::string::npos);
}

}  // namespace
}  // namespace quorvale

namespace quorvale {
namespace {

TEST(Whatif, UnderTheNineteenNinetyOneRatesTheWagesCrossFifteenTwentyEightThirtyOne) {
    const reform::Parsed parsed = reform::parseReform(
        R"({"rates": [0.15, 0.28, 0.31], "bracketLimit": {"joint": [32450, 78400],
            "single": [19450, 47050], "separate": [16225, 39200], "head": [26050, 67200]},
            "surtaxRate": 0})");
    ASSERT_TRUE(parsed.law) << parsed.problem;
    const auto law = reform::engineLawOf(*parsed.law);
    const std::vector<whatif::Point> points =
        whatif::sweep(singleFiler(), 1, 0, 150000, 50, law->taxLaw);
    struct Step {
        double wages, rate;
    };
    // Taxable income is 5,300 below the wages: 31% from 47,050 taxable on, with no bubble and
    // no recapture above it.
    for (const Step& s : {Step{5300, 15}, Step{24650, 15}, Step{24750, 28}, Step{52250, 28},
                          Step{52350, 31}, Step{114400, 31}, Step{150000, 31}})
        EXPECT_NEAR(at(points, s.wages).marginal, s.rate, 0.02) << s.wages;
    // 100,000 taxable: 10,645.50 + 31% of 52,950.
    EXPECT_EQ(at(points, 105300).tax, 27060);
    // The band limits marked are the reform's: 19,450 and 47,050 taxable.
    const std::vector<whatif::BandMark> marks =
        whatif::bandMarks(singleFiler(), 1, points, law->taxLaw);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].limit, 19450);
    EXPECT_EQ(marks[1].limit, 47050);
}

}  // namespace
}  // namespace quorvale
