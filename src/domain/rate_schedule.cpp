#include "domain/rate_schedule.h"

namespace quorvale {
namespace {

constexpr const std::array<RateSchedule, 4>& kSchedules = kTaxLaw1990.schedules;

// The adjustments the 1990 schedules are known by: single and double precision where each is
// held, to the cent.
static_assert(kSchedules[1].bands[1].adjustment == -2528.50);
static_assert(kSchedules[1].bands[2].adjustment == -4881);
static_assert(kSchedules[0].bands[3].adjustment == 0 && kSchedules[1].bands[3].adjustment == 0 &&
              kSchedules[3].bands[3].adjustment == 0);
static_assert(kSchedules[2].bands[3].adjustment == 2109.25);
static_assert(kSchedules[0].recaptureAdjustment == -8138.50 &&
              kSchedules[1].recaptureAdjustment == -4881 &&
              kSchedules[2].recaptureAdjustment == -6178.50 &&
              kSchedules[3].recaptureAdjustment == -6746.50);
// Bands 1 and 2 hold their rates as singles, bands 3 and 4 as doubles.
static_assert(kSchedules[1].bands[0].rate == static_cast<float>(0.15) &&
              kSchedules[1].bands[1].rate == static_cast<float>(0.28) &&
              kSchedules[1].bands[2].rate == 0.33 && kSchedules[1].bands[3].rate == 0.28);
static_assert(kSchedules[1].bands[1].adjustment == static_cast<float>(-2528.50));

}  // namespace
}  // namespace quorvale
