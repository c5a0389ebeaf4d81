// The "process" stops after the k-th file-service call of a write-heavy
// scenario, for every k: nothing it did afterwards reaches the file, and its
// driver state is dropped without a close. The file it leaves must hold
// every byte that a successful OP_FLUSH or OP_CLOSE acknowledged, where
// writes go straight to the host every byte of every finished step, and
// nothing that no step wrote; a program must read it back as it is. Power
// cuts at the same point (the file at its last commit plus a random prefix
// of the later changes, from a fixed seed) must keep every byte a commit
// promised.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "tests/reliability/harness.h"

namespace q9dos {

namespace {

constexpr uint32_t kSeed = 20261212;
constexpr int kPowerCutsPerPoint = 4;
// Stops at every call up to this bound; a scenario that still makes calls
// past it fails, so that no call goes untried.
constexpr int kMaxCalls = 400;

TEST(CrashPoints, AcknowledgedBytesSurviveAStopAtEveryCall) {
  std::mt19937 random(kSeed);
  int points = 0;
  int passed = 0;
  int power_cuts = 0;
  for (const Scenario& scenario : Corpus()) {
    if (!scenario.write_heavy) continue;
    bool ended = false;
    for (int k = 0; k < kMaxCalls && !ended; ++k) {
      const CrashPoint point = RunCrashPoint(scenario, k, random, kPowerCutsPerPoint);
      ended = !point.reached;
      if (ended) continue;
      ++points;
      power_cuts += point.reverts;
      if (point.failure.empty()) {
        ++passed;
      } else {
        ADD_FAILURE() << scenario.name << ": " << point.failure;
      }
    }
    EXPECT_TRUE(ended) << scenario.name << ": still making calls after " << kMaxCalls;
  }
  std::printf("crash points: %d points, %d passed; %d power cuts (seed %u)\n", points,
              passed, power_cuts, kSeed);
  EXPECT_GT(points, 0);
}

}  // namespace

}  // namespace q9dos
