#pragma once
// The 1990 law as data: every figure of the law that the engine, the pages and the tools use,
// one record per parameter, with a value for each filing status where the law has one. Each
// figure is written here and nowhere else; the schedules, the standard deduction, the line rules
// and the credits are built from these records. Only standard headers: the engine's header
// includes this one.
#include <array>
#include <cstddef>

namespace quorvale {

// The four filing statuses of 1990, and what a case holds before one is chosen.
enum class FilingStatus : int {
    None = 0,            // no status chosen (or a stored value below 1 or no number at all)
    MarriedJointly = 1,  // and qualified widow(er)s
    Single = 2,
    MarriedSeparately = 3,
    HeadOfHousehold = 4,
    Unknown = 5,  // a stored value above 1 that is no status (a damaged or hand-made file)
};

// Whether the status is one of the four the law knows.
constexpr bool isFilingStatus(FilingStatus s) {
    return s >= FilingStatus::MarriedJointly && s <= FilingStatus::HeadOfHousehold;
}

// The status a stored number stands for: the one conversion from the single a case and its
// record hold. 1 to 4 are the statuses and 0 is none; a damaged value (7.5, 5, NaN, -1) is
// Unknown when it is above 1 and None otherwise, so that every rule that asks "joint?" or
// "above 1?" of the stored number answers as it always has.
constexpr FilingStatus filingStatusOf(float stored) {
    for (int s = 0; s <= 4; ++s)
        if (stored == static_cast<float>(s)) return static_cast<FilingStatus>(s);
    return stored > 1 ? FilingStatus::Unknown : FilingStatus::None;
}

// The most rates a law may have, and so the most bands of a schedule: one per rate, and above the
// top rate's start the surtax's band and the band where it recaptures the exemptions.
inline constexpr std::size_t kMaxRates = 8;
inline constexpr std::size_t kMaxBands = kMaxRates + 2;

// A value for each filing status, in the order of the statuses.
template <class T>
struct ByStatus {
    T joint;
    T single;
    T separate;
    T head;

