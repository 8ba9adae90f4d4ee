// Reform files read onto the 1990 law: each parameter changed alone gives the tax its changed
// rule gives, the law written out reads back as itself, and a bad file is refused naming the
// parameter.
#include "calc/reform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "calc/taxsim.h"

namespace quorvale::testing {
namespace {

taxsim::Row rowOf(double mstat, double depx, double wages, double stcg = 0) {
    taxsim::Row r;
    r[taxsim::Year] = 1990;
    r[taxsim::Mstat] = mstat;
    r[taxsim::Depx] = depx;
    r[taxsim::Pwages] = wages;
    r[taxsim::Stcg] = stcg;
    return r;
}

struct HandRow {
    const char* reform;
    double mstat, depx, wages, stcg;
    double taxableIncome;
    double fiitax;      // under the reform, by hand
    double fiitax1990;  // under the 1990 law, by hand
};

// Single (mstat 1, no dependents), joint (2) and head of household (1 with a dependent).
const HandRow kHandRows[] = {
    // The exemption of 2,500: 30,000 - 3,250 - 2,500 = 24,250; 2,917.50 + 28% of 4,800.
    {R"({"exemptionAmount": 2500})", 1, 0, 30000, 0, 24250, 4261.50, 4387.50},
    // A standard deduction of 4,000 for a single return: 23,950 taxable.
    {R"({"standardDeduction": {"single": 4000}})", 1, 0, 30000, 0, 23950, 4177.50, 4387.50},
    // The other statuses keep theirs: a joint return of 60,000 with two dependents.
    {R"({"standardDeduction": {"single": 4000}})", 2, 2, 60000, 0, 46350, 8759.50, 8759.50},
    // A second rate of 30%: 2,917.50 + 30% of 5,250.
    {R"({"rates": [0.15, 0.30]})", 1, 0, 30000, 0, 24700, 4492.50, 4387.50},
    // The single limit at 20,000: 3,000 + 28% of 4,700.
    {R"({"bracketLimit": {"single": [20000]}})", 1, 0, 30000, 0, 24700, 4316.00, 4387.50},
    // No surtax: 100,000 taxable pays 15% and 28% only, 10,645.50 + 28% of 52,950 = 25,471.50
    // (under 1990: 27,333.60 + 28% of 2,380 + the 5% recapture of 119).
    {R"({"surtaxRate": 0})", 1, 0, 105300, 0, 100000, 25471.50, 28119.00},
    // Three bands, 31% on top (1991): 10,645.50 + 31% of 47,650 = 25,417; joint 190,450
    // taxable: 17,733.50 + 31% of 112,050 = 52,469.
    {R"({"rates": [0.15, 0.28, 0.31], "bracketLimit": {"joint": [32450, 78400],
        "single": [19450, 47050], "separate": [16225, 39200], "head": [26050, 67200]},
        "surtaxRate": 0})",
     1, 0, 100000, 0, 94700, 25417.00, 26370.00},
    {R"({"rates": [0.15, 0.28, 0.31], "bracketLimit": {"joint": [32450, 78400],
        "single": [19450, 47050], "separate": [16225, 39200], "head": [26050, 67200]},
        "surtaxRate": 0})",
     2, 0, 200000, 0, 190450, 52469.00, 54474.00},
    // The earned income credit at 28% up to 1,906: a head of household earning 5,000 gets
    // 1,400 back (700 under 1990).
    {R"({"eitc": {"rate": 0.28, "maximum": 1906}})", 1, 1, 5000, 0, 0, -1400, -700},
    // A capital loss counted up to 5,000: 30,000 - 5,000 - 5,300 = 19,700 taxable.
    {R"({"capitalLossLimit": {"other": 5000}})", 1, 0, 30000, -8000, 19700, 2987.50, 3547.50},
};

TEST(Reform, EachParameterChangedAloneGivesTheTaxOfItsRule) {
    for (const HandRow& h : kHandRows) {
        SCOPED_TRACE(h.reform);
        const reform::Parsed parsed = reform::parseReform(h.reform);
        ASSERT_TRUE(parsed.law) << parsed.problem;
        EXPECT_FALSE(parsed.changes.empty());
        const auto law = reform::engineLawOf(*parsed.law);
        const taxsim::Row row = rowOf(h.mstat, h.depx, h.wages, h.stcg);
        for (taxsim::Precision p : {taxsim::Precision::Double, taxsim::Precision::Single}) {
            const taxsim::Results r = taxsim::computeRow(row, p, law->taxLaw);
            EXPECT_NEAR(r.v18, h.taxableIncome, 1e-6);
            EXPECT_NEAR(r.fiitax, h.fiitax, 1e-6);
            EXPECT_NEAR(taxsim::computeRow(row, p).fiitax, h.fiitax1990, 1e-6);
        }
    }
}

