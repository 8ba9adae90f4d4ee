// What-if sweeps: the rates a single filer's wages cross, the band limits found, the table and
// the chart, and the command on a stored case.
#include "calc/whatif.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
    // Lines 9 and 16 are swept as their gross amounts, before the floors.
    EXPECT_EQ(whatif::withLine(base, 9, 5000).medicalGross, 5000);
    EXPECT_EQ(whatif::withLine(base, 16, 900).miscGross, 900);
    for (int line : {6, 8, 18, 20, 21, 0}) EXPECT_FALSE(whatif::isSweepLine(line)) << line;
    for (int line : {1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19})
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

// Where the tax turns, to the cent, whatever the step of the sweep: the first dollar of
// taxable income, the band limits, the end of the exemption recapture, the capital-loss limit,
// the floors of lines 9 and 16, the switch to itemized deductions.
TEST(Whatif, TheSlopeChangesInsideTheRangeAreFound) {
    TaxReturn withWages = singleFiler();
    withWages.wages = 40000;  // AGI 40,000: floors of 3,000 (line 9) and 800 (line 16)
    TaxReturn withItems = withWages;
    withItems.mortgageInterest = 5000;  // itemized, above the standard deduction of 3,250
    const struct {
        const char* what;
        TaxReturn base;
        int line;
        double from, to, step;
        std::vector<double> changes;
    } cases[] = {
        {"wages by 1000", singleFiler(), 1, 0, 150000, 1000, {5300, 24750, 52350, 114400}},
        {"wages by 7", singleFiler(), 1, 0, 150000, 7, {5300, 24750, 52350, 114400}},
        {"wages by 12345", singleFiler(), 1, 0, 150000, 12345, {5300, 24750, 52350, 114400}},
        {"a capital loss", withWages, 3, -20000, 0, 500, {-3000}},
        {"medical expenses", withItems, 9, 0, 10000, 1000, {3000}},
        {"miscellaneous expenses", withItems, 16, 0, 10000, 1000, {800}},
        // Below the standard deduction a floor changes nothing; the switch does.
        {"medical expenses, standard", withWages, 9, 0, 10000, 1000, {6250}},
        {"mortgage interest", withWages, 11, 0, 10000, 300, {3250}},
        {"the persons, none", singleFiler(), 19, 1, 5, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto points = whatif::sweep(c.base, c.line, c.from, c.to, c.step);
        const std::vector<double> found = whatif::slopeChanges(c.base, c.line, points);
        ASSERT_EQ(found.size(), c.changes.size());
        for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], c.changes[i], 0.01);
        // The table has a row at each, in order.
        const auto all = whatif::withSlopeChanges(c.base, c.line, points);
        for (double x : c.changes) EXPECT_NO_THROW(at(all, x)) << x;
        for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].value, all[i].value);
        EXPECT_EQ(all.size(), points.size() + c.changes.size() -
                                  static_cast<std::size_t>(std::count_if(
                                      c.changes.begin(), c.changes.end(), [&](double x) {
                                          return std::fmod(x - c.from, c.step) == 0;
                                      })));
    }
}

TEST(Whatif, TheAxisIsNamedByTheLinesLabel) {
    EXPECT_EQ(whatif::axisName(1), "1. Wages, Salary and Business Income");
    EXPECT_EQ(whatif::axisName(7), "7. DEDUCT IRA, Keogh, 401(k), other");
    EXPECT_EQ(whatif::axisName(9), "9. Medical Expenses");
    EXPECT_EQ(whatif::axisName(19), "19. EXEMPTIONS");
}

// The chart's x position of a value, and the points of a polyline, as the SVG has them.
std::vector<std::pair<double, double>> polyline(const std::string& svg, const std::string& colour) {
    const std::string start = "stroke=\"" + colour + "\" stroke-width=\"" +
                              (colour == "#b22222" ? "1.5" : "2") + "\" points=\"";
    const std::size_t from = svg.find(start);
    EXPECT_NE(from, std::string::npos);
    std::istringstream in(
        svg.substr(from + start.size(), svg.find('"', from + start.size()) - from - start.size()));
    std::vector<std::pair<double, double>> out;
    for (std::string pair; in >> pair;)
        out.emplace_back(std::stod(pair.substr(0, pair.find(','))),
                         std::stod(pair.substr(pair.find(',') + 1)));
    return out;
}

