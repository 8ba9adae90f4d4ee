#include "domain/rate_schedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "console/script_console.h"
#include "screens/flow/session.h"

namespace quorvale {
namespace {

constexpr double kCent = 0.005;

// Takes what computeTax gives into a fresh session, as page 4 does, and hands it back.
void takeTax(Session& s) {
    if (const std::optional<TaxDue> due =
            computeTax(s.tc.status(), s.tc.taxableIncome, s.tc.exemptionPersons)) {
        if (due->tax) s.tc.taxLiability = *due->tax;
        s.bracket.take(due->bracket);
    }
}

struct Computed {
    ScriptConsole console{{}};
    Session s{console};
    Computed(int status, float ti, float persons, float taxBefore = -1) {
        s.tc.filingStatus = static_cast<float>(status);
        s.tc.taxableIncome = ti;
        s.tc.exemptionPersons = persons;
        s.tc.taxLiability = taxBefore;
        takeTax(s);
    }
};

TEST(RateSchedule, WorkedValuesComeOutExactly) {
    EXPECT_EQ(Computed(2, 30000, 1).s.tc.taxLiability, 5871.50f);
    EXPECT_EQ(Computed(1, 100000, 2).s.tc.taxLiability, 24861.50f);
    EXPECT_EQ(Computed(2, 120000, 1).s.tc.taxLiability, 34174.00f);
    EXPECT_EQ(Computed(2, 19450, 1).s.tc.taxLiability, 2917.50f);
    // Band 1 multiplies by the single-precision 15%, which lands a fraction of a cent above.
    EXPECT_NEAR(Computed(1, 10450, 2).s.tc.taxLiability, 1567.50, kCent);
}

struct LimitCase {
    int status;
    float ti;
    double tax;
    int rate;
    const char* begins;
    const char* ends;
};

// Every band limit, and one dollar above it, for the four statuses.
const LimitCase kLimitCases[] = {
    {1, 1, 0.15, 15, "$ 0", "$32,450"},
    {1, 32450, 4867.50, 15, "$ 0", "$32,450"},
    {1, 32451, 4867.78, 28, "$32,450", "$78,400"},
    {1, 78400, 17733.50, 28, "$32,450", "$78,400"},
    {1, 78401, 17733.83, 33, "$78,400", "$162,770"},
    {1, 162770, 45575.60, 33, "$78,400", "$162,770"},
    {1, 162771, 45575.93, 28, "$162,770", " [No limit]"},
    {2, 1, 0.15, 15, "$ 0", "$19,450"},
    {2, 19450, 2917.50, 15, "$ 0", "$19,450"},
    {2, 19451, 2917.78, 28, "$19,450", "$47,050"},
    {2, 47050, 10645.50, 28, "$19,450", "$47,050"},
    {2, 47051, 10645.83, 33, "$47,050", "$97,620"},
    {2, 97620, 27333.60, 33, "$47,050", "$97,620"},
    {2, 97621, 27333.93, 28, "$97,620", " [No limit]"},
    {3, 1, 0.15, 15, "$ 0", "$16,225"},
    {3, 16225, 2433.75, 15, "$ 0", "$16,225"},
    {3, 16226, 2434.03, 28, "$16,225", "$39,200"},
    {3, 39200, 8866.75, 28, "$16,225", "$39,200"},
    {3, 39201, 8867.08, 33, "$39,200", "$123,570"},
    {3, 123570, 36708.85, 33, "$39,200", "$123,570"},
    {3, 123571, 36709.18, 28, "$123,570", " [No limit]"},
    {4, 1, 0.15, 15, "$ 0", "$26,050"},
    {4, 26050, 3907.50, 15, "$ 0", "$26,050"},
    {4, 26051, 3907.78, 28, "$26,050", "$67,200"},
    {4, 67200, 15429.50, 28, "$26,050", "$67,200"},
    {4, 67201, 15429.83, 33, "$67,200", "$134,930"},
    {4, 134930, 37780.40, 33, "$67,200", "$134,930"},
    {4, 134931, 37780.73, 28, "$134,930", " [No limit]"},
};

TEST(RateSchedule, BandLimitsAndOneDollarAbove) {
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE("status " + std::to_string(c.status) + ", income " + std::to_string(c.ti));
        Computed r(c.status, c.ti, 1);
        EXPECT_NEAR(r.s.tc.taxLiability, c.tax, kCent);
        EXPECT_EQ(r.s.bracket.rate, static_cast<float>(c.rate));
        EXPECT_EQ(r.s.bracket.beginsText, c.begins);
        EXPECT_EQ(r.s.bracket.endsText, c.ends);
    }
}

TEST(RateSchedule, DescriptionsKeepTheirBlanks) {
    EXPECT_EQ(Computed(2, 100, 1).s.bracket.description, "            15% of amount over $ 0 ");
    EXPECT_EQ(Computed(3, 40000, 1).s.bracket.description,
              "      $8,866.75 + 33% of amount over $39,200");
    EXPECT_EQ(Computed(4, 30000, 1).s.bracket.description,
              "      $3,907.50 + 28% of amount over $26,050");
    // The top band names a rounded base; the tax uses the exact one.
    Computed top(2, 97621, 1);
    EXPECT_EQ(top.s.bracket.description, "$27,334 +28% of Amt over $97,620 +Recapture Exmptns");
    EXPECT_NEAR(top.s.tc.taxLiability, 27333.93, kCent);
}

struct TopBand {
    int status;
    double limit3;
    double base4;
};
const TopBand kTopBands[] = {
    {1, 162770, 45575.60}, {2, 97620, 27333.60}, {3, 123570, 36708.85}, {4, 134930, 37780.40}};

struct RecaptureCase {
    int persons;
    double excess;     // taxable income above band 3
    double recapture;  // what the exemptions give back
};
const RecaptureCase kRecaptureCases[] = {
    {1, 1, 0.05},     {1, 100, 5},      {1, 11460, 573},  {1, 11479, 573.95},
    {1, 11480, 574},  {1, 11481, 574},  {1, 40000, 574},  {2, 11480, 574},
    {2, 22940, 1147}, {2, 22960, 1148}, {2, 30000, 1148}, {3, 60000, 1722},
};

TEST(RateSchedule, RecaptureGrowsAtFivePercentUntil574PerPerson) {
    for (const TopBand& band : kTopBands) {
        for (const RecaptureCase& c : kRecaptureCases) {
            const double ti = band.limit3 + c.excess;
            SCOPED_TRACE("status " + std::to_string(band.status) + ", income " +
                         std::to_string(ti) + ", persons " + std::to_string(c.persons));
            Computed r(band.status, static_cast<float>(ti), static_cast<float>(c.persons));
            EXPECT_NEAR(r.s.tc.taxLiability, band.base4 + 0.28 * c.excess + c.recapture, kCent);
            EXPECT_EQ(r.s.bracket.rate, 28);
        }
    }
}

TEST(RateSchedule, ZeroIncomeShowsBandOneAndLeavesTheTaxToThePage) {
    for (int status = 1; status <= 4; ++status) {
        Computed r(status, 0, 1, 123.0f);
        EXPECT_EQ(r.s.tc.taxLiability, 123.0f);
        EXPECT_EQ(r.s.bracket.rate, 15);
        EXPECT_EQ(r.s.bracket.beginsText, "$ 0");
        EXPECT_EQ(r.s.bracket.description, "            15% of amount over $ 0 ");
    }
}

TEST(RateSchedule, NoScheduleOutsideStatusesOneToFour) {
    for (float status : {0.0f, 5.0f, -1.0f, 2.5f, std::numeric_limits<float>::quiet_NaN()}) {
        ScriptConsole console{{}};
        Session s{console};
        s.tc.filingStatus = status;
        s.tc.taxableIncome = 30000;
        s.tc.taxLiability = 7;
        s.bracket = BracketResult{33, "b", "e", "d"};
        takeTax(s);
        EXPECT_EQ(s.tc.taxLiability, 7);
        EXPECT_EQ(s.bracket.rate, 33);
        EXPECT_EQ(s.bracket.beginsText, "b");
        EXPECT_EQ(s.bracket.description, "d");
    }
    EXPECT_FALSE(scheduleTax(filingStatusOf(0), 30000, 1));
}

TEST(RateSchedule, DamagedNumbersGiveNoCrash) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(*scheduleTax(filingStatusOf(2), nan, 1)->tax));
    EXPECT_EQ(*scheduleTax(filingStatusOf(2), inf, 1)->tax, inf);
    EXPECT_EQ(scheduleTax(filingStatusOf(2), 1e38f, 1)->ratePercent, 28);
    // A count that is no number does not cap the recapture.
    EXPECT_NEAR(*scheduleTax(filingStatusOf(2), 97720, nan)->tax, 27333.60 + 28 + 5, kCent);
}

}  // namespace
}  // namespace quorvale