TEST(Reform, TheSurtaxsBandRecaptureFollowsTheBandsUnlessGiven) {
    // (31 - 15)% of 32,450 + (31 - 28)% of 45,950 for the joint bands; separate returns take
    // the joint widths; single (16% of 19,450 + 3% of 27,600), head (16% of 26,050 + 3% of
    // 41,150).
    const reform::Parsed three = reform::parseReform(
        R"({"rates": [0.15, 0.28, 0.31], "bracketLimit": {"joint": [32450, 78400],
            "single": [19450, 47050], "separate": [16225, 39200], "head": [26050, 67200]}})");
    ASSERT_TRUE(three.law) << three.problem;
    EXPECT_EQ(three.law->surtaxBandRecapture.joint, 6570.50);
    EXPECT_EQ(three.law->surtaxBandRecapture.separate, 6570.50);
    EXPECT_EQ(three.law->surtaxBandRecapture.single, 3940);
    EXPECT_EQ(three.law->surtaxBandRecapture.head, 5402.50);
    // Only the status whose limits changed: 13% of 20,000 single, the others as they were.
    const reform::Parsed single = reform::parseReform(R"({"bracketLimit": {"single": [20000]}})");
    ASSERT_TRUE(single.law);
    EXPECT_EQ(single.law->surtaxBandRecapture.single, 2600);
    EXPECT_EQ(single.law->surtaxBandRecapture.joint, 4218.50);
    EXPECT_EQ(single.law->surtaxBandRecapture.head, 3386.50);
    // Given, it stands.
    const reform::Parsed given = reform::parseReform(
        R"({"bracketLimit": {"single": [20000]}, "surtaxBandRecapture": {"single": 1000}})");
    ASSERT_TRUE(given.law);
    EXPECT_EQ(given.law->surtaxBandRecapture.single, 1000);
    // With a surtax and three rates the surtax starts above the top rate's limit: 31% + 5%
    // from 47,050 single, the 36% band 3,940 / 5% = 78,800 wide.
    const auto law = reform::engineLawOf(*three.law);
    const taxsim::Row row = rowOf(1, 0, 105300);  // 100,000 taxable
    // 10,645.50 + 36% of 52,950 = 29,707.50.
    EXPECT_NEAR(taxsim::computeRow(row, taxsim::Precision::Double, law->taxLaw).fiitax, 29707.50,
                1e-6);
}

TEST(Reform, TheLawWrittenOutReadsBackAsItself) {
    const reform::Parsed parsed = reform::parseReform(reform::lawJson());
    ASSERT_TRUE(parsed.law) << parsed.problem;
    EXPECT_TRUE(parsed.changes.empty());
    EXPECT_EQ(std::memcmp(&*parsed.law, &kLaw1990, sizeof(Law)), 0);
    EXPECT_EQ(reform::lawJson(*parsed.law), reform::lawJson());
    // An empty reform is the law too.
    const reform::Parsed empty = reform::parseReform("{}");
    ASSERT_TRUE(empty.law);
    EXPECT_EQ(std::memcmp(&*empty.law, &kLaw1990, sizeof(Law)), 0);
    // The named parameters of the format are there with their values.
    const std::string json = reform::lawJson();
    for (const char* name :
         {"\"exemptionAmount\"", "\"standardDeduction\"", "\"ageBlindAmount\"", "\"rates\"",
          "\"bracketLimit\"", "\"surtaxRate\"", "\"surtaxStart\"", "\"surtaxBandRecapture\"",
          "\"eitc\"", "\"capitalLossLimit\"", "\"phaseOutStart\": 10730", "\"unmarried\": 800",
          "\"joint\": 4218.5", "\"description\""})
        EXPECT_NE(json.find(name), std::string::npos) << name;
}

TEST(Reform, ABadReformIsRefusedNamingTheParameter) {
    struct Bad {
        const char* json;
        const char* parameter;
        const char* says;
    };
    const Bad kBad[] = {
        {R"({"exemptionAmunt": 2500})", "exemptionAmunt", "unknown name"},
        {R"({"exemptionAmount": "2500"})", "exemptionAmount", "a number is needed"},
        {R"({"rates": [0.15, 1.5]})", "rates", "1.5 is not a rate from 0 to 1"},
        {R"({"surtaxRate": -0.05})", "surtaxRate", "not a rate from 0 to 1"},
        {R"({"exemptionAmount": -2050})", "exemptionAmount", "negative amount"},
        {R"({"standardDeduction": {"widow": 5450}})", "standardDeduction.widow", "unknown name"},
        {R"({"standardDeduction": 5450})", "standardDeduction", "an object is needed"},
        {R"({"eitc": {"rate": true}})", "eitc.rate", "a number is needed"},
        {R"({"rates": [0.15, 0.28, 0.31]})", "bracketLimit.joint", "2 limits are needed"},
        {R"({"bracketLimit": {"single": [19450, 47050]}})", "bracketLimit.single",
         "a list of 1 amounts"},
        {R"({"bracketLimit": {"single": [-5]}})", "bracketLimit.single", "negative amount"},
        {R"({"rates": []})", "rates", "a list of 1 to 8 rates"},
        {R"({"minimumTax": {"exemption": {"joint": "x"}}})", "minimumTax.exemption.joint",
         "a number is needed"},
    };
    for (const Bad& b : kBad) {
        SCOPED_TRACE(b.json);
        const reform::Parsed parsed = reform::parseReform(b.json);
        EXPECT_FALSE(parsed.law);
        EXPECT_EQ(parsed.parameter, b.parameter);
        EXPECT_NE(parsed.problem.find(b.parameter), std::string::npos) << parsed.problem;
        EXPECT_NE(parsed.problem.find(b.says), std::string::npos) << parsed.problem;
    }
    for (const char* notJson : {"not json", "[1, 2]", "{\"rates\": [0.15,", ""}) {
        const reform::Parsed parsed = reform::parseReform(notJson);
        EXPECT_FALSE(parsed.law) << notJson;
        EXPECT_FALSE(parsed.problem.empty());
    }
}

}  // namespace
}  // namespace quorvale::testing
