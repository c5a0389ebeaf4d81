// The "process" stops after the k-th file-service call of a write-heavy
// scenario, for every k: nothing it did afterwards reaches the file, and its
// driver state is dropped without a close. The file it leaves must hold
// every byte that a successful OP_FLUSH or OP_CLOSE acknowledged, and
// nothing that no step wrote.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/reliability/harness.h"

namespace {

TEST(CrashPoints, AcknowledgedBytesSurviveAStopAtEveryCall) {
  int points = 0;
  int passed = 0;
  for (const Scenario& scenario : Corpus()) {
    if (!scenario.write_heavy) continue;
    for (int k = 0; k < 400; ++k) {
      bool reached = false;
      const std::string failure = RunCrashPoint(scenario, k, &reached);
      if (!reached) break;
      ++points;
      if (failure.empty()) {
        ++passed;
      } else {
        ADD_FAILURE() << scenario.name << ", stop after call " << k << ": "
                      << failure;
      }
    }
  }
  std::printf("crash points: %d points, %d passed\n", points, passed);
  EXPECT_GT(points, 0);
}

}  // namespace
