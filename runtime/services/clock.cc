/*
 * Both services use the steady clock. ClockOrigin's function-local static fixes the origin at the
 * first call, and Qor$clock converts the time elapsed since then to whole ticks.
 */
#include "runtime/services/clock.h"

#include <chrono>
#include <thread>

namespace q9dos {

namespace {
using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;

std::chrono::steady_clock::time_point ClockOrigin() {
  static const std::chrono::steady_clock::time_point origin =
      std::chrono::steady_clock::now();
  return origin;
}
}  // namespace

extern "C" {

uint32_t Qor$clock() {
  const auto elapsed = std::chrono::steady_clock::now() - ClockOrigin();
  // duration_cast truncates, so 1.239 s gives 123 ticks. The cast to uint32_t keeps the low 32
  // bits, which is where the count wraps.
  return static_cast<uint32_t>(std::chrono::duration_cast<Ticks>(elapsed).count());
}

void Qor$DELAY(int32_t units) {
  if (units <= 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::microseconds(units));
}

}  // extern "C"

}  // namespace q9dos
