#pragma once
// The four 1990 rate schedules, one per filing status, and the tax they give.
#include <array>
#include <optional>
#include <string_view>

#include "domain/tax_engine.h"

namespace quorvale {

// One band of a schedule: taxable income above the limit of the band below, up to its own.
struct RateBand {
    float upperLimit;  // inclusive; infinite for the top band
    double base;       // the tax at the band's lower limit
    // The tax in the band is rate x income + adjustment (the adjustment is the base less the
    // rate times the lower limit). Bands 1 and 2 hold both as singles, bands 3 and 4 as doubles:
    // that is what makes the tax come out to the cent at every limit.
    double rate;
    double adjustment;
    int ratePercent;  // the bracket shown: 15, 28 or 33
    std::string_view beginsText;
    std::string_view endsText;
    std::string_view description;
};

struct RateSchedule {
    std::string_view name;
    std::array<RateBand, 4> bands;
    // Above band 3 the exemptions are recaptured: 5% of the income above band 3, as
    // recaptureRate x income + recaptureAdjustment, but at most recapturePerPerson per person.
    double recaptureRate;
    double recaptureAdjustment;
    double recapturePerPerson;
};

// The schedule of filing status 1 to 4, or nullptr for any other status.
const RateSchedule* rateScheduleFor(int filingStatus);

// What a schedule gives for one taxable income.
struct ScheduleTax {
    // Absent when the income is not above 0: the tax is then the caller's (page 4 sets 0).
    std::optional<float> tax;
    int ratePercent = 0;
    const RateBand* band = nullptr;
};

// The tax and bracket for a filing status, taxable income and number of persons claimed;
// nothing outside statuses 1 to 4. An income of 0 falls in band 1 and reports its rate, 15.
std::optional<ScheduleTax> scheduleTax(int filingStatus, float taxableIncome,
                                       float exemptionPersons);

// Line 21 and the bracket (rate and its three texts) for a filing status, taxable income and
// number of persons; a taxable income that is not above 0 gives band 1 and no tax (page 4 sets
// 0). Nothing outside statuses 1 to 4: the caller's values stand.
std::optional<TaxDue> computeTax(int filingStatus, float taxableIncome, float exemptionPersons);

}  // namespace quorvale