TEST(Whatif, TheMarginalRateStepsAtTheLimitsTheChartMarks) {
    const TaxReturn base = singleFiler();
    const auto points = whatif::withSlopeChanges(base, 1, whatif::sweep(base, 1, 0, 150000, 10000));
    const auto marks = whatif::bandMarks(base, 1, points);
    ASSERT_EQ(marks.size(), 3u);
    const std::string chart = whatif::svg(points, marks, 1, "A CHART");
    const auto rate = polyline(chart, "#b22222");
    // Each dashed limit where the rate changes (19,450 and 47,050; at 97,620 the 33% goes on)
    // has the rate's upright step on it: two points at its x, at the rates before and after.
    std::vector<double> dashed;
    {
        const std::string group = "<g stroke=\"#777777\" stroke-dasharray=\"4 4\">";
        const std::size_t from = chart.find(group);
        ASSERT_NE(from, std::string::npos);
        const std::string lines = chart.substr(from, chart.find("</g>", from) - from);
        for (std::size_t at = lines.find("x1=\""); at != std::string::npos;
             at = lines.find("x1=\"", at + 1))
            dashed.push_back(std::stod(lines.substr(at + 4)));
    }
    ASSERT_GE(dashed.size(), 3u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(marks[k].limit);
        bool step = false;
        for (std::size_t i = 1; i < rate.size(); ++i)
            step = step || (rate[i - 1].first == dashed[k] && rate[i].first == dashed[k] &&
                            rate[i - 1].second > rate[i].second + 20);
        EXPECT_TRUE(step) << dashed[k];
    }
    // The labels of the limits lie above every curve.
    double top = 1e9;
    for (const auto& p : rate) top = std::min(top, p.second);
    for (const auto& p : polyline(chart, "#1f4e9c")) top = std::min(top, p.second);
    for (std::size_t at = chart.find(">taxable income "); at != std::string::npos;
         at = chart.find(">taxable income ", at + 1)) {
        const std::size_t y = chart.rfind(" y=\"", at);
        EXPECT_LT(std::stod(chart.substr(y + 4)), top);
    }
    EXPECT_NE(chart.find(">1. Wages, Salary and Business Income (dollars)<"), std::string::npos);
}

// Characters, as a terminal counts them.
std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(Whatif, TheTerminalChartFitsEightyColumns) {
    const TaxReturn base = singleFiler();
    for (int line : {1, 19}) {
        const auto points =
            line == 1 ? whatif::withSlopeChanges(base, 1, whatif::sweep(base, 1, 0, 150000, 10000))
                      : whatif::sweep(base, 19, 1, 12, 1);
        const auto marks = whatif::bandMarks(base, line, points);
        for (Charset charset : {Charset::Utf8, Charset::Ascii}) {
            const std::string chart =
                whatif::textChart(points, marks, line, "Case 1 " + std::string(100, 'X'), charset);
            std::istringstream in(chart);
            int rows = 0;
            for (std::string row; std::getline(in, row); ++rows) {
                EXPECT_LE(characters(row), 80u) << row;
                for (char c : row)
                    if (charset == Charset::Ascii)
                        EXPECT_TRUE(c >= 32 && c < 127) << row;
                    else
                        EXPECT_GE(static_cast<unsigned char>(c), 32) << row;
            }
            EXPECT_GT(rows, 20);
            EXPECT_NE(chart.find(whatif::axisName(line)), std::string::npos);
            // The curves in braille dots (U+2800 to U+28FF), or in plain ASCII.
            std::size_t braille = 0;
            for (std::size_t i = 0; i + 1 < chart.size(); ++i)
                braille +=
                    chart[i] == '\xE2' && (static_cast<unsigned char>(chart[i + 1]) & 0xFC) == 0xA0;
            if (charset == Charset::Utf8) {
                EXPECT_GT(braille, 40u);
            } else {
                EXPECT_NE(chart.find('*'), std::string::npos);
            }
        }
    }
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
        {with({"--case", "1", "--line", "6"}), 2, "--line 6 is not a typed line"},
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
