#include "domain/surtax_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "domain/rate_schedule.h"

namespace quorvale {
namespace {

constexpr double kNoise = 1e-8;
constexpr FilingStatus kStatuses[] = {FilingStatus::MarriedJointly, FilingStatus::Single,
                                      FilingStatus::MarriedSeparately,
                                      FilingStatus::HeadOfHousehold};

struct Worked {
    FilingStatus status;
    double taxableIncome, persons;
    double regular, band, exemptions, schedule;
};

// Worked by hand from the 1990 schedules.
const Worked kWorked[] = {
    {FilingStatus::Single, 30000, 1, 5871.50, 0, 0, 5871.50},
    {FilingStatus::Single, 19450, 1, 2917.50, 0, 0, 2917.50},
    {FilingStatus::MarriedJointly, 100000, 2, 23781.50, 1080, 0, 24861.50},
    {FilingStatus::Single, 120000, 1, 31071.50, 2528.50, 574, 34174},
    {FilingStatus::MarriedJointly, 200000, 4, 51781.50, 4218.50, 1861.50, 57861.50},
    {FilingStatus::MarriedJointly, 500000, 4, 135781.50, 4218.50, 2296, 142296},
    {FilingStatus::MarriedSeparately, 123570, 1, 32490.35, 4218.50, 0, 36708.85},
    {FilingStatus::MarriedSeparately, 150000, 1, 39890.75, 4218.50, 574, 44683.25},
    {FilingStatus::HeadOfHousehold, 134930, 3, 34393.90, 3386.50, 0, 37780.40},
    {FilingStatus::HeadOfHousehold, 67200, 2, 15429.50, 0, 0, 15429.50},
    {FilingStatus::Single, 0, 1, 0, 0, 0, 0},
    {FilingStatus::Single, -500, 1, 0, 0, 0, 0},
};

TEST(SurtaxSplit, WorkedValues) {
    for (const Worked& w : kWorked) {
        const SurtaxSplit s = surtaxSplit(w.status, w.taxableIncome, w.persons);
        const auto label = [&] {
            return testing::Message() << static_cast<int>(w.status) << " " << w.taxableIncome;
        };
        EXPECT_NEAR(s.regularTax, w.regular, kNoise) << label();
        EXPECT_NEAR(s.bandRecapture, w.band, kNoise) << label();
        EXPECT_NEAR(s.exemptionSurtax, w.exemptions, kNoise) << label();
        EXPECT_NEAR(s.total(), w.schedule, kNoise) << label();
    }
}

TEST(SurtaxSplit, TheBandsRecaptureEndsWhereTheSchedulesFourthBandBegins) {
    EXPECT_DOUBLE_EQ(bandRecaptureEnd(FilingStatus::MarriedJointly), 162770);
    EXPECT_DOUBLE_EQ(bandRecaptureEnd(FilingStatus::Single), 97620);
    EXPECT_DOUBLE_EQ(bandRecaptureEnd(FilingStatus::MarriedSeparately), 123570);
    EXPECT_DOUBLE_EQ(bandRecaptureEnd(FilingStatus::HeadOfHousehold), 134930);
    for (FilingStatus status : kStatuses)
        EXPECT_EQ(rateScheduleFor(status)->bands[2].upperLimit,
                  static_cast<float>(bandRecaptureEnd(status)));
}

// The schedule's tax as the engine's tables give it, evaluated in double precision: the band's
// rate x income + adjustment, and above band 3 the recapture of the exemptions.
double scheduleTaxInDouble(FilingStatus status, double ti, double persons) {
    const RateSchedule& s = *rateScheduleFor(status);
    std::size_t b = 0;
    while (b < 3 && ti > s.bands[b].upperLimit) ++b;
    double tax = s.bands[b].rate * ti + s.bands[b].adjustment;
    if (b == 3)
        tax +=
            std::min(s.recaptureRate * ti + s.recaptureAdjustment, s.recapturePerPerson * persons);
    return tax;
}

std::vector<double> sweepPoints() {
    std::vector<double> points;
    for (double ti = 0.01; ti < 1e10; ti *= 1.0031) points.push_back(ti);
    for (double ti = 1; ti < 400000; ti += 7.77) points.push_back(ti);
    points.push_back(1e10);
    for (FilingStatus status : kStatuses) {
        const RateSchedule& s = *rateScheduleFor(status);
        for (int b = 0; b < 3; ++b)
            for (double d : {-1.0, -0.01, 0.0, 0.01, 1.0})
                points.push_back(s.bands[b].upperLimit + d);
    }
    return points;
}

TEST(SurtaxSplit, AddsUpToTheSchedulesTaxEverywhere) {
    // Within a tenth of a cent: the engine's bands 1 and 2 multiply by the single-precision
    // 15% and 28%, which lie a few billionths above the rates.
    const std::vector<double> points = sweepPoints();
    for (FilingStatus status : kStatuses)
        for (double persons : {1.0, 2.0, 3.0, 7.0})
            for (double ti : points) {
                const double split = surtaxSplit(status, ti, persons).total();
                const double schedule = scheduleTaxInDouble(status, ti, persons);
                ASSERT_NEAR(split, schedule, 1e-3)
                    << static_cast<int>(status) << " " << ti << " " << persons;
            }
}

TEST(SurtaxSplit, EachPartIsWithinItsBounds) {
    for (FilingStatus status : kStatuses)
        for (double ti : sweepPoints()) {
            const SurtaxSplit s = surtaxSplit(status, ti, 2);
            ASSERT_GE(s.bandRecapture, 0);
            ASSERT_LE(s.bandRecapture, kLaw1990.surtaxBandRecapture.of(status) + kNoise);
            ASSERT_GE(s.exemptionSurtax, 0);
            ASSERT_LE(s.exemptionSurtax, 2 * 574 + kNoise);
            if (ti <= bandRecaptureEnd(status)) {
                ASSERT_EQ(s.exemptionSurtax, 0) << ti;
            }
        }
}

TEST(SurtaxSplit, NoStatusNoTax) {
    const SurtaxSplit s = surtaxSplit(FilingStatus::None, 50000, 1);
    EXPECT_EQ(s.total(), 0);
    EXPECT_EQ(surtaxSplit(FilingStatus::Single, std::nan(""), 1).total(), 0);
}

}  // namespace
}  // namespace quorvale
