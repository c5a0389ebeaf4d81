#include "runtime/services/clock.h"

#include <gtest/gtest.h>

namespace q9dos {

namespace {

TEST(Clock, NeverRunsBackward) {
  uint32_t previous = Qor$clock();
  for (int i = 0; i < 1000; ++i) {
    const uint32_t now = Qor$clock();
    ASSERT_GE(static_cast<int32_t>(now - previous), 0);
    previous = now;
  }
}

TEST(Clock, DelayPausesAtLeastTheUnitsAsked) {
  // 30000 microseconds are 3 ticks; a pause never ends early, so at least
  // two tick boundaries pass whatever the phase of the first reading.
  const uint32_t start = Qor$clock();
  Qor$DELAY(30 * kDelayUnitsPerMillisecond);
  EXPECT_GE(static_cast<int32_t>(Qor$clock() - start), 2);
}

TEST(Clock, NonPositiveDelayReturns) {
  Qor$DELAY(0);
  Qor$DELAY(-5);
}

}  // namespace

}  // namespace q9dos
