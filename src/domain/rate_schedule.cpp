/*
 * Checks at compile time that adjustments derived from the schedule tables come out to the cent,
 * so an edit to a limit, base or rate that shifts a checked one stops the build.
 */
#include "domain/rate_schedule.h"

namespace quorvale::detail {

// The adjustments the schedules are known by.
static_assert(kSchedules[1].bands[1].adjustment == -2528.50);
static_assert(kSchedules[1].bands[2].adjustment == -4881);
static_assert(kSchedules[0].bands[3].adjustment == 0 && kSchedules[1].bands[3].adjustment == 0 &&
              kSchedules[3].bands[3].adjustment == 0);
// 36708.85 - 0.28 x 123570 = 2109.25.
static_assert(kSchedules[2].bands[3].adjustment == 2109.25);
static_assert(kSchedules[0].recaptureAdjustment == -8138.50 &&
              kSchedules[1].recaptureAdjustment == -4881 &&
              kSchedules[2].recaptureAdjustment == -6178.50 &&
              kSchedules[3].recaptureAdjustment == -6746.50);

}  // namespace quorvale::detail