    // For one of the four statuses (isFilingStatus).
    constexpr const T& of(FilingStatus s) const {
        switch (s) {
            case FilingStatus::MarriedJointly:
                return joint;
            case FilingStatus::Single:
                return single;
            case FilingStatus::MarriedSeparately:
                return separate;
            default:
                return head;
        }
    }
};

struct Law {
    // Line 19: the amount of each exemption.
    double exemptionAmount;
    // Line 18: the standard deduction, and what each yes of the age and blindness questions adds
    // (married: statuses 1 and 3; unmarried: 2 and 4).
    ByStatus<double> standardDeduction;
    struct {
        double married;
        double unmarried;
    } ageBlindAmount;
    // The rates, lowest first (rateCount of them), and for each status the amounts where the
    // second and each later rate begin (one fewer).
    std::array<double, kMaxRates> rates;
    std::size_t rateCount;
    ByStatus<std::array<double, kMaxRates - 1>> bracketLimit;
    // The surtax on taxable income above its start recaptures first the benefit of the lower
    // rates (surtaxBandRecapture) and then, above that band, top rate x exemptionAmount for each
    // person claimed. The start lies at or above the top rate's limit.
    double surtaxRate;
    ByStatus<double> surtaxStart;
    ByStatus<double> surtaxBandRecapture;
    // Lines 9 and 16: the floors, fractions of line 8.
    double medicalFloorRate;
    double miscFloorRate;
    // Line 4: the part of a passive loss that counts; line 12: the part of personal interest.
    double passiveLossFraction;
    double personalInterestFraction;
    // Line 3: the most of a net capital loss that counts in a year.
    struct {
        double separate;
        double other;
    } capitalLossLimit;
    // The earned income credit: rate x the smaller of earned income and the limit, at most the
    // maximum, less phaseOutRate x the larger of AGI and earned income above phaseOutStart.
    struct {
        double rate;
        double earnedLimit;
        double maximum;
        double phaseOutStart;
        double phaseOutRate;
    } eitc;
    // The child and dependent care credit: expenses up to the limit for one dependent or for
    // two or more, at the maximum rate, one step lower for each phaseDownStep of AGI (or part of
    // one) above phaseDownStart, never below the minimum rate.
    struct {
        double oneDependentLimit;
        double moreDependentsLimit;
        double maximumRate;
        double minimumRate;
        double rateStep;
        double phaseDownStart;
        double phaseDownStep;
    } careCredit;
    // Social security benefits are taxable as far as other income and half the benefits exceed
    // the base.
    ByStatus<double> socialSecurityBase;
    // The payroll taxes: social security and hospital insurance at each rate from the employee
    // and again from the employer, on each person's wages up to the wage bases; the
    // self-employment tax at both rates on selfEmploymentFactor x the earnings, on at most the
    // base less the person's wages, none when that is below selfEmploymentFloor. Half of the
    // self-employment tax is deducted in arriving at AGI.
    struct {
        double socialSecurityRate;
        double hospitalInsuranceRate;
        double socialSecurityWageBase;
        double hospitalInsuranceWageBase;
        double selfEmploymentFactor;
        double selfEmploymentFloor;
    } payrollTax;
    // The alternative minimum tax: rate x the income for the minimum tax above the exemption;
    // the exemption less phaseOutRate x that income above phaseOutStart; medical expenses
    // count above medicalFloorRate x AGI.
    struct {
        double rate;
        ByStatus<double> exemption;
        ByStatus<double> phaseOutStart;
        double phaseOutRate;
        double medicalFloorRate;
    } minimumTax;
};

inline constexpr Law kLaw1990{
    .exemptionAmount = 2050,
    .standardDeduction = {.joint = 5450, .single = 3250, .separate = 2725, .head = 4750},
    .ageBlindAmount = {.married = 650, .unmarried = 800},
    .rates = {0.15, 0.28},
    .rateCount = 2,
    .bracketLimit = {.joint = {32450}, .single = {19450}, .separate = {16225}, .head = {26050}},
    .surtaxRate = 0.05,
    .surtaxStart = {.joint = 78400, .single = 47050, .separate = 39200, .head = 67200},
    // A separate return recaptures the joint return's band benefit.
    .surtaxBandRecapture = {.joint = 4218.50,
                            .single = 2528.50,
                            .separate = 4218.50,
                            .head = 3386.50},
    .medicalFloorRate = 0.075,
    .miscFloorRate = 0.02,
    .passiveLossFraction = 0.1,
    .personalInterestFraction = 0.1,
    .capitalLossLimit = {.separate = 1500, .other = 3000},
    .eitc = {.rate = 0.14,
             .earnedLimit = 6810,
             .maximum = 953,
             .phaseOutStart = 10730,
             .phaseOutRate = 0.10},
    .careCredit = {.oneDependentLimit = 2400,
                   .moreDependentsLimit = 4800,
                   .maximumRate = 0.30,
                   .minimumRate = 0.20,
                   .rateStep = 0.01,
                   .phaseDownStart = 10000,
                   .phaseDownStep = 2000},
    .socialSecurityBase = {.joint = 32000, .single = 25000, .separate = 0, .head = 25000},
    // The hospital insurance base was the social security base through 1990.
    .payrollTax = {.socialSecurityRate = 0.062,
                   .hospitalInsuranceRate = 0.0145,
                   .socialSecurityWageBase = 51300,
                   .hospitalInsuranceWageBase = 51300,
                   .selfEmploymentFactor = 0.9235,
                   .selfEmploymentFloor = 400},
    .minimumTax =
        {.rate = 0.21,
         .exemption = {.joint = 40000, .single = 30000, .separate = 20000, .head = 30000},
         .phaseOutStart = {.joint = 150000, .single = 112500, .separate = 75000, .head = 112500},
         .phaseOutRate = 0.25,
         .medicalFloorRate = 0.10},
};

// The classes of AGI the 1990 statistics of income tabulate returns by: below the first edge,
// from each edge (included) to the next, and from the last edge up. The tables of a reform
// group returns by them.
inline constexpr std::array<double, 6> kAgiClassEdges1990 = {10000, 20000,  30000,
                                                             50000, 100000, 200000};

// --- The schedules the records make --------------------------------------------------------

namespace law {

// A decimal held to the cent: drops the binary noise of products and quotients of decimals.
constexpr double cents(double x) {
    const long long c = static_cast<long long>(x < 0 ? x * 100 - 0.5 : x * 100 + 0.5);
    return static_cast<double>(c) / 100;
}
// A rate held to a millionth (0.28 + 0.05 is 0.33, not 0.33000000000000007).
constexpr double rate(double x) {
    const long long c = static_cast<long long>(x < 0 ? x * 1e6 - 0.5 : x * 1e6 + 0.5);
    return static_cast<double>(c) / 1e6;
}

// The bands of a status: one per rate, each from its limit to the next, the top rate's ending
// where the surtax starts; with a surtax, the band where it recaptures the lower rates' benefit
// (top rate + surtax) and above it the top band (top rate, and the exemptions' recapture). The
// upper limits of all bands but the last, the tax at each band's lower limit, and each band's
// rate. Unused places hold 0.
struct Bands {
    std::size_t count;
    // The band above which the exemptions are recaptured, or count when the law has no surtax.
    std::size_t recaptureBand;
    std::array<double, kMaxBands - 1> limits;
    std::array<double, kMaxBands> bases;
    std::array<double, kMaxBands> rates;
};

constexpr double topRate(const Law& law) { return law.rates[law.rateCount - 1]; }

constexpr Bands bandsOf(const Law& law, FilingStatus s) {
    const std::size_t n = law.rateCount;
    const double top = topRate(law);
    Bands b{n, n, {}, {}, {}};
    for (std::size_t i = 0; i < n; ++i) b.rates[i] = law.rates[i];
    for (std::size_t i = 0; i + 1 < n; ++i) b.limits[i] = law.bracketLimit.of(s)[i];
    if (law.surtaxRate > 0) {
        const double start = law.surtaxStart.of(s);
        // The band where the surtax recaptures the lower rates' benefit ends when it is all
        // back.
        b.limits[n - 1] = start;
        b.limits[n] = cents(start + law.surtaxBandRecapture.of(s) / law.surtaxRate);
        b.rates[n] = rate(top + law.surtaxRate);
        b.rates[n + 1] = top;
        b.count = n + 2;
        b.recaptureBand = n + 1;
    }
    for (std::size_t i = 1; i < b.count; ++i) {
        const double lower = i == 1 ? 0 : b.limits[i - 2];
        b.bases[i] = cents(b.bases[i - 1] + b.rates[i - 1] * (b.limits[i - 1] - lower));
    }
    return b;
}

// Above the surtax's band the exemptions are recaptured: the top rate of each exemption, per
// person.
constexpr double recapturePerPerson(const Law& law) {
    return cents(topRate(law) * law.exemptionAmount);
}

}  // namespace law

// The 1990 schedules as they are printed: the records make exactly these.
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedJointly).count == 4);
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedJointly).recaptureBand == 3);
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedJointly).limits[0] == 32450);
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedJointly).limits[1] == 78400);
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedJointly).limits[2] == 162770);
static_assert(law::bandsOf(kLaw1990, FilingStatus::Single).limits[2] == 97620);
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedSeparately).limits[2] == 123570);
static_assert(law::bandsOf(kLaw1990, FilingStatus::HeadOfHousehold).limits[2] == 134930);
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedJointly).bases ==
              std::array<double, kMaxBands>{0, 4867.50, 17733.50, 45575.60});
static_assert(law::bandsOf(kLaw1990, FilingStatus::Single).bases ==
              std::array<double, kMaxBands>{0, 2917.50, 10645.50, 27333.60});
static_assert(law::bandsOf(kLaw1990, FilingStatus::MarriedSeparately).bases ==
              std::array<double, kMaxBands>{0, 2433.75, 8866.75, 36708.85});
static_assert(law::bandsOf(kLaw1990, FilingStatus::HeadOfHousehold).bases ==
              std::array<double, kMaxBands>{0, 3907.50, 15429.50, 37780.40});
static_assert(law::bandsOf(kLaw1990, FilingStatus::Single).rates[2] == 0.33);
static_assert(law::recapturePerPerson(kLaw1990) == 574);

}  // namespace quorvale
