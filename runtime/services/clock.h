// The host's clock (Qor$clock) and pause (Qor$DELAY).
//
// Decisions of this runtime:
// - Qor$clock counts 100 ticks per second on a monotonic clock, starting near
//   0 at the first reading in the process. It wraps after 2^32 ticks (about
//   497 days); differences of readings less than 248 days apart are right in
//   signed 32-bit arithmetic.
// - Qor$DELAY's unit is the microsecond: Qor$DELAY(1000) pauses for 1 ms, so
//   a waiting lock tries about once per millisecond (plus the scheduler's
//   slack). A count of 0 or less yields the processor once and returns.
#ifndef Q9_RUNTIME_SERVICES_CLOCK_H_
#define Q9_RUNTIME_SERVICES_CLOCK_H_

#include <cstdint>

#include "host/driver_services.h"

namespace q9dos {

constexpr uint32_t kTicksPerSecond = 100;
constexpr int32_t kDelayUnitsPerMillisecond = 1000;

}  // namespace q9dos

#endif  // Q9_RUNTIME_SERVICES_CLOCK_H_
